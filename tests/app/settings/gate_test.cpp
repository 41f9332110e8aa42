// The parental gate: only a streak of exactly c taps on digit d opens it, a
// new instruction every visit, the back button and key, and one way out.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/games/game_test_support.h"
#include "settings/Verifikasi.h"

namespace {

using gametest::GameTest;

// Plays the gate scene through the harness, tapping digits by node name and reading the streak,
// the drawn digit and the drawn count from the scene. The draw depends on the harness seed, so
// openWith() rebuilds the harness until a seed gives the wanted pair. The tests then move time
// forward and compare the recorded scene changes. The gate pointer belongs to the current
// harness's scene and has to be fetched again after each rebuild.
class GateTest : public GameTest {
protected:
    // Opens the gate in a fresh run whose seed draws digit d and count c.
    void openWith(int d, int c) {
        // Seeds are tried in a fixed order from 1 to 499, so the same pair is found at the same
        // seed on each run.
        for (uint64_t seed = 1; seed < 500; ++seed) {
            // The old harness is destroyed before the next is built; assigning over it would let
            // both exist for a moment.
            h.reset();
            MyAudioManager::resetForTesting();
            test::HarnessConfig config;
            config.seed = seed;
            h = std::make_unique<test::Harness>(config);
            h->run(Verifikasi::createScene());
            gate = root<Verifikasi>();
            if (gate && gate->targetDigit() == d && gate->requiredCount() == c) {
                h->advance(2.0);  // everything has grown
                h->clearEvents();
                return;
            }
        }
        // FAIL leaves this helper but not the calling test, which goes on, already marked as
        // failed.
        FAIL() << "no seed draws " << d << " and " << c;
    }
    void tapDigit(int digit) { ASSERT_TRUE(h->tapName("angka" + std::to_string(digit))) << digit; }

    Verifikasi* gate = nullptr;
};

TEST_F(GateTest, OnlyAStreakReachingTheCountExactlyOpensTheGate) {
    struct Case {
        std::vector<int> taps;
        int opensAtTap;  // 0 = never
    };
    // With digit 2 and count 4, a wrong digit starts the streak again. In the second case 2, 2
    // gives 2, the 1 clears it, and four more taps reach 4 at tap 7. The third case gets to 3
    // twice and never to 4.
    const Case cases[] = {
        {{2, 2, 2, 2}, 4},
        {{2, 2, 1, 2, 2, 2, 2}, 7},
        {{2, 2, 2, 3, 2, 2, 2}, 0},
        {{1, 3, 2, 2, 2}, 0},
        {{2, 2, 2, 2, 2, 2}, 4},  // the taps after the fourth open nothing more
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.taps));
        openWith(2, 4);
        int openedAt = 0;
        for (size_t i = 0; i < c.taps.size(); ++i) {
            tapDigit(c.taps[i]);
            h->frames(1);
            // Keeps the first tap that reached the count. It is numbered from 1, so that 0 is free
            // to mean never.
            if (!openedAt && gate->streak() == 4) openedAt = static_cast<int>(i) + 1;
        }
        EXPECT_EQ(openedAt, c.opensAtTap);
        EXPECT_EQ(plays("sound/touch.mp3"), static_cast<int>(c.taps.size()));
        // Brackets the delay: no scene change 1.7 s after the last tap's frame, and the settings
        // there by 1.9 s.
        h->advance(1.7);
        EXPECT_TRUE(scenes().empty());
        h->advance(0.2);
        EXPECT_EQ(scenes(), c.opensAtTap ? std::vector<std::string>{"Setting/none/0.0"} : std::vector<std::string>{});
    }
}

