// Harakat and tanwin in list mode: the timed chain of the three syllables,
// what cuts it off and what does not, wrap-around, and the busy lock and the
// return to the menu surviving a cut chain.
#include <gtest/gtest.h>

#include <string>

#include "app/learn/learn_fixture.h"
#include "learn/Belajar3.h"
#include "learn/Belajar5.h"

namespace {

using learn_test::kSlack;

// One row per twin. Both arrays run in chain order, so index k means the same syllable in each and
// in the node name "syllable" + k.
struct ListCase {
    const char* scene;
    std::shared_ptr<engine::Scene> (*make)();
    std::array<const char*, 3> folders;
    std::array<const char*, 3> lastLetter;  // readings of ya
};

const ListCase kLists[] = {
    {"Belajar3",
     &Belajar3::createScene,
     {"sound/Fathah/", "sound/Kasrah/", "sound/Dummah/"},
     {"ya", "yi", "yu"}},
    {"Belajar5",
     &Belajar5::createScene,
     {"sound/Fathatain/", "sound/Kasratain/", "sound/Dummatain/"},
     {"yan", "yin", "yun"}},
};

class ListTest : public learn_test::LearnTest, public ::testing::WithParamInterface<ListCase> {
protected:
    // The events are not cleared here, so the chain that starts on creation stays in the trace.
    // opened_ is read after the first frame has run; kSlack covers that small shift.
    void SetUp() override {
        LearnTest::SetUp();
        open(GetParam().make());
        opened_ = h.time();
    }
    // k counts from 0 and letter from 1: sound(1, 2) in Belajar3 is "sound/Kasrah/2.mp3".
    // currentIndex() counts from 0, one less than the letter.
    std::string sound(int k, int letter) const {
        return GetParam().folders[static_cast<size_t>(k)] + std::to_string(letter) + ".mp3";
    }
    BelajarList& list() { return layer<BelajarList>(); }
    // A point on the card frame clear of the syllable buttons.
    void tapCard() {
        // Stays 15 units inside the frame's edge, since a tap on a syllable button would sound
        // that syllable instead of starting the card's chain.
        const engine::Rect box = node(std::string("belajar/box2.png")).getWorldBoundingBox();
        h.tap({box.midX(), box.minY() + 15});
    }
    // The creation chain sounds at 1, 2 and 3 s, so 3.5 s lets it run out before the trace is
    // emptied. Without this its sounds would be counted with those of the tap under test.
    void settle() {
        h.advance(3.5);
        h.clearEvents();
    }
    double opened_ = 0;
};

TEST_P(ListTest, CreationReadsTheThreeSyllablesOfAlifOneSecondApartWhileTheirButtonsHop) {
    const float restY = named("syllable0").getPositionY();
    for (int k = 0; k < 3; ++k) {
        // Samples at 1.2, 2.2 and 3.2 s, each 0.2 s after a syllable starts, while its button is
        // in the air and the other two are down.
        h.advance(k == 0 ? 1.2 : 1.0);
        EXPECT_NEAR(startOf(sound(k, 1)) - opened_, 1.0 + k, kSlack) << "syllable " << k;
        for (int i = 0; i < 3; ++i) {
            const float y = named("syllable" + std::to_string(i)).getPositionY();
            if (i == k) {
                EXPECT_GT(y, restY) << "syllable " << i << " should hop";
            } else {
                EXPECT_FLOAT_EQ(y, restY) << "syllable " << i << " should rest";
            }
        }
    }
}

TEST_P(ListTest, ArrowsWrapAroundAtBothEnds) {
    settle();
    tap("belajar/b_left.png");
    EXPECT_EQ(list().currentIndex(), 27);
    for (const char* reading : GetParam().lastLetter) EXPECT_NE(h.findText(reading), nullptr) << reading;
    EXPECT_EQ(named("syllable0").picturePath(), "gameplay/hijaiyah/28.png");
    // A left tap waits 1 s before its chain, so the third syllable is due 1 + 2 = 3 s after it.
    h.advance(3.0);
    EXPECT_EQ(timesPlayed(sound(2, 28)), 1);

    tap("belajar/b_right.png");
    EXPECT_EQ(list().currentIndex(), 0);
    EXPECT_EQ(named("syllable2").picturePath(), "gameplay/hijaiyah/1.png");
}

TEST_P(ListTest, NextArrowDuringAChainCutsItOffAndTheNewChainStartsAfterAThirdOfASecond) {
    h.advance(1.5);  // the first syllable of alif has sounded
    h.clearEvents();
    const double tapped = h.time();
    tap("belajar/b_right.png");
    // Long enough for both sides of the check: the old chain's remaining syllables would have come
    // 0.5 and 1.5 s after the tap, and the new ones come at 0.3, 1.3 and 2.3 s.
    h.advance(3.0);
    EXPECT_EQ(timesPlayed(sound(1, 1)), 0);
    EXPECT_EQ(timesPlayed(sound(2, 1)), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(startOf(sound(k, 2)) - tapped, 0.3 + k, kSlack) << "syllable " << k;
}

TEST_P(ListTest, ASyllableTapDuringAChainSoundsAtOnceAndTheChainGoesOn) {
    h.advance(1.5);
    h.clearEvents();
    const double tapped = h.time();
    tapNamed("syllable2");
    // The whole list is compared, so the tap must add the syllable alone, without the touch sound.
    ASSERT_EQ(played(), std::vector<std::string>{sound(2, 1)});
    h.advance(2.0);
    EXPECT_NEAR(startOf(sound(1, 1)) - tapped, 0.5, kSlack);
    // Once from the tap and once from the chain, which reaches this syllable 1.5 s after the tap.
    EXPECT_EQ(timesPlayed(sound(2, 1)), 2);
}

TEST_P(ListTest, CardTapLockOutlivesAChainCutByAnArrow) {
    settle();
    tapCard();
    EXPECT_TRUE(list().isBusy());
    h.advance(0.5);
    tap("belajar/b_right.png");
    // 2.5 s after the card tap the lock must be over. The arrow cut the chain the tap had started,
    // so a release that hung on that chain's last step would never come.
    h.advance(2.0);
    EXPECT_FALSE(list().isBusy());

    h.clearEvents();
    const double tapped = h.time();
    tapCard();
    h.advance(0.5);
    EXPECT_EQ(timesPlayed("sound/touch.mp3"), 1);
    // The arrow moved the card on to letter 2, and a card tap waits 0.3 s before its chain.
    EXPECT_NEAR(startOf(sound(0, 2)) - tapped, 0.3, kSlack);

    h.advance(2.0);
    tap("belajar/b_otomatis1.png");
    EXPECT_TRUE(list().isAutomatic());
}

TEST_P(ListTest, AStartedReturnToTheMenuSurvivesAnArrowTap) {
    settle();
    tap("stage/b_back.png");
    h.advance(0.1);
    tap("belajar/b_right.png");
    // The arrow cuts the syllable chain, but the scene change already under way has to go through,
    // and just once.
    h.advance(1.0);
    const auto changes = scenes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].str("name"), "Belajar");
    EXPECT_EQ(changes[0].str("transition"), "fade");
}

