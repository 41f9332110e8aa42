// Shared helpers: number to text, the design-area margins and the
// conversion from top-left design points to scene points.
#include <gtest/gtest.h>

#include "shell/MyHelper.h"
#include "shell/_Helper.h"
#include "support/harness.h"

namespace {

// Pins the decimal text that both helper classes give for an int, and the flip from design points
// counted down from the top to scene points counted up from the bottom.
TEST(NumberToText, IsPlainDecimal) {
    const struct { int value; const char* text; } cases[] = {{0, "0"}, {28, "28"}, {-5, "-5"}, {7, "7"}};
    for (const auto& c : cases) {
        EXPECT_EQ(_Helper::ToString(c.value), c.text);
        EXPECT_EQ(MyHelper::ToString(c.value), c.text);
    }
}

TEST(DesignArea, ToNormalMapsTheTopLeftCornerOfTheCentredDesignArea) {
    test::Harness h(engine::Size{2048.f, 1536.f});
    // Fixed width turns 2048 x 1536 into 1280 x 960; the 192 beyond 768 leaves a margin of 96
    // above and below.
    h.director().setDesignResolutionSize(1280.f, 768.f, engine::ResolutionPolicy::FixedWidth);
    MyHelper::SetDesignResolutionSize({1280.f, 768.f});
    EXPECT_FLOAT_EQ(MyHelper::AddX, 0.f);
    EXPECT_FLOAT_EQ(MyHelper::AddY, 96.f);
    const engine::Vec2 p = MyHelper::ToNormal(0.f, 0.f);
    EXPECT_FLOAT_EQ(p.x, 0.f);
    // 768 - 0 + 96 = 864.
    EXPECT_FLOAT_EQ(p.y, 864.f);
    const engine::Vec2 q = MyHelper::ToNormal(1280.f, 768.f);  // bottom-right corner
    EXPECT_FLOAT_EQ(q.x, 1280.f);
    EXPECT_FLOAT_EQ(q.y, 96.f);
}

}  // namespace
