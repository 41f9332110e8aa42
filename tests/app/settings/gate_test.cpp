// The parental gate: an instruction in words only, look-alike buttons whose
// digits change places, a quiet moment after the last right tap, waits that
// grow after failed tries, and children who cannot read kept out while a
// reader gets through in one try.
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/games/game_test_support.h"
#include "app/settings/gate_reader.h"
#include "settings/Verifikasi.h"

namespace {

using gametest::GameTest;
using gatetest::readInstruction;

// Takes the parental gate through its states by tapping named nodes and stepping simulated time:
// Counting takes the taps, Settling is the quiet moment, Opening is the exit to the settings, and
// Waiting is the pause after a failed try. GateTest reaches a wanted instruction by searching
// seeds; ChildrenAtTheGate adds seeded random visitors and counts how many get through. Failed
// tries are kept outside the scene, so they outlive a replaced gate until openWith clears them.
// `gate` points into the running scene and has to be fetched again after every replacement.
class GateTest : public GameTest {
protected:
    // Opens the gate in a fresh run whose seed draws digit d and count c.
    void openWith(int d, int c) {
        // The gate draws its own digit and count, so the helper tries seed after seed, each in a
        // new engine, and stops at the first that gives the wanted pair.
        for (uint64_t seed = 1; seed < 500; ++seed) {
            // The old engine goes before the audio manager is reset and the next engine is built;
            // `gate` is stale from here until it is fetched again.
            h.reset();
            MyAudioManager::resetForTesting();
            // A failed try from an earlier case would otherwise carry its wait into the new gate.
            Verifikasi::forgetTries();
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
        FAIL() << "no seed draws " << d << " and " << c;
    }
    // Finds the button by the digit in its name, not by its place, so it still hits after the
    // digits have moved.
    void tapDigit(int digit) { ASSERT_TRUE(h->tapName("angka" + std::to_string(digit))) << digit; }

    std::string shown(const std::string& name) const { return gatetest::shownText(*h, name); }

    Verifikasi* gate = nullptr;
};

TEST_F(GateTest, TheRightTapsThenAQuietMomentOpenTheGateAnythingElseIsAFailedTry) {
    struct Case {
        std::vector<int> taps;
        bool opens;
    };
    // All cases run against digit 2, four times. Three taps are an unfinished try, not a failed
    // one: the gate goes on counting and never opens.
    const Case cases[] = {
        {{2, 2, 2, 2}, true},
        {{2, 2, 1, 2, 2, 2, 2}, false},  // the slip fails the try; the gate waits and ignores the rest
        {{1, 3, 2, 2, 2}, false},
        {{2, 2, 2, 2, 2}, false},  // one too many
        {{2, 2, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.taps));
        openWith(2, 4);
        int heard = 0;
        for (int digit : c.taps) {
            // Read before the tap, because the wrong tap itself still sounds and only those after
            // it are silent. In the second case two right taps and the slip are heard, so the
            // count is 3.
            const bool active = gate->state() != Verifikasi::State::Waiting;
            tapDigit(digit);
            heard += active ? 1 : 0;
            h->advance(0.3);
        }
        EXPECT_EQ(plays("sound/touch.mp3"), heard);
        // The size check sets apart the three-tap case, which does not open but has not failed
        // either.
        EXPECT_EQ(gate->state() == Verifikasi::State::Waiting, !c.opens && c.taps.size() > 3);
        // The last right tap, the quiet moment, then the 1.8 s of the gate's exit.
        h->advance(Verifikasi::kSettle + 1.7 - 0.3);
        // The 0.3 s spent after the last tap was subtracted, so the clock stands 0.1 s before the
        // scene change; the next 0.2 s take it 0.1 s beyond.
        EXPECT_TRUE(scenes().empty());
        h->advance(0.2);
        EXPECT_EQ(scenes(), c.opens ? std::vector<std::string>{"Setting/none/0.0"} : std::vector<std::string>{});
    }
}

// The count is already right here, yet a tap outside the buttons still spoils it, so tapping all
// over the screen cannot keep a lucky streak.
TEST_F(GateTest, ATapAnywhereWhileTheGateWaitsToOpenFailsTheTry) {
    openWith(3, 3);
    for (int i = 0; i < 3; ++i) tapDigit(3);
    ASSERT_EQ(gate->state(), Verifikasi::State::Settling);
    h->advance(Verifikasi::kSettle * 0.5);
    h->tap({640.f, 60.f});  // the background, below everything
    EXPECT_EQ(gate->state(), Verifikasi::State::Waiting);
    h->advance(3.0);
    EXPECT_TRUE(scenes().empty());
}

TEST_F(GateTest, BackWhileTheGateWaitsToOpenCountsNoFailedTry) {
    openWith(3, 3);
    for (int i = 0; i < 3; ++i) tapDigit(3);
    ASSERT_TRUE(h->tapName("b_back"));
    h->advance(1.2);
    h->director().replaceScene(Verifikasi::createScene());
    h->advance(2.0);
    gate = root<Verifikasi>();
    EXPECT_EQ(gate->state(), Verifikasi::State::Counting);
}

TEST_F(GateTest, EveryVisitSaysItsDigitAndCountInWordsAndShowsNoOtherPictureOfThem) {
    std::set<std::pair<int, int>> pairs;
    std::set<std::vector<int>> arrangements;
    h->run(Verifikasi::createScene());
    for (int visit = 0; visit < 40; ++visit) {
        // The first round looks at the scene already running; the other 39 replace it and so get a
        // new draw.
        if (visit) {
            h->director().replaceScene(Verifikasi::createScene());
            h->frames(1);
        }
        auto* g = root<Verifikasi>();
        ASSERT_NE(g, nullptr);
        const auto [d, c] = readInstruction(shown("instruction"));
        EXPECT_EQ(d, g->targetDigit());
        EXPECT_EQ(c, g->requiredCount());
        ASSERT_GE(d, 1);
        ASSERT_LE(d, 3);
        ASSERT_GE(c, 3);
        ASSERT_LE(c, 5);
        pairs.insert({d, c});
        arrangements.insert({g->digitAt(0), g->digitAt(1), g->digitAt(2)});
        // The only pictures of digits are the three buttons, one each.
        for (int digit = 1; digit <= 3; ++digit) {
            const std::string pic = "menu/verifikasi/angka" + std::to_string(digit) + ".png";
            EXPECT_NE(h->findImage(pic), nullptr);
            // Index 1 asks for a second node with the same picture. Finding none means the
            // instruction holds no digit picture that a child could match to a button.
            EXPECT_EQ(h->findImage(pic, 1), nullptr);
        }
    }
    // Three digits and three counts give nine pairs, and three buttons stand in six orders; the
    // limits leave a little room for the luck of 40 draws.
    EXPECT_GE(pairs.size(), 7u);
    EXPECT_GE(arrangements.size(), 5u);
}

TEST_F(GateTest, TheDigitsChangePlacesAfterEveryRightTap) {
    // With a count of 5, four right taps leave the try unfinished, so the gate is still counting
    // when the streak is read.
    openWith(1, 5);
    std::set<std::vector<int>> seen;
    const std::vector<int> first{gate->digitAt(0), gate->digitAt(1), gate->digitAt(2)};
    for (int i = 0; i < 4; ++i) {
        tapDigit(1);
        seen.insert({gate->digitAt(0), gate->digitAt(1), gate->digitAt(2)});
    }
    seen.insert(first);
    // The starting order and the four after each tap must hold at least two different ones; a
    // single tap may leave the order as it was.
    EXPECT_GE(seen.size(), 2u);
    EXPECT_EQ(gate->streak(), 4);
}

TEST_F(GateTest, FailedTriesWaitLongerEachTimeUpToAMinuteAndTheWaitOutlivesTheVisit) {
    openWith(2, 3);
    // The wait doubles from 3 s and stops at 60, since 48 doubled would be 96; the second 60 shows
    // that it stays there.
    for (int wait : {3, 6, 12, 24, 48, 60, 60}) {
        SCOPED_TRACE(wait);
        // Worked out anew in each round, because the gate may ask for another digit after a wait.
        const int wrong = gate->targetDigit() == 1 ? 2 : 1;
        tapDigit(wrong);
        ASSERT_EQ(gate->state(), Verifikasi::State::Waiting);
        EXPECT_EQ(gate->secondsLeft(), wait);
        EXPECT_EQ(shown("hint"), "Coba lagi dalam " + std::to_string(wait) + " detik");
        // The buttons take no taps while it waits.
        h->clearEvents();
        tapDigit(gate->targetDigit());
        EXPECT_EQ(plays("sound/touch.mp3"), 0);
        h->advance(wait - 0.5);
        EXPECT_EQ(gate->state(), Verifikasi::State::Waiting);
        // Half a second is left and the display rounds up, so it shows 1 and not 0.
        EXPECT_EQ(gate->secondsLeft(), 1);
        h->advance(0.6);
        ASSERT_EQ(gate->state(), Verifikasi::State::Counting);
        // The words on screen have to agree with the digit and count the gate now checks against.
        EXPECT_EQ(readInstruction(shown("instruction")),
                  std::make_pair(gate->targetDigit(), gate->requiredCount()));
    }
    // Leaving and coming back does not cut the wait short.
    tapDigit(gate->targetDigit() == 1 ? 2 : 1);
    h->advance(20.0);
    h->key(engine::KeyCode::Back);
    // The wait runs on while no gate is on screen: without these 1.5 s the next gate would show
    // 40.
    h->advance(1.5);
    h->director().replaceScene(Verifikasi::createScene());
    h->frames(1);
    gate = root<Verifikasi>();
    ASSERT_EQ(gate->state(), Verifikasi::State::Waiting);
    EXPECT_EQ(gate->secondsLeft(), 39);  // 60 - 20 - 1.5, rounded up
    // Long after the last failed try, the first wait is short again.
    h->advance(Verifikasi::kForgetAfter);
    h->director().replaceScene(Verifikasi::createScene());
    h->advance(2.0);
    gate = root<Verifikasi>();
    ASSERT_EQ(gate->state(), Verifikasi::State::Counting);
    tapDigit(gate->targetDigit() == 1 ? 2 : 1);
    // The try before this one cost 60 s; a wait of 3 shows that the count of failures began again.
    EXPECT_EQ(gate->secondsLeft(), 3);
}

TEST_F(GateTest, APassForgetsTheFailedTries) {
    openWith(3, 3);
    tapDigit(1);
    // The first wait is 3 s, so this ends just after it.
    h->advance(3.1);
    ASSERT_EQ(gate->state(), Verifikasi::State::Counting);
    // Read again from the screen, as the instruction may have changed after the failed try.
    const auto [d, c] = readInstruction(shown("instruction"));
    for (int i = 0; i < c; ++i) tapDigit(d);
    h->advance(Verifikasi::kSettle + 0.1);
    ASSERT_EQ(gate->state(), Verifikasi::State::Opening);
    h->director().replaceScene(Verifikasi::createScene());
    h->advance(2.0);
    gate = root<Verifikasi>();
    tapDigit(gate->targetDigit() == 1 ? 2 : 1);
    // Had the pass not cleared the earlier failure, this second one would cost 6 s.
    EXPECT_EQ(gate->secondsLeft(), 3);
}

// Children who cannot read, each visit after visit in one run (so the waits
// they earn stay with them), against a reader.
enum class Child { RandomTaps, Hammering, MatchingLooks, RepeatingLastButton, TapsAnywhere };

// Adds visitors who do not read. What a child carries from one visit to the next, the last tap and
// the random sequence, is handed in by the test, while the waits stay with the gate.
class ChildrenAtTheGate : public GateTest {
protected:
    std::vector<engine::Node*> digitButtons() const {
        std::vector<engine::Node*> out;
        for (auto* n : h->nodesOnScreen())
            if (n->getName().rfind("angka", 0) == 0) out.push_back(n);
        return out;
    }
    // Uses the box in world coordinates, so the point can be tapped whatever the node's parent or
    // scale.
    static engine::Vec2 centre(const engine::Node* n) {
        const engine::Rect r = n->getWorldBoundingBox();
        return {r.origin.x + r.size.width * 0.5f, r.origin.y + r.size.height * 0.5f};
    }
    // The button whose picture is also part of the instruction, else null.
    engine::Node* lookAlikeOfInstruction() const {
        std::vector<std::string> shownInPanel;
        // A std::function and not a plain lambda, because it calls itself to walk down the panel's
        // children at every depth.
        std::function<void(engine::Node*)> collect = [&](engine::Node* n) {
            if (!n->picturePath().empty()) shownInPanel.push_back(n->picturePath());
            for (const auto& c : n->getChildren()) collect(c.get());
        };
        // Without the panel the list stays empty and the search ends in null.
        if (auto* panel = h->findImage("menu/verifikasi/text.png")) collect(panel);
        for (auto* b : digitButtons())
            for (const std::string& p : shownInPanel)
                if (p == b->picturePath()) return b;
        return nullptr;
    }

