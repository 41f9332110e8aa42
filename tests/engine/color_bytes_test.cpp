/*
 * Checks the arithmetic on colour bytes, where 255 stands for one. A table of chosen pairs shows
 * the two ways of rounding a product, and a sweep over all 65536 pairs compares them with real
 * division. The last tests cover whole colours and the conversion from fractions.
 */
#include "engine/color_bytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::mulByte;
using engine::mulByteFloor;

TEST(ColorBytes, MultiplyRoundsToNearestAndFloorRoundsDown) {
    struct Case {
        uint8_t a, b, nearest, floor;
    };
    // 127 x 128 / 255 = 63.75, which rounds to 64 and floors to 63.
    const Case cases[] = {
        {0, 0, 0, 0},        {0, 255, 0, 0},       {255, 0, 0, 0},       {255, 255, 255, 255},
        {255, 77, 77, 77},   {1, 128, 1, 0},       {1, 127, 0, 0},       {127, 128, 64, 63},
        {128, 128, 64, 64},  {200, 100, 78, 78},   {254, 254, 253, 253}, {254, 1, 1, 0},
        {17, 15, 1, 1},      {3, 42, 0, 0},        {3, 43, 1, 0},        {180, 181, 128, 127},
    };
    for (const Case& c : cases) {
        // The conversions to int make the bytes print as numbers, not characters.
        EXPECT_EQ(mulByte(c.a, c.b), c.nearest) << int{c.a} << " x " << int{c.b};
        EXPECT_EQ(mulByte(c.b, c.a), c.nearest) << int{c.b} << " x " << int{c.a};
        EXPECT_EQ(mulByteFloor(c.a, c.b), c.floor) << int{c.a} << " x " << int{c.b};
    }
}

TEST(ColorBytes, MultiplyAgreesWithRealArithmeticOnEveryPair) {
    for (unsigned a = 0; a <= 255; ++a) {
        for (unsigned b = 0; b <= 255; ++b) {
            // 255 is odd, so a quotient is never exactly a half, and the way `lround` breaks ties
            // can't matter.
            const double exact = a * b / 255.0;
            ASSERT_EQ(mulByte(static_cast<uint8_t>(a), static_cast<uint8_t>(b)), std::lround(exact)) << a << " x " << b;
            ASSERT_EQ(mulByteFloor(static_cast<uint8_t>(a), static_cast<uint8_t>(b)), std::floor(exact))
                << a << " x " << b;
        }
    }
}

TEST(ColorBytes, ModulateAndPremultiplyWorkPerChannel) {
    const engine::Color4B c{200, 100, 0, 128};
    EXPECT_EQ(engine::modulateColor(c, engine::Color3B::WHITE, 255), c);
    // Alpha is scaled by the last argument, 128 x 0 = 0, and doesn't darken red: 200 x 128 / 255 =
    // 100.4.
    EXPECT_EQ(engine::modulateColor(c, engine::Color3B{128, 255, 255}, 0), (engine::Color4B{100, 100, 0, 0}));
    EXPECT_EQ(engine::mulColor(engine::Color3B{255, 128, 1}, engine::Color3B{128, 128, 128}),
              (engine::Color3B{128, 64, 1}));
    EXPECT_EQ(engine::premultiplyFloor(c), (engine::Color4B{100, 50, 0, 128}));
    EXPECT_EQ(engine::premultiplyFloor(engine::Color4B{9, 8, 7, 255}), (engine::Color4B{9, 8, 7, 255}));
    EXPECT_EQ(engine::premultiplyFloor(engine::Color4B{9, 8, 7, 0}), (engine::Color4B{0, 0, 0, 0}));
}

TEST(ColorBytes, FractionsClampAndRoundToTheNearestByte) {
    // 0.002 x 255 = 0.51 gives 1, while 0.0019 x 255 = 0.48 gives 0.
    const std::pair<float, uint8_t> cases[] = {{0.f, 0},      {1.f, 255},     {-0.5f, 0},    {3.f, 255},
                                                {0.5f, 128},   {0.498f, 127},  {0.002f, 1},   {0.0019f, 0},
                                                {0.999f, 255}, {0.997f, 254}};
    for (const auto& [v, want] : cases) EXPECT_EQ(engine::unitToByte(v), want) << v;
    EXPECT_EQ(engine::unitToColor({1.f, 0.f, 0.5f, 2.f}), (engine::Color4B{255, 0, 128, 255}));
}

}  // namespace
