// Stored counters and the end-of-game statistics of the timed quizzes.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "engine/engine.h"
#include "shell/StoredKeys.h"
#include "support/harness.h"

namespace {

// Collects the text of each "log" event in the order it was raised, so a test can search for a
// line without knowing its position.
std::vector<std::string> logLines(const test::Harness& h) {
    std::vector<std::string> out;
    for (const auto& e : h.events("log")) out.push_back(e.str("text"));
    return out;
}

TEST(StoredKeys, ACounterStartsAtZeroAndGrowsByOne) {
    test::Harness h;
    auto& store = h.engine().settings();
    // No set-up write comes first: a key that was never stored reads as 0, so the first increment
    // leaves 1.
    incrementCounter(keys::bermain(3));
    EXPECT_EQ(store.getIntegerForKey("bermain3"), 1);
    incrementCounter(keys::bermain(3));
    incrementCounter(keys::belajar(2));
    EXPECT_EQ(store.getIntegerForKey("bermain3"), 2);
    EXPECT_EQ(store.getIntegerForKey("belajar2"), 1);
}

TEST(GameStatistics, AFirstGameOfSevenPointsStoresBestTotalCountAndAverage) {
    test::Harness h;
    auto& store = h.engine().settings();
    storeGameStatistics("Play2", 7, 2);
    EXPECT_EQ(store.getIntegerForKey("tertinggi_Play2"), 7);
    EXPECT_EQ(store.getIntegerForKey("total_Play2"), 7);
    EXPECT_EQ(store.getIntegerForKey("jml_Play2"), 2);
    // The average is a whole-number division stored as a double: 7 / 2 gives 3, hence 3.0 and not
    // 3.5.
    EXPECT_DOUBLE_EQ(store.getDoubleForKey("rata2_Play2"), 3.0);
    const auto lines = logLines(h);
    // The three lines are searched for one by one, so neither their order nor other log output
    // matters.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "jml: 2"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "total: 7"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "rata2: 3.000000"), lines.end());
    EXPECT_EQ(store.getIntegerForKey("tertinggi_Play3"), 0);  // the other quiz is untouched
}

TEST(GameStatistics, AScoreEqualToTheBestKeepsItAndALowerOneToo) {
    test::Harness h;
    auto& store = h.engine().settings();
    storeGameStatistics("Play3", 40, 1);
    storeGameStatistics("Play3", 40, 2);
    storeGameStatistics("Play3", 12, 3);
    EXPECT_EQ(store.getIntegerForKey("tertinggi_Play3"), 40);
    // Every score goes into the total, also those that do not beat the best: 40 + 40 + 12 = 92.
    EXPECT_EQ(store.getIntegerForKey("total_Play3"), 92);
    EXPECT_EQ(store.getIntegerForKey("jml_Play3"), 3);
    EXPECT_DOUBLE_EQ(store.getDoubleForKey("rata2_Play3"), 30.0);  // 92 / 3 in whole numbers
}

TEST(GameStatistics, AZeroCountGivesAZeroAverageInsteadOfACrash) {
    test::Harness h;
    // The count is the divisor of the average, so 0 has to be caught before the whole-number
    // division, which is undefined for it.
    storeGameStatistics("Play2", 10, 0);
    EXPECT_DOUBLE_EQ(h.engine().settings().getDoubleForKey("rata2_Play2"), 0.0);
}

}  // namespace

namespace {

TEST(StoredKeys, CountersAndTotalsAtTheLargestIntegerStayThere) {
    constexpr int kMax = std::numeric_limits<int>::max();
    test::Harness h;
    auto& store = h.engine().settings();
    store.setIntegerForKey("bermain1", kMax);
    // One below the limit: the first increment below reaches kMax and the second has to stay
    // there, while bermain1 starts at the limit itself.
    store.setIntegerForKey("belajar2", kMax - 1);
    store.setIntegerForKey("total_Play2", kMax - 3);
    incrementCounter(keys::bermain(1));
    incrementCounter(keys::belajar(2));
    incrementCounter(keys::belajar(2));
    // kMax - 3 plus 7 would overflow int, so the total stops at kMax; with a count of kMax the
    // average is then kMax / kMax = 1.
    storeGameStatistics("Play2", 7, kMax);
    EXPECT_EQ(store.getIntegerForKey("bermain1"), kMax);
    EXPECT_EQ(store.getIntegerForKey("belajar2"), kMax);
    EXPECT_EQ(store.getIntegerForKey("total_Play2"), kMax);
    EXPECT_DOUBLE_EQ(store.getDoubleForKey("rata2_Play2"), 1.0);
    EXPECT_EQ(counterPlusOne("bermain1"), kMax);
    // A missing key counts as 0, so its next value is 1; at the limit above, the next value is the
    // limit itself.
    EXPECT_EQ(counterPlusOne("never_written"), 1);
}

}  // namespace