TEST_F(GateTest, EveryVisitDrawsADigitFromOneToThreeAndACountFromThreeToFiveAndShowsThem) {
    std::set<int> digits, counts;
    std::set<std::pair<int, int>> pairs;
    h->run(Verifikasi::createScene());
    for (int visit = 0; visit < 40; ++visit) {
        if (visit) {
            // Replaced within the same run, so each visit goes on drawing from one random sequence
            // instead of starting it again.
            h->director().replaceScene(Verifikasi::createScene());
            h->frames(1);
        }
        auto* g = root<Verifikasi>();
        ASSERT_NE(g, nullptr);
        const int d = g->targetDigit(), c = g->requiredCount();
        ASSERT_GE(d, 1);
        ASSERT_LE(d, 3);
        ASSERT_GE(c, 3);
        ASSERT_LE(c, 5);
        EXPECT_NE(h->findImage("menu/verifikasi/" + std::to_string(d) + ".png"), nullptr);
        EXPECT_NE(h->findImage("menu/verifikasi/n" + std::to_string(c) + ".png"), nullptr);
        digits.insert(d);
        counts.insert(c);
        pairs.insert({d, c});
    }
    EXPECT_EQ(digits.size(), 3u);
    EXPECT_EQ(counts.size(), 3u);
    // Three digits and three counts make nine pairs. Seven or more in forty visits shows the two
    // are drawn apart: a count tied to the digit would give just three.
    EXPECT_GE(pairs.size(), 7u);
}

TEST_F(GateTest, ATapOnADigitStillGrowingCounts) {
    h->run(Verifikasi::createScene());
    gate = root<Verifikasi>();
    const int d = gate->targetDigit();
    // Digit 1 grows from 0.6 s, 2 from 0.7 s, 3 from 0.8 s, each for 1.0 s.
    h->advance(0.85);
    auto* button = h->findName("angka" + std::to_string(d));
    ASSERT_NE(button, nullptr);
    // At 0.85 s digit 1 has grown for 0.25 s and digit 3 for 0.05 s, so both bounds hold whichever
    // digit was drawn.
    ASSERT_GT(button->getScale(), 0.f);
    ASSERT_LT(button->getScale(), 0.8f);
    tapDigit(d);
    EXPECT_EQ(gate->streak(), 1);
}

TEST_F(GateTest, BackButtonPressesItselfTheBackKeyDoesNotBothFadeToTheMainMenu) {
    for (const bool key : {false, true}) {
        SCOPED_TRACE(key ? "back key" : "back button");
        restart();
        h->run(Verifikasi::createScene());
        h->advance(1.2);
        h->clearEvents();
        auto* back = h->findName("b_back");
        ASSERT_NE(back, nullptr);
        if (key)
            h->key(engine::KeyCode::Back);
        else
            ASSERT_TRUE(h->tapNode(back));
        // The leaving scene stands still under the fade, so the press is there as an action only.
        EXPECT_EQ(back->getNumberOfRunningActions(), key ? 0u : 1u);
        h->advance(0.05);
        EXPECT_EQ(_Helper::KLIKBUTTON, key ? 0 : 1);
        EXPECT_EQ(plays("sound/touch.mp3"), 1);
        EXPECT_EQ(scenes(), std::vector<std::string>{"MainMenu/fade/1.0"});
    }
}

TEST_F(GateTest, BackDuringTheOpeningLeavesForTheMainMenuAndTheSettingsNeverFollow) {
    // The delays all fall before the settings would open; 1.75 s is the closest to that moment.
    for (const double backAfter : {0.0, 1.0, 1.75}) {
        SCOPED_TRACE(backAfter);
        openWith(3, 3);
        for (int i = 0; i < 3; ++i) tapDigit(3);
        h->advance(backAfter);
        h->key(engine::KeyCode::Back);
        // Long enough for a settings change that was still pending to show up in the record.
        h->advance(3.0);
        EXPECT_EQ(scenes(), std::vector<std::string>{"MainMenu/fade/1.0"});
        EXPECT_EQ(h->rootClass(), "MainMenu");
    }
}

TEST_F(GateTest, TheLastRightTapAfterBackOpensNothing) {
    openWith(1, 3);
    tapDigit(1);
    tapDigit(1);
    ASSERT_TRUE(h->tapName("b_back"));
    h->frames(1);
    // The result is not asserted, because it does not matter whether the tap lands, just that it
    // opens nothing.
    h->tapName("angka1");  // the gate is on its way out
    h->advance(3.0);
    EXPECT_EQ(scenes(), std::vector<std::string>{"MainMenu/fade/1.0"});
    EXPECT_EQ(h->rootClass(), "MainMenu");
}

}  // namespace
