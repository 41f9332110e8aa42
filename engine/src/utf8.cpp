/*
 * Decodes UTF-8 strictly and builds the other text functions on that one decoder. nextCodePoint
 * reads at a byte offset, moves it on by at least one byte and gives the replacement character for
 * an ill-formed sequence. Repair, UTF-16 conversion and length capping loop on it, so malformed
 * input cannot hold them in place.
 */
#include "engine/utf8.h"

namespace engine {

namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0u) == 0x80u; }

// The lead byte holds the top bits and each later byte six more: U+20AC goes out as E2 82 AC.
// Nothing is range-checked here, so cp must be a value nextCodePoint can return.
void appendUtf8(std::string& out, char32_t cp) {
    const auto put = [&](char32_t v) { out.push_back(static_cast<char>(v)); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6));
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | (cp >> 12));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | (cp >> 18));
        put(0x80 | ((cp >> 12) & 0x3F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// Needs pos < text.size(), since the lead byte is read without a check.
char32_t nextCodePoint(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(pos++);
    if (lead < 0x80) return lead;
    // The second byte's range rules out overlong forms (E0, F0), surrogates
    // (ED) and values past U+10FFFF (F4) before any value is built.
    size_t more = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        cp = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        cp = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return kReplacementCharacter;  // a continuation byte, C0, C1 or F5 and above
    }
    for (size_t k = 0; k < more; ++k) {
        if (pos >= text.size()) return kReplacementCharacter;
        const unsigned char b = byte(pos);
        // pos stays on the offending byte, which the next call tries as a lead: E2 82 41 gives one
        // replacement, then 'A'.
        if (k == 0 ? (b < low || b > high) : !isContinuation(b)) return kReplacementCharacter;
        cp = (cp << 6) | (b & 0x3Fu);
        ++pos;
    }
    return cp;
}

std::string toValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Overlong forms never decode, so a well-formed sequence is written back as it was.
    for (size_t i = 0; i < text.size();) appendUtf8(out, nextCodePoint(text, i));
    return out;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = nextCodePoint(text, i);
        if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600; its upper bits 0x3D and lower ten bits 0x200 make
            // the pair D83D DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Returns true only if text was cut. The cut falls where a decoded step ended, so no valid
// sequence is split; ill-formed bytes count once per replacement and are kept as they are.
bool capCodePoints(std::string& text, size_t maxCodePoints) {
    size_t pos = 0, count = 0;
    while (pos < text.size() && count < maxCodePoints) {
        nextCodePoint(text, pos);
        ++count;
    }
    if (pos >= text.size()) return false;
    text.resize(pos);
    return true;
}

}  // namespace engine