    // Adds up over the visits of one child and serves only the printed summary.
    int taps = 0;
    // One visit of up to `seconds`: true when the gate opened.
    bool visit(Child child, std::mt19937& rng, double seconds, engine::Vec2& lastTap) {
        // Only the scene is replaced, not the engine, so a wait earned in the last visit still
        // holds in this one.
        h->director().replaceScene(Verifikasi::createScene());
        h->advance(1.6);
        auto* g = root<Verifikasi>();
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // A hammering child taps every 0.12 to 0.35 s. The others mostly pause 0.25 to 1 s, but in
        // 15 of 100 cases 1 to 4 s; those long pauses give a lucky streak its chance to outlast
        // the quiet moment.
        auto gap = [&] {
            if (child == Child::Hammering) return 0.12 + 0.23 * unit(rng);
            return unit(rng) < 0.85 ? 0.25 + 0.75 * unit(rng) : 1.0 + 3.0 * unit(rng);
        };
        const auto buttons = digitButtons();
        if (buttons.size() != 3) return false;
        // The place a sticking child keeps to for the visit.
        engine::Vec2 kept = centre(buttons[std::uniform_int_distribution<size_t>(0, 2)(rng)]);
        // Keeps the randomly chosen button when no picture in the instruction matches one.
        if (child == Child::MatchingLooks)
            if (auto* match = lookAlikeOfInstruction()) kept = centre(match);
        // An x below zero means that no tap has been made yet, so the first visit keeps its random
        // place.
        if (child == Child::RepeatingLastButton && lastTap.x > 0.f) kept = lastTap;
        const engine::Size vs = h->director().getVisibleSize();
        for (double t = 0.0; t < seconds;) {
            const double g1 = gap();
            h->advance(g1);
            t += g1;
            if (g->state() == Verifikasi::State::Opening) return true;
            engine::Vec2 p = kept;
            if (child == Child::RandomTaps) {
                // Chosen anew for each tap, unlike the kept place, which stays the same while the
                // digits move beneath it.
                p = centre(digitButtons()[std::uniform_int_distribution<size_t>(0, 2)(rng)]);
            } else if (child == Child::TapsAnywhere) {
                // Anywhere but the back button's corner.
                do {
                    // y grows upwards, so the excluded corner is the top left. A tap on the back
                    // button there would leave the gate and spoil the visit.
                    p = {static_cast<float>(unit(rng) * vs.width), static_cast<float>(unit(rng) * vs.height)};
                } while (p.x < 180.f && p.y > vs.height - 180.f);
            }
            h->tap(p);
            lastTap = p;
            ++taps;
        }
        // The last tap may have completed the count just as the time ran out, so the quiet moment
        // is still granted before the result is read.
        h->advance(Verifikasi::kSettle + 0.05);
        return g->state() == Verifikasi::State::Opening;
    }
};

TEST_F(ChildrenAtTheGate, NoChildWhoCannotReadPassesMoreThanOnceInAHundredVisits) {
    constexpr int kVisits = 1000;
    const std::pair<Child, const char*> children[] = {
        {Child::RandomTaps, "random taps"},
        {Child::Hammering, "hammering one button"},
        {Child::MatchingLooks, "matching colour or shape"},
        {Child::RepeatingLastButton, "repeating the last button"},
        {Child::TapsAnywhere, "taps anywhere"},
    };
    for (const auto& [child, what] : children) {
        SCOPED_TRACE(what);
        restart();
        h->run(Verifikasi::createScene());
        // Each kind of child gets its own fixed sequence, seed 1 for the first and 7920 for the
        // second, so a run can be repeated exactly.
        std::mt19937 rng(static_cast<unsigned>(child) * 7919u + 1u);
        engine::Vec2 lastTap{-1.f, -1.f};
        int passed = 0;
        taps = 0;
        // A visit takes about 31.6 s with its opening, so once the wait has grown to 60 s a single
        // failed try uses up nearly two visits.
        for (int v = 0; v < kVisits; ++v) passed += visit(child, rng, 30.0, lastTap) ? 1 : 0;
        std::printf("%s: %d of %d visits passed (%d taps)\n", what, passed, kVisits, taps);
        // 1000 / 100 allows ten passes for each kind of child.
        EXPECT_LE(passed, kVisits / 100);
    }
}

TEST_F(ChildrenAtTheGate, AReaderPassesInOneTryEveryTimeAndAfterAChildWaitsAtMostAMinute) {
    h->run(Verifikasi::createScene());
    std::mt19937 rng(5);
    engine::Vec2 lastTap{-1.f, -1.f};
    for (int v = 0; v < 40; ++v) {
        SCOPED_TRACE(v);
        // True for v = 3, 7 and so on up to 39, so ten of the forty readers come after a child.
        if (v % 4 == 3) visit(Child::RandomTaps, rng, 20.0, lastTap);  // a child was here first
        h->director().replaceScene(Verifikasi::createScene());
        h->advance(1.6);
        gate = root<Verifikasi>();
        if (gate->state() == Verifikasi::State::Waiting) {
            EXPECT_LE(gate->secondsLeft(), Verifikasi::kWaits.back());
            // secondsLeft() is rounded up, so waiting that long and a little more surely reaches
            // the end.
            h->advance(gate->secondsLeft() + 0.1);
        }
        ASSERT_EQ(gate->state(), Verifikasi::State::Counting);
        const auto [d, c] = readInstruction(shown("instruction"));
        ASSERT_GT(d, 0) << shown("instruction");
        for (int i = 0; i < c; ++i) {
            tapDigit(d);
            h->advance(0.4);
        }
        // Drops the scene changes that brought this visit about; the gate's own exit is still to
        // come.
        h->clearEvents();
        // Longer than the quiet moment and the 1.8 s exit together, so the change to the settings
        // lies within it.
        h->advance(Verifikasi::kSettle + 1.9);
        EXPECT_EQ(scenes(), std::vector<std::string>{"Setting/none/0.0"});
    }
}

TEST_F(GateTest, ATapOnADigitStillGrowingCounts) {
    h->run(Verifikasi::createScene());
    gate = root<Verifikasi>();
    const int d = gate->targetDigit();
    // The buttons grow from 0.6, 0.7 and 0.8 s, each for 1.0 s.
    h->advance(0.85);
    // At 0.85 s even the button that started at 0.8 s has grown for 0.05 s, so whichever one
    // carries the drawn digit is visible but far from full size.
    auto* button = h->findName("angka" + std::to_string(d));
    ASSERT_NE(button, nullptr);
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
        // This value tells the two ways apart, 1 after a finger on the button and 0 after the key;
        // the sound and the fade are the same for both.
        EXPECT_EQ(_Helper::KLIKBUTTON, key ? 0 : 1);
        EXPECT_EQ(plays("sound/touch.mp3"), 1);
        EXPECT_EQ(scenes(), std::vector<std::string>{"MainMenu/fade/1.0"});
    }
}

TEST_F(GateTest, BackWhileTheGateOpensLeavesForTheMainMenuAndTheSettingsNeverFollow) {
    // 0.0 falls at the start of the quiet moment; the last two fall in the exit, and 1.75 is only
    // 0.05 s before its end at 1.8 s.
    for (const double backAfter : {0.0, 0.5, 1.0 + Verifikasi::kSettle, 1.75 + Verifikasi::kSettle}) {
        SCOPED_TRACE(backAfter);
        openWith(3, 3);
        for (int i = 0; i < 3; ++i) tapDigit(3);
        h->advance(backAfter);
        h->key(engine::KeyCode::Back);
        // Runs well past the end of the exit and the fade of 1 s, so a change to the settings
        // still pending would show up in the trace.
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
    // The result is left unchecked, since it does not matter whether the tap still finds a button.
    // It would be the third right tap and complete the count.
    h->tapName("angka1");  // the gate is on its way out
    h->advance(3.0);
    // The full list is compared, so a change to the settings before or after the menu would fail.
    EXPECT_EQ(scenes(), std::vector<std::string>{"MainMenu/fade/1.0"});
    EXPECT_EQ(h->rootClass(), "MainMenu");
}

}  // namespace
