// The writing screen played as a child plays it: every letter traced by its
// own strokes, finger down, along and up, sounds its voice and praise, is
// remembered and offered the next; a leave mid-praise silences the rest; a
// child who stops is shown the way; both ways in open it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/learn/learn_fixture.h"
#include "engine/engine.h"
#include "shell/Learner.h"
#include "learn/Belajar.h"
#include "learn/Belajar2.h"
#include "learn/Menulis.h"
#include "shell/_Helper.h"

namespace {

using engine::Vec2;

class MenulisTest : public learn_test::LearnTest {
protected:
    void SetUp() override {
        LearnTest::SetUp();
        sheet = learn::loadTraceSheet("trace/strokes.plist");
        ASSERT_EQ(sheet.letters.size(), 28u);
    }
    Menulis& screen() { return layer<Menulis>(); }
    // Each stroke of the letter on screen, finger down at its start, a frame a point, up at its end.
    void traceLetter() {
        for (const learn::TraceStroke& s : sheet.letters[static_cast<size_t>(screen().currentLetter() - 1)]) {
            h.down(screen().boxToScene(s.front()));
            for (size_t i = 1; i < s.size(); ++i) {
                h.move(screen().boxToScene(s[i]));
                h.frames(1);
            }
            h.up(screen().boxToScene(s.back()));
            h.frames(1);
        }
    }
    bool praised() const {
        for (const auto& p : played())
            if (p.rfind("sound/benar", 0) == 0) return true;
        return false;
    }
    learn::TraceSheet sheet;
};

TEST_F(MenulisTest, EveryLetterTracedByItsStrokesSoundsItsVoiceAndPraiseAndIsRemembered) {
    open(Menulis::createScene());
    h.advance(0.5);
    for (int letter = 1; letter <= 28; ++letter) {
        SCOPED_TRACE("letter " + std::to_string(letter));
        ASSERT_EQ(screen().currentLetter(), letter);
        EXPECT_EQ(Menulis::writtenLetters().count(letter), 0u);
        h.clearEvents();
        traceLetter();
        ASSERT_TRUE(screen().judge()->done());
        // A chime for each stroke but the last, then the letter says itself.
        EXPECT_EQ(timesPlayed("sound/ceting.mp3"), static_cast<int>(sheet.letters[static_cast<size_t>(letter - 1)].size()) - 1);
        EXPECT_EQ(played().back(), "sound/hijaiyah/" + std::to_string(letter) + ".mp3");
        h.advance(1.5);
        EXPECT_TRUE(praised());
        EXPECT_EQ(Menulis::writtenLetters().count(letter), 1u);
        h.advance(1.0);
        EXPECT_EQ(timesPlayed("sound/star.mp3"), 1);
        tap("belajar/b_right.png");
        h.frames(1);
    }
    EXPECT_EQ(screen().currentLetter(), 1);  // past ya, back to alif
}

TEST_F(MenulisTest, AStrokeDrawnBackwardsOrOffTheLetterWritesNothingAndTheHandShowsTheWay) {
    open(Menulis::createScene(10));  // ra: one stroke
    h.clearEvents();
    const learn::TraceStroke& ra = sheet.letters[9][0];
    for (auto it = ra.rbegin(); it != ra.rend(); ++it) {
        if (it == ra.rbegin()) h.down(screen().boxToScene(*it));
        h.move(screen().boxToScene(*it));
        h.frames(1);
    }
    h.up(screen().boxToScene(ra.front()));
    h.drag(screen().boxToScene({20, 20}), screen().boxToScene({460, 40}), 0.5);
    EXPECT_EQ(screen().judge()->currentStroke(), 0u);
    EXPECT_FLOAT_EQ(screen().judge()->filled(), 0.f);
    EXPECT_FALSE(praised());
    EXPECT_EQ(timesPlayed("sound/salah.mp3"), 0);  // no failure sound either

    EXPECT_EQ(h.findImage("trace/hand.png"), nullptr);
    h.advance(4.2);
    EXPECT_NE(h.findImage("trace/hand.png"), nullptr);
    // Progress sends the hand away.
    h.down(screen().boxToScene(ra[0]));
    h.move(screen().boxToScene(ra[1]));
    h.frames(1);
    EXPECT_EQ(h.findImage("trace/hand.png"), nullptr);
}

TEST_F(MenulisTest, EachChildSeesTheStarsOfTheLettersTheyWrote) {
    const int64_t first = Learner::current().id;
    open(Menulis::createScene(2));
    traceLetter();
    h.advance(3.0);
    const int64_t second = Learner::addProfile();
    ASSERT_NE(second, 0);
    ASSERT_TRUE(Learner::choose(second));
    EXPECT_TRUE(Menulis::writtenLetters().empty());
    open(Menulis::createScene(2));
    EXPECT_EQ(h.findImage("trace/star.png"), nullptr);
    ASSERT_TRUE(Learner::choose(first));
    EXPECT_EQ(Menulis::writtenLetters(), (std::set<int>{2}));
    open(Menulis::createScene(2));
    EXPECT_NE(h.findImage("trace/star.png"), nullptr);
}

TEST_F(MenulisTest, BackInTheMiddleOfThePraiseLeavesInSilence) {
    open(Menulis::createScene(1));
    h.advance(0.5);
    traceLetter();
    h.advance(0.4);
    h.clearEvents();
    h.key(engine::KeyCode::Back);
    h.advance(3.0);
    ASSERT_EQ(h.rootClass(), "Belajar");
    for (const auto& p : played()) EXPECT_TRUE(p == "sound/touch.mp3" || p == "sound/judul_pilih_belajar.mp3") << p;
}

TEST_F(MenulisTest, TheLearningMenuAndTheZoomedCardBothOpenIt) {
    open(Belajar::createScene());
    h.advance(2.0);  // the cards and the writing card are in
    tapNamed("menulis");
    h.advance(1.5);
    ASSERT_EQ(h.rootClass(), "Menulis");
    EXPECT_EQ(screen().currentLetter(), 1);

    open(Belajar2::createScene());
    h.advance(0.5);
    tap("gameplay/hijaiyah/5.png");  // jim's card zooms up
    h.advance(0.6);
    tap("trace/b_pencil.png");
    h.advance(1.0);
    ASSERT_EQ(h.rootClass(), "Menulis");
    EXPECT_EQ(screen().currentLetter(), 5);
    tap("stage/b_back.png");
    h.advance(1.0);
    EXPECT_EQ(h.rootClass(), "Belajar2");
}

}  // namespace
