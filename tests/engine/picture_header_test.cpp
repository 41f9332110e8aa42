// Pictures are judged by the size their header claims before any decoder
// sees them: a few bytes claiming gigapixels are refused with one warning.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "engine/picture_header.h"
#include "engine/sprite.h"
#include "scratch.h"
#include "widget_support.h"

using namespace engine;
using test::Harness;

namespace {

// The first bytes of a PNG file: signature and IHDR with the given sides,
// then `tail` bytes of nothing (the rest of a small bomb).
std::string pngHeader(uint32_t w, uint32_t h, size_t tail = 288) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    s += std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
    s += std::string("\x08\x06\0\0\0", 5);
    return s + std::string(tail, '\0');
}

}  // namespace

TEST(PictureHeader, SizesAboveTheLimitAreRefusedAndTheSpriteStaysEmpty) {
    lmtest::ScratchDir dir;
    struct Case {
        const char* file;
        std::string bytes;
        bool accepted;
        const char* warning;
    } cases[] = {
        {"bomb.png", pngHeader(60000, 60000), false, "60000 x 60000"},
        {"big.png", pngHeader(16000, 16000), false, "16000 x 16000"},
        {"one_too_wide.png", pngHeader(4097, 1), false, "4097 x 1"},
        {"one_too_tall.png", pngHeader(1, 4097), false, "1 x 4097"},
        {"no_width.png", pngHeader(0, 10), false, "0 x 10"},
        {"beyond_31_bits.png", pngHeader(0x80000000u, 1), false, "broken"},
        {"cut_short.png", pngHeader(64, 64).substr(0, 20), false, "broken"},
        {"largest.png", pngHeader(4096, 4096), true, ""},
        {"menu_bg.png", pngHeader(1664, 960), true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Harness h;
        const std::string path = dir.put(c.file, c.bytes);
        auto sprite = Sprite::create(path);
        ASSERT_TRUE(sprite);
        const auto w = lmtest::warnings(h);
        if (c.accepted) {
            EXPECT_TRUE(w.empty());
            EXPECT_GT(sprite->getContentSize().width, 0.f);
            continue;
        }
        EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
        ASSERT_EQ(w.size(), 1u);
        EXPECT_TRUE(lmtest::contains(w[0], c.file)) << w[0];
        EXPECT_TRUE(lmtest::contains(w[0], c.warning)) << w[0];
        // Asked again (every frame, say): no second decode attempt, no second warning.
        Sprite::create(path);
        EXPECT_EQ(lmtest::warnings(h).size(), 1u);
    }
}

TEST(PictureHeader, SizeIsReadFromThePngHeaderOnly) {
    const std::string bytes = pngHeader(1664, 960, 0);
    const auto size = readPngSize(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 1664);
    EXPECT_EQ(size->height, 960);
    const std::string notPng = "GIF89a" + bytes.substr(6);
    EXPECT_FALSE(readPngSize(reinterpret_cast<const unsigned char*>(notPng.data()), notPng.size()));
    EXPECT_FALSE(readPngSize(reinterpret_cast<const unsigned char*>(bytes.data()), 23));
}
