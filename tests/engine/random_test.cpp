/*
 * Exercises engine::Random through seed(), range() and unit(). Two generators with one seed are
 * drawn in lockstep, so each call on one needs the same call on the other before the next
 * comparison. The second test compares eight draws with literal values instead.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/random.h"

TEST(Random, AFixedSeedRepeatsAndRangesStayInBounds) {
    engine::Random a(42), b(42);
    std::vector<int> seen(10, 0);
    for (int i = 0; i < 2000; ++i) {
        const int va = a.range(1, 9);
        ASSERT_EQ(va, b.range(1, 9));
        ASSERT_GE(va, 1);
        ASSERT_LE(va, 9);
        ++seen[static_cast<size_t>(va)];
        const float u = a.unit();
        ASSERT_EQ(u, b.unit());
        ASSERT_GE(u, 0.f);
        ASSERT_LT(u, 1.f);
    }
    for (int v = 1; v <= 9; ++v) EXPECT_GT(seen[static_cast<size_t>(v)], 150) << v;  // about 222 each
    EXPECT_EQ(a.range(5, 5), 5);
    EXPECT_EQ(a.range(7, 3), 7);
    // With a 32-bit int this span holds 2^32 values, one more than an unsigned int can count, so a
    // plain max - min + 1 would wrap to 0.
    bool negative = false, positive = false;
    for (int i = 0; i < 64; ++i) {
        const int v = a.range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);  // the full span neither overflows nor folds
    // c has drawn nothing yet, so a matches it only if seed() discards the effect of every earlier
    // draw.
    a.seed(42);
    engine::Random c(42);
    EXPECT_EQ(a.range(1, 1000000), c.range(1, 1000000));
}

// Pinned so that builds with different standard libraries draw the same run.
TEST(Random, TheSequenceOfASeedIsTheSameOnEveryBuild) {
    engine::Random r(1);
    std::vector<int> drawn;
    for (int i = 0; i < 8; ++i) drawn.push_back(r.range(1, 28));
    EXPECT_EQ(drawn, (std::vector<int>{17, 3, 19, 27, 17, 22, 21, 26}));
}
