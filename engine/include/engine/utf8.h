// The engine's one UTF-8 reader. Ill-formed bytes (a stray continuation or
// an impossible lead byte, a sequence cut short, an overlong form, a
// surrogate, a value above U+10FFFF) read as U+FFFD, one for each longest
// start of a sequence that could not be completed, as browsers read them;
// reading goes on at the first byte that did not fit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point at `pos`, moving `pos` past it (by at least one byte).
// `pos` must be before the end.
char32_t nextCodePoint(std::string_view text, size_t& pos);

// The text with every ill-formed part replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);

// Cuts `text` after its first `maxCodePoints` code points (never inside
// one); true when something was cut. Text read from a file is held to the
// length its place has room for with it.
bool capCodePoints(std::string& text, size_t maxCodePoints);

// The text as UTF-16 (what Java strings hold).
std::u16string utf8ToUtf16(std::string_view text);

}  // namespace engine
