// The learning menu: one module opens per accepted tap and its usage counter
// grows by exactly one; the sibling-app button opens the store page and
// leaves the menu usable.
#include <gtest/gtest.h>

#include <string>

#include "app/learn/learn_fixture.h"
#include "engine/engine.h"
#include "learn/Belajar.h"
#include "shell/AppConfig.h"
#include "shell/MainMenu.h"

namespace {

using learn_test::kSlack;

// One row of the module test: the picture to tap and what that tap must open, say and count. The
// test stores the earlier count, makes the menu, taps, and then compares the recorded events and
// the store with the row.
struct ModuleCase {
    const char* picture;
    const char* opens;
    const char* voice;
    const char* counter;
    int before;  // stored before the scene is made; 0 = never written
};

const ModuleCase kModules[] = {
    {"stage/belajar1.png", "Belajar1", "sound/belajar1.mp3", "belajar1", 0},
    {"stage/belajar2.png", "Belajar3", "sound/belajar2.mp3", "belajar2", 0},
    {"stage/belajar3.png", "Belajar5", "sound/belajar3.mp3", "belajar3", 0},
    {"stage/belajar2.png", "Belajar3", "sound/belajar2.mp3", "belajar2", 4},
};

class BelajarModuleTest : public learn_test::LearnTest, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(BelajarModuleTest, OneOpeningPerAcceptedTapAndItsCounterGrowsByOne) {
    const ModuleCase& c = GetParam();
    auto& store = h.engine().settings();
    // A zero leaves the key unwritten, so those rows also cover the very first count.
    if (c.before) store.setIntegerForKey(c.counter, c.before);
    open(Belajar::createScene());
    h.advance(1.6);  // every button has flown out
    h.clearEvents();

    const double tapped = h.time();
    tap(c.picture);
    // The second tap, and the back key, back button and other module half a second later, all fall
    // within the 2.5 s before the scene changes. None may open, sound or count anything.
    tap(c.picture);
    h.advance(0.5);
    h.key(engine::KeyCode::Back);
    tap("stage/b_back.png");
    tap("stage/belajar1.png");
    h.advance(3.0);

    const auto changes = scenes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].str("name"), c.opens);
    EXPECT_EQ(changes[0].str("transition"), "fade");
    EXPECT_DOUBLE_EQ(changes[0].num("duration"), 1.0);
    EXPECT_NEAR(changes[0].t - tapped, 2.5, kSlack);  // after the press animation

    EXPECT_EQ(timesPlayed("sound/touch.mp3"), 1);
    EXPECT_EQ(timesPlayed(c.voice), 1);
    // Counting the writes as well as the final value catches a counter that is stored twice with
    // the same number.
    int writes = 0;
    for (const auto& e : h.events("store")) writes += e.str("key") == c.counter;
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(store.getIntegerForKey(c.counter), c.before + 1);
    for (const char* other : {"belajar1", "belajar2", "belajar3"}) {
        if (std::string(other) != c.counter) {
            EXPECT_EQ(store.getIntegerForKey(other), 0) << other;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachModule, BelajarModuleTest, ::testing::ValuesIn(kModules), [](const auto& p) {
    // The rows for Belajar3 share a scene, so the suffix keeps their test names unique, as
    // GoogleTest requires.
    return std::string(p.param.opens) + (p.param.before ? "Counted" : "First");
});

class BelajarTest : public learn_test::LearnTest {};

TEST_F(BelajarTest, SiblingButtonLeadsToTheParentalGateAndCountsNothing) {
    AppConfig::current().learnSiblingPackageId = "id.example.sibling";
    open(Belajar::createScene());
    h.advance(1.6);
    h.clearEvents();

    tap("stage/belajar4.png");
    h.advance(0.6);
    EXPECT_TRUE(h.events("host").empty());  // the store opens only behind the gate (links_out_test)
    EXPECT_EQ(played(), std::vector<std::string>{"sound/touch.mp3"});
    EXPECT_TRUE(h.events("store").empty());
    const auto changes = scenes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].str("name"), "Verifikasi");
    // The configuration is shared by the whole process, so the defaults go back for the tests that
    // follow.
    AppConfig::current() = AppConfig{};
}

TEST_F(BelajarTest, TheMainMenuStudyButtonSlidesTheLearningMenuInFromTheLeft) {
    open(MainMenu::createScene());
    h.advance(0.5);
    h.clearEvents();
    ASSERT_TRUE(h.tapName("b_study"));
    // One frame is enough, because this button changes the scene at once, without the wait that
    // the module buttons have.
    h.frames(1);
    const auto changes = scenes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].str("name"), "Belajar");
    EXPECT_EQ(changes[0].str("transition"), "move-in-left");
    EXPECT_DOUBLE_EQ(changes[0].num("duration"), 1.0);
}

TEST_F(BelajarTest, ModuleButtonsFlyOutOfTheCentreOneAfterAnother) {
    open(Belajar::createScene());
    const engine::Size vs = h.director().getVisibleSize();
    h.advance(0.65);  // the first is out, the second still on its way
    engine::Node& first = node("stage/belajar1.png");
    // The buttons come to rest at offsets from the screen's centre: the first up and to the left,
    // the last mirrored down and to the right.
    EXPECT_FLOAT_EQ(first.getPositionX(), vs.width / 2 - 210);
    EXPECT_FLOAT_EQ(first.getPositionY(), vs.height / 2 + 120);
    EXPECT_FLOAT_EQ(first.getScale(), 0.9f);
    EXPECT_LT(node("stage/belajar2.png").getScale(), 0.9f);
    h.advance(1.0);
    engine::Node& last = node("stage/belajar4.png");
    EXPECT_FLOAT_EQ(last.getPositionX(), vs.width / 2 + 210);
    EXPECT_FLOAT_EQ(last.getPositionY(), vs.height / 2 - 120);
}

}  // namespace
