/*
 * Checks how the engine reads UTF-8, good and bad, one code point at a time, and what is built on
 * that reading. A table of byte strings is decoded, made valid and decoded again, so the reader
 * and the repair must agree on where each bad part ends. The last two tests carry the same rule
 * into UTF-16 and into the headless text sizes.
 */
#include "engine/utf8.h"

#include <gtest/gtest.h>

#include "headless/null_backends.h"

namespace {

// nextCodePoint moves `i` itself, so the loop ends only if every call moves it forward. The check
// turns a stuck or overrunning reader into a failed test instead of an endless loop.
std::u32string decodeAll(std::string_view bytes) {
    std::u32string out;
    for (size_t i = 0; i < bytes.size();) {
        const size_t before = i;
        out.push_back(engine::nextCodePoint(bytes, i));
        if (i <= before || i > bytes.size()) {
            ADD_FAILURE() << "no progress or past the end at byte " << before;
            break;
        }
    }
    return out;
}

constexpr char32_t R = engine::kReplacementCharacter;

TEST(Utf8, EveryIllFormedPartReadsAsOneReplacementCharacter) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string want;
    };
    // A cut-off beginning that could still have become a character counts once: E2 82 gives one R.
    // Bytes that could never follow count one by one: after E0 the 80 is out of range, so E0 80 AF
    // gives three. The length 11 keeps the leading zero byte from ending the string.
    const Case cases[] = {
        {"ascii", "ba", U"ba"},
        {"two, three and four bytes", "\xD8\xA8\xE2\x82\xAC\xF0\x9F\x8C\x99", {0x0628, 0x20AC, 0x1F319}},
        {"edges of the range", std::string("\x00\x7F\xC2\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF", 11),
         {0x00, 0x7F, 0x80, 0xFFFF, 0x10FFFF}},
        {"lone continuation bytes", "a\x80\xBF" "b", {'a', R, R, 'b'}},
        {"leads that never start a sequence", "\xC0\xC1\xF5\xFF", {R, R, R, R}},
        {"overlong two-byte form", "\xC0\xAF", {R, R}},
        {"overlong three-byte form", "\xE0\x80\xAF", {R, R, R}},
        {"overlong four-byte form", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
        {"surrogates", "\xED\xA0\x80\xED\xBF\xBF", {R, R, R, R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"three-byte sequence cut short at the end", "a\xE2\x82", {'a', R}},
        {"four-byte sequence cut short before a letter", "\xF0\x9F\x8C" "b", {R, 'b'}},
        {"cut short before a newline, which stays", "\xC3\nb", {R, '\n', 'b'}},
        {"a new lead inside a sequence starts afresh", "\xE2\xD8\xA8", {R, 0x0628}},
        {"the replacement character itself", "\xEF\xBF\xBD", {R}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeAll(c.bytes), c.want) << c.what;
        // Re-encoding keeps good sequences byte for byte and reads the same.
        const std::string valid = engine::toValidUtf8(c.bytes);
        EXPECT_EQ(decodeAll(valid), c.want) << c.what;
        // Repairing what is already valid must change nothing.
        EXPECT_EQ(engine::toValidUtf8(valid), valid) << c.what;
    }
    EXPECT_EQ(engine::toValidUtf8("b\xD9\x8E\xC3"), "b\xD9\x8E\xEF\xBF\xBD");
}

TEST(Utf8, Utf16UsesSurrogatePairsBeyondTheBasicPlane) {
    // 0x1F319 - 0x10000 is 0xF319; its upper ten bits 0x3C give D83C, its lower ten 0x319 give
    // DF19.
    EXPECT_EQ(engine::utf8ToUtf16("\xD8\xA8\xF0\x9F\x8C\x99"), (std::u16string{0x0628, 0xD83C, 0xDF19}));
    EXPECT_EQ(engine::utf8ToUtf16("\xED\xA0\x80!"), (std::u16string{0xFFFD, 0xFFFD, 0xFFFD, '!'}));
    EXPECT_EQ(engine::utf8ToUtf16(""), std::u16string{});
}

// The headless text sizes read through the same reader: a sequence cut short
// does not swallow the line break after it.
TEST(Utf8, HeadlessTextSizesCountABadSequenceAsOneCharacter) {
    engine::NullTextRasterizer text;
    engine::TextStyle style;
    style.fontPath = std::string(LM_TEST_DATA) + "/widgets/stub_font.ttf";
    style.fontSize = 20;
    const auto broken = text.render("\xC3\nbb", style);
    const auto plain = text.render("x\nbb", style);
    ASSERT_TRUE(broken && plain);
    EXPECT_EQ(broken->width(), plain->width());
    EXPECT_EQ(broken->height(), plain->height());
    // The literal is split because `a` is a hex digit and would be read into the escape before it.
    EXPECT_EQ(text.render("\xF0\x9F\x8C" "a", style)->width(), text.render("xa", style)->width());
}

}  // namespace
