// "Latihan"'s draws: weak items and confused ones first, known ones only now
// and then, never the same item twice running, new ones one at a time in
// teaching order, and a success rate kept in its band for a child who keeps
// failing some items.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "shell/Practice.h"

namespace {

constexpr double kDay = 24 * 3600.0;

std::vector<std::string> letters() {
    std::vector<std::string> v;
    for (int l = 1; l <= 28; ++l) v.push_back(std::to_string(l));
    return v;
}

void answer(Mastery& m, double t, const std::string& item, const std::string& choice) {
    Answer a;
    a.time = t;
    a.item = item;
    a.choice = choice;
    a.right = item == choice;
    a.options = 3;
    m.add(a);
}

struct Fixture {
    std::mt19937 rng{7};
    Practice::RandomIn randomIn = [this](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
};

TEST(Practice, DrawsGoToWeakItemsAndTheirLookAlikesWithKnownOnesOnlyNowAndThen) {
    Fixture f;
    Mastery m;
    double t = 0;
    // Letters 1-10 learnt well a day ago; 11 and 12 often wrong, 12 taken for 20.
    for (int l = 1; l <= 10; ++l)
        for (int i = 0; i < 10; ++i) answer(m, t += 5, std::to_string(l), std::to_string(l));
    for (int i = 0; i < 3; ++i) {
        answer(m, t += 5, "11", "13");
        answer(m, t += 5, "12", "20");
        answer(m, t += 5, "11", "11");
    }
    const double now = t + kDay;
    Practice plan(letters(), {});
    std::map<std::string, int> drawn;
    std::string previous;
    for (int i = 0; i < 30; ++i) {
        const std::string item = plan.next(m, now, f.randomIn);
        EXPECT_NE(item, previous) << "draw " << i;
        previous = item;
        ++drawn[item];
    }
    int weak = drawn["11"] + drawn["12"] + drawn["13"] + drawn["20"];
    int learnt = 0;
    for (int l = 1; l <= 10; ++l) learnt += drawn[std::to_string(l)];
    EXPECT_GT(drawn["20"], 0) << "the letter 12 is taken for comes with it";
    EXPECT_GT(drawn["13"], 0);
    EXPECT_GE(weak, 15);
    EXPECT_LE(learnt, 6) << "the learnt letters come back only now and then";

    // The options beside a weak item start with what it was taken for.
    const auto others = plan.others("12", 2, letters(), m, now, f.randomIn);
    ASSERT_EQ(others.size(), 2u);
    EXPECT_EQ(others[0], "20");
    EXPECT_NE(others[1], "12");
    EXPECT_NE(others[1], "20");
}

TEST(Practice, AChildWhoKeepsFailingSomeItemsStillSucceedsSeventyToEightyFivePerCent) {
    // Knows 1-14 almost always, answers 15-28 no better than by chance, and
    // does not learn: without the mix the session would sink towards a third.
    Fixture f;
    std::mt19937 child(3);
    std::uniform_real_distribution<double> u(0, 1);
    Mastery m;
    double t = 0;
    for (int l = 1; l <= 14; ++l)
        for (int i = 0; i < 10; ++i) answer(m, t += 5, std::to_string(l), std::to_string(l));
    Practice plan(letters(), {});
    int right = 0;
    const int draws = 200;
    for (int i = 0; i < draws; ++i) {
        const std::string item = plan.next(m, t, f.randomIn);
        const bool known = std::stoi(item) <= 14;
        const bool ok = u(child) < (known ? 0.95 : 1.0 / 3);
        answer(m, t += 6, item, ok ? item : "x");
        plan.answered(ok);
        right += ok;
    }
    const double rate = static_cast<double>(right) / draws;
    EXPECT_GE(rate, 0.70);
    EXPECT_LE(rate, 0.85);
    EXPECT_GT(plan.sureDraws(), 0);
    EXPECT_GT(draws - plan.sureDraws(), draws / 4) << "the weak items are still practised";
}

TEST(Practice, ANewChildStartsWithTheFirstItemsInTeachingOrder) {
    Fixture f;
    Mastery m;
    Practice plan(letters(), {});
    for (int i = 0; i < 6; ++i) {
        const int item = std::stoi(plan.next(m, 0, f.randomIn));
        EXPECT_LE(item, 3) << "draw " << i;
        answer(m, i, std::to_string(item), "x");
    }
}

TEST(Practice, NewItemsComeInTeachingOrderAndFasterOnceTheFirstAreKnown) {
    // 1 and 2 answered twelve times each, right or wrong; then twelve draws.
    std::map<bool, int> newOnes;
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "known" : "not known");
        Fixture f;
        Mastery m;
        double t = 0;
        for (int i = 0; i < 12; ++i)
            for (const char* l : {"1", "2"}) answer(m, t += 5, l, right ? l : "x");
        Practice plan(letters(), {});
        std::map<int, int> drawn;
        for (int i = 0; i < 12; ++i) {
            const std::string item = plan.next(m, t, f.randomIn);
            ++drawn[std::stoi(item)];
            answer(m, t += 5, item, right ? item : "x");
        }
        int highest = 0;
        for (const auto& [letter, count] : drawn) {
            if (letter > 2) ++newOnes[right];
            highest = letter;
        }
        EXPECT_EQ(highest, newOnes[right] + 2) << "no new letter skipped";
    }
    EXPECT_GE(newOnes[true], newOnes[false] + 2);
}

}  // namespace