TEST_P(ListTest, AutomaticModeReplaysTheCardThenMovesOnEveryFourSecondsUntilOff) {
    settle();
    const double pressed = h.time();
    tap("belajar/b_otomatis1.png");
    // The card moves on at 4 s and its chain waits 1 s more, hence 5.0 s for letter 2. Stopping at
    // 5.2 s leaves two of its syllables pending, and the silence checked below covers them too.
    h.advance(5.2);
    EXPECT_NEAR(startOf(sound(0, 1)) - pressed, 1.0, kSlack);
    EXPECT_NEAR(startOf(sound(0, 2)) - pressed, 5.0, kSlack);
    tap("belajar/b_otomatis2.png");
    EXPECT_FALSE(list().isAutomatic());
    h.clearEvents();
    h.advance(6.0);
    EXPECT_TRUE(played().empty());
    EXPECT_EQ(list().currentIndex(), 1);
}

// Each starter of the chain waits its own time before the first syllable;
// the sound button starts at once, with the tap sound under the fathah form.
TEST_P(ListTest, EachStarterWaitsItsOwnTimeBeforeTheChain) {
    struct Starter {
        const char* picture;
        int letter;  // shown after the tap
        double wait;
    };
    // The order matters because the rows share one scene: left goes from letter 1 to 28, right
    // wraps back to 1, and the sound button stays there.
    const Starter starters[] = {
        {"belajar/b_left.png", 28, 1.0},
        {"belajar/b_right.png", 1, 0.3},
        {"gameplay/b_sound.png", 1, 0.0},
    };
    for (const Starter& s : starters) {
        // Ends the previous row's chain and empties the trace, so startOf() finds this row's first
        // start.
        settle();
        const double tapped = h.time();
        tap(s.picture);
        h.advance(3.1);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(startOf(sound(k, s.letter)) - tapped, s.wait + k, kSlack)
                << s.picture << " syllable " << k;
        EXPECT_EQ(timesPlayed(sound(0, s.letter)), 1) << s.picture;
        EXPECT_NEAR(startOf("sound/touch.mp3") - tapped, 0.0, kSlack) << s.picture;
    }
}

TEST_P(ListTest, ASecondCardTapAndTheAutomaticButtonWaitForTheCardChain) {
    settle();
    tapCard();
    h.advance(0.5);
    tapCard();
    tap("belajar/b_otomatis1.png");
    EXPECT_FALSE(list().isAutomatic());
    h.advance(2.0);
    // One touch sound for three taps: neither the second card tap nor the refused automatic button
    // makes any.
    EXPECT_EQ(timesPlayed("sound/touch.mp3"), 1);
    EXPECT_EQ(timesPlayed(sound(0, 1)), 1);
    EXPECT_EQ(timesPlayed(sound(2, 1)), 1);

    tap("belajar/b_otomatis1.png");
    EXPECT_TRUE(list().isAutomatic());
}

// Switching automatic mode on replays the current card alone: a chain still
// running is cut off, so the syllables never sound out of order.
TEST_P(ListTest, AutomaticModeOnCutsARunningChainOffBeforeReplayingTheCard) {
    h.advance(1.5);  // alif's fathah form has sounded, two to go
    const double pressed = h.time();
    tap("belajar/b_otomatis1.png");
    h.advance(3.2);
    // The old chain would have sounded these 0.5 and 1.5 s after the press, giving a count of 2
    // and an earlier first start. The fathah form is not counted, as it rightly sounds twice:
    // before the press and in the replay.
    EXPECT_EQ(timesPlayed(sound(1, 1)), 1);
    EXPECT_EQ(timesPlayed(sound(2, 1)), 1);
    EXPECT_NEAR(startOf(sound(1, 1)) - pressed, 2.0, kSlack);
    EXPECT_NEAR(startOf(sound(2, 1)) - pressed, 3.0, kSlack);
}

INSTANTIATE_TEST_SUITE_P(BothTwins, ListTest, ::testing::ValuesIn(kLists),
                         [](const auto& p) { return std::string(p.param.scene); });

}  // namespace
