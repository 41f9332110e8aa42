// The letter cards, list mode: stepping wraps around the alphabet, a fast
// series of arrow taps never leaves the letter off its place and each tap
// cuts the previous sound off; automatic mode and its 1 s lock.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/learn/learn_fixture.h"
#include "learn/Belajar1.h"
#include "shell/Learner.h"

namespace {

using learn_test::kSlack;

// Plays the card screen in the headless engine and judges it by the index the layer reports, the
// pictures and texts on screen, and the recorded sounds with their times. SetUp opens the scene at
// its first card and empties the trace, so each test steps from index 0 and reads back its own
// taps. The index counts from 0 while picture and sound files count from 1: index 27 belongs to
// 28.png and 28.mp3. Simulated time moves only when a test advances it, which makes the timing
// checks repeatable.
class Belajar1Test : public learn_test::LearnTest {
protected:
    void SetUp() override {
        LearnTest::SetUp();
        open(Belajar1::createScene());
        h.advance(1.5);  // the greeting hop is over
        // Without this the sounds of the opening would stand in the trace and break the exact list
        // that the wrap test compares.
        h.clearEvents();
    }
    engine::Node& frame() { return node("belajar/box1.png"); }
    // Worked out from the frame's own size, so the expected place follows the box picture if that
    // changes.
    engine::Vec2 rest() {
        const engine::Size fs = frame().getContentSize();
        return {fs.width / 2, fs.height / 2 + 40};
    }
};

TEST_F(Belajar1Test, ArrowsWrapAroundAtBothEnds) {
    tap("belajar/b_left.png");
    EXPECT_EQ(layer<Belajar1>().currentIndex(), 27);
    EXPECT_NE(h.findText("ya"), nullptr);
    EXPECT_NE(h.findImage("gameplay/hijaiyah/28.png"), nullptr);
    // The whole list is compared, so a missing, extra or swapped sound fails too.
    EXPECT_EQ(played(), (std::vector<std::string>{"sound/touch.mp3", "sound/hijaiyah/28.mp3"}));

    h.advance(1.0);
    tap("belajar/b_right.png");
    EXPECT_EQ(layer<Belajar1>().currentIndex(), 0);
    EXPECT_NE(h.findText("alif"), nullptr);
    EXPECT_NE(h.findImage("gameplay/hijaiyah/1.png"), nullptr);
}

// The card names come from the asset sources' letter table; stepping through all
// 28 shows each letter's own name with its own picture.
TEST_F(Belajar1Test, EveryCardShowsItsLettersName) {
    // Indexed from 0: n = 5 expects names[4], "jim", with 5.png. "ha" stands at both 6 and 27, and
    // only the picture tells those two cards apart.
    const char* names[28] = {"alif", "ba",  "ta",  "tsa", "jim",   "ha", "kha", "dal", "dzal", "ra",
                             "zai",  "sin", "syin", "shad", "dhad", "tha", "zha", "ain", "ghain", "fa",
                             "qaf",  "kaf", "lam", "mim",  "nun",  "wawu", "ha", "ya"};
    for (int n = 1; n <= 28; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(layer<Belajar1>().currentIndex(), n - 1);
        EXPECT_NE(h.findText(names[n - 1]), nullptr);
        EXPECT_NE(h.findImage("gameplay/hijaiyah/" + std::to_string(n) + ".png"), nullptr);
        tap("belajar/b_right.png");
        h.advance(1.0);
    }
}

TEST_F(Belajar1Test, EveryCardHeardIsRecordedAsAViewOfItsLetter) {
    // The rows are read relative to this count, so views recorded before the first tap do not
    // matter.
    const size_t before = Learner::store().answers(Learner::current().id).size();
    tap("belajar/b_left.png");
    h.advance(1.0);
    tap("belajar/b_left.png");
    const auto rows = Learner::store().answers(Learner::current().id);
    ASSERT_EQ(rows.size(), before + 2);
    EXPECT_EQ(rows[before].activity, "Belajar1");
    // Two steps left from index 0 reach 27 and then 26; items are stored as text counted from 1,
    // hence "28" and "27".
    EXPECT_EQ(rows[before].item, "28");
    EXPECT_EQ(rows[before + 1].item, "27");
    // A view is no question, so its row carries no options and an empty choice.
    EXPECT_EQ(rows[before + 1].options, 0);
    EXPECT_EQ(rows[before + 1].choice, "");
}

TEST_F(Belajar1Test, FastArrowTapsEndWithTheLetterAtRestAndCutEachSoundOff) {
    const engine::Vec2 home = rest();
    for (int i = 0; i < 6; ++i) {
        // Left falls on i = 2 and i = 5, so the index runs 1, 2, 1, 2, 3, 2 and the card at the
        // end is 3.png.
        tap(i % 3 == 2 ? "belajar/b_left.png" : "belajar/b_right.png");
        h.advance(0.1);
    }
    EXPECT_EQ(layer<Belajar1>().currentIndex(), 2);  // four forward, two back
    h.advance(1.0);
    engine::Node* letter = h.findImage("gameplay/hijaiyah/3.png");
    ASSERT_NE(letter, nullptr);
    EXPECT_FLOAT_EQ(letter->getPositionX(), home.x);
    EXPECT_FLOAT_EQ(letter->getPositionY(), home.y);

    // Every letter sound is stopped before the next one starts.
    std::set<int> sounding;
    int letters = 0;
    // Replays the trace in order, keeping the ids of letter sounds still running. Touch sounds are
    // skipped by their path, and erasing an id that was never inserted changes nothing.
    for (const auto& e : h.events()) {
        if (e.ev == "audio-stop") sounding.erase(static_cast<int>(e.num("id")));
        if (e.ev != "audio-play" || e.str("path").rfind("sound/hijaiyah/", 0) != 0) continue;
        EXPECT_TRUE(sounding.empty()) << "still sounding when " << e.str("path") << " starts";
        sounding.insert(static_cast<int>(e.num("id")));
        ++letters;
    }
    // Shows that the loop really met one letter sound for each of the six taps.
    EXPECT_EQ(letters, 6);
}

TEST_F(Belajar1Test, AutomaticModeLocksForASecondAdvancesEveryTwoAndStopsWhenOff) {
    const double pressed = h.time();
    tap("belajar/b_otomatis1.png");
    h.advance(0.5);
    tap("belajar/b_otomatis2.png");  // within the lock: ignored
    EXPECT_TRUE(layer<Belajar1>().isAutomatic());
    EXPECT_EQ(timesPlayed("sound/touch.mp3"), 1);
    EXPECT_EQ(h.findImage("belajar/b_right.png"), nullptr);  // arrows hidden
    EXPECT_EQ(h.findImage("belajar/button.png"), nullptr);

    // 0.5 + 1.45 puts the clock 1.95 s after the press, just short of the first step; the next 0.1
    // s carries it past 2.0.
    h.advance(1.45);
    EXPECT_EQ(timesPlayed("sound/hijaiyah/2.mp3"), 0);
    h.advance(0.1);
    EXPECT_NEAR(startOf("sound/hijaiyah/2.mp3") - pressed, 2.0, kSlack);
    h.advance(2.0);
    EXPECT_NEAR(startOf("sound/hijaiyah/3.mp3") - pressed, 4.0, kSlack);

    tap("belajar/b_otomatis2.png");
    EXPECT_FALSE(layer<Belajar1>().isAutomatic());
    // Cleared after the tap that switches the mode off, so that tap's own sound does not count; 5
    // s would have room for two more steps.
    h.clearEvents();
    h.advance(5.0);
    EXPECT_TRUE(played().empty());
    EXPECT_EQ(layer<Belajar1>().currentIndex(), 2);
    EXPECT_NE(h.findText("ta"), nullptr);
    EXPECT_NE(h.findImage("belajar/b_right.png"), nullptr);
}

}  // namespace
