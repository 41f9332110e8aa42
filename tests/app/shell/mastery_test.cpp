// The mastery model against cases worked by hand (prior 0.1, slip 0.1,
// learn 0.15, half-life 14 days, mastered at 0.9), and its skill estimate
// on a grid small enough to work by hand.
#include <gtest/gtest.h>

#include "shell/Mastery.h"

namespace {

constexpr double kDay = 24 * 3600.0;

Answer at(double time, const std::string& item, const std::string& choice, int options) {
    Answer a;
    a.time = time;
    a.item = item;
    a.choice = choice;
    a.right = item == choice;
    a.options = options;
    return a;
}

TEST(Mastery, OneAnswerMovesTheChanceAsWorkedByHand) {
    struct Case {
        const char* what;
        std::string choice;
        int options;
        double expected;
    };
    // right of 3: 0.1*0.9 / (0.1*0.9 + 0.9/3) = 0.230769, + 0.769231*0.15 = 0.346154
    // right of 2: 0.09 / (0.09 + 0.45) = 0.166667, + 0.833333*0.15 = 0.291667
    // wrong of 3: 0.01 / (0.01 + 0.9*2/3) = 0.016393, + 0.983607*0.15 = 0.163934
    for (const Case& c : {Case{"right among three", "5", 3, 0.346154}, Case{"right among two", "5", 2, 0.291667},
                          Case{"wrong among three", "7", 3, 0.163934}}) {
        SCOPED_TRACE(c.what);
        Mastery m;
        EXPECT_DOUBLE_EQ(m.known("5", 0), 0.1);
        EXPECT_EQ(m.level("5", 0), Mastery::Level::Unseen);
        m.add(at(0, "5", c.choice, c.options));
        EXPECT_NEAR(m.known("5", 0), c.expected, 1e-6);
        EXPECT_EQ(m.answers("5"), 1);
        EXPECT_EQ(m.level("5", 0), Mastery::Level::Weak);
    }
}

TEST(Mastery, FourRightAnswersAmongThreeMasterAnItemAndTimeFadesIt) {
    Mastery m;
    const double expected[] = {0.346154, 0.650121, 0.858733, 0.951185};
    for (int i = 0; i < 4; ++i) {
        m.add(at(i, "3a", "3a", 3));
        EXPECT_NEAR(m.known("3a", i), expected[i], 1e-6) << "answer " << i + 1;
    }
    EXPECT_EQ(m.level("3a", 3), Mastery::Level::Mastered);
    EXPECT_EQ(m.masteredSince(3, 3), std::vector<std::string>{"3a"});
    EXPECT_TRUE(m.masteredSince(4, 4).empty()) << "mastered before that";
    // Half of what is above the prior is gone after 14 days: 0.1 + 0.851185/2.
    EXPECT_NEAR(m.known("3a", 3 + 14 * kDay), 0.525593, 1e-6);
    EXPECT_EQ(m.level("3a", 3 + 14 * kDay), Mastery::Level::Learning);
    EXPECT_TRUE(m.masteredSince(0, 3 + 14 * kDay).empty()) << "forgotten since";
    // The next answer starts from the faded chance.
    Mastery fresh;
    fresh.add(at(0, "3a", "3a", 3));
    fresh.add(at(14 * kDay, "3a", "3a", 3));
    // 0.1 + 0.246154/2 = 0.223077; 0.200769 / (0.200769 + 0.258974) = 0.436698; + 0.563302*0.15
    EXPECT_NEAR(fresh.known("3a", 14 * kDay), 0.521193, 1e-5);
}

TEST(Mastery, CardViewsAreNoEvidenceAndConfusionsPairUpEitherWay) {
    Mastery m;
    m.add(at(0, "5", "", 0));  // a card looked at
    EXPECT_EQ(m.answers("5"), 0);
    m.add(at(1, "5", "7", 3));
    m.add(at(2, "7", "5", 3));
    m.add(at(3, "5", "7", 3));
    m.add(at(4, "5a", "5i", 3));
    m.add(at(5, "5a", "5a", 3));
    const auto pairs = m.confusedPairs(5, 10);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].item, "5");
    EXPECT_EQ(pairs[0].choice, "7");
    EXPECT_NEAR(pairs[0].weight, 3.0, 1e-4);
    EXPECT_EQ(pairs[1].item, "5a");
    EXPECT_EQ(pairs[1].choice, "5i");
    EXPECT_EQ(m.confusedPairs(5, 1).size(), 1u);
    // Fourteen days later the weights are halved.
    EXPECT_NEAR(m.confusedPairs(3 + 14 * kDay, 1)[0].weight, 1.5, 1e-3);
}

TEST(Mastery, TheSkillEstimateWeighsEachStartByHowWellItExplainsTheAnswersAsWorkedByHand) {
    // Two starts (0.2 or 0.8, even odds), one rate 0.1, slip 0.05; what is
    // known fades over 8 (1 + 0.25 answers) days.
    MasteryParams p;
    p.startGrid = {0.2, 0.8};
    p.startWeight = {0.5, 0.5};
    p.rateGrid = {0.1};
    p.skillSlip = 0.05;
    p.wrongTeaches = 0.3;
    p.stabilityDays = 8;
    p.stabilityGrowth = 0.25;
    Mastery m(p);
    EXPECT_DOUBLE_EQ(m.skill("5", 0), 0.5);
    m.add(at(0, "5", "5", 3));
    // right among three: 0.2*0.95 + 0.8/3 = 0.456667 and 0.8*0.95 + 0.2/3 = 0.826667,
    // so the weights 0.355844 and 0.644156; k learnt: 0.2 + 0.1*0.8 = 0.28, 0.8 + 0.1*0.2 = 0.82.
    // 0.355844*0.28 + 0.644156*0.82 = 0.627844
    EXPECT_NEAR(m.skill("5", 0), 0.627844, 1e-6);
    EXPECT_NEAR(m.skillSample("5", 0.3, 0), 0.28, 1e-9);
    EXPECT_NEAR(m.skillSample("5", 0.5, 0), 0.82, 1e-9);
    // Ten days is one stability after one answer: exp(-1) = 0.367879 of it is left.
    EXPECT_NEAR(m.skill("5", 10 * kDay), 0.230971, 1e-6);
    m.add(at(10 * kDay, "5", "7", 3));
    // k faded: 0.103006 and 0.301661; wrong among three: 0.103006*0.05 + 0.896994*2/3 = 0.603146
    // and 0.480643, so the weights 0.409408 and 0.590592; a wrong answer teaches 0.3 of a right one:
    // 0.103006 + 0.03*0.896994 = 0.129916 and 0.322611. 0.409408*0.129916 + 0.590592*0.322611 = 0.243720
    EXPECT_NEAR(m.skill("5", 10 * kDay), 0.243720, 1e-6);
    m.add(at(10 * kDay, "5", "", 0));  // a card view
    EXPECT_NEAR(m.skill("5", 10 * kDay), 0.243720, 1e-6);
}

TEST(Mastery, TheModelHasEveryLetterByEveryWayItIsAsked) {
    const auto& items = Mastery::allItems();
    EXPECT_EQ(items.size(), 28u * 8u);
    EXPECT_EQ(items.front(), "1");
    EXPECT_EQ(items[28], "1s");
    EXPECT_EQ(items[56], "1a");
    EXPECT_EQ(items.back(), "28un");
}

}  // namespace
