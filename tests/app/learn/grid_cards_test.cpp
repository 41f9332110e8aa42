// The two grid modes with a zooming card (letters, and harakat / tanwin in
// box mode) share their locks and their automatic mode: a card blocks letter
// taps until it is gone, automatic mode starts at alif and leaves the last
// highlighted letter at full size.
#include <gtest/gtest.h>

#include <string>

#include "app/learn/learn_fixture.h"
#include "learn/Belajar2.h"
#include "learn/Belajar4.h"
#include "learn/Belajar6.h"
#include "shell/HijaiyahTables.h"

namespace {

using learn_test::kSlack;

struct GridCase {
    const char* scene;
    std::shared_ptr<engine::Scene> (*make)();
    float rest;          // scale of a grid letter at rest
    const char* folder;  // sound of letter N: folder + N + ".mp3"
};

const GridCase kGrids[] = {
    {"Belajar2", &Belajar2::createScene, 0.9f, "sound/hijaiyah/"},
    {"Belajar4", &Belajar4::createScene, 0.8f, "sound/Fathah/"},
    {"Belajar6", &Belajar6::createScene, 0.8f, "sound/Fathatain/"},
};

class GridTest : public learn_test::LearnTest, public ::testing::WithParamInterface<GridCase> {
protected:
    void SetUp() override {
        LearnTest::SetUp();
        open(GetParam().make());
        h.clearEvents();
    }
    std::string sound(int letter) const { return GetParam().folder + std::to_string(letter) + ".mp3"; }
    engine::Node& letter(int n) { return node(tables::letterPicture(n)); }  // the grid item comes first
    engine::Node& card() { return node("belajar/box1.png"); }
};

TEST_P(GridTest, ALetterTapWhileACardShowsIsIgnoredAndTheOneAfterTwoSecondsAccepted) {
    h.tapNode(&letter(5));
    EXPECT_EQ(played(), std::vector<std::string>{sound(5)});
    h.advance(0.6);
    EXPECT_GT(card().getScale(), 0.9f);

    h.advance(0.4);
    h.tapNode(&letter(9));
    EXPECT_EQ(timesPlayed(sound(9)), 0);
    h.advance(1.0);
    EXPECT_FLOAT_EQ(card().getScale(), 0.0f);
    h.tapNode(&letter(9));
    EXPECT_EQ(timesPlayed(sound(9)), 1);
}

TEST_P(GridTest, AutomaticModeStartsAtAlifAndLeavesTheLastLetterAtFullSize) {
    const GridCase& c = GetParam();
    const double pressed = h.time();
    tap("belajar/b_otomatis1.png");
    h.advance(1.1);
    h.tapNode(&letter(7));  // grid taps are ignored while automatic
    EXPECT_EQ(timesPlayed(sound(7)), 0);

    h.advance(1.0);
    EXPECT_NEAR(startOf(sound(1)) - pressed, 2.0, kSlack);
    h.advance(2.0);
    EXPECT_NEAR(startOf(sound(2)) - pressed, 4.0, kSlack);
    EXPECT_FLOAT_EQ(letter(1).getScale(), c.rest);

    tap("belajar/b_otomatis2.png");
    EXPECT_FALSE(h.findImage("belajar/b_otomatis1.png") == nullptr);
    h.clearEvents();
    h.advance(3.0);
    EXPECT_TRUE(played().empty());
    for (int n = 1; n <= 28; ++n)
        EXPECT_FLOAT_EQ(letter(n).getScale(), n == 2 ? 1.0f : c.rest) << "letter " << n;
}

TEST_P(GridTest, SwitchingAutomaticOffBeforeItsFirstStepChangesNoLetter) {
    tap("belajar/b_otomatis1.png");
    h.advance(1.2);
    tap("belajar/b_otomatis2.png");
    h.advance(3.0);
    for (int n = 1; n <= 28; ++n) EXPECT_FLOAT_EQ(letter(n).getScale(), GetParam().rest) << "letter " << n;
    EXPECT_EQ(timesPlayed(sound(1)), 0);
}

TEST_P(GridTest, TheAutomaticButtonWaitsForTheCardAndTheBackKeyDoesNot) {
    h.tapNode(&letter(5));
    h.advance(0.3);
    tap("belajar/b_otomatis1.png");
    EXPECT_EQ(timesPlayed("sound/touch.mp3"), 0);
    EXPECT_EQ(h.findImage("belajar/b_otomatis2.png"), nullptr);

    h.key(engine::KeyCode::Back);
    h.advance(0.5);
    const auto changes = scenes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].str("name"), "Belajar");
}

INSTANTIATE_TEST_SUITE_P(EveryGrid, GridTest, ::testing::ValuesIn(kGrids),
                         [](const auto& p) { return std::string(p.param.scene); });

}  // namespace
