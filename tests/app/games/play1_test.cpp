// Guess the reading: twenty questions from the level's letters, tiles that
// never repeat a letter, one answer per tap, the score and stars handed to
// the result screen, and the way back.
#include <algorithm>
#include <set>
#include <string>

#include "engine/button.h"
#include "game_test_support.h"
#include "games/Play1.h"
#include "games/Result.h"
#include "shell/Learner.h"

namespace {

using gametest::GameTest;

// The helpers below read the game from outside: tiles by node name, the asked letter from the
// recorded sound plays. A test therefore never sees the question itself, just what the scene shows
// and plays.
class Play1Test : public GameTest {
protected:
    // createScene takes no arguments, so the letter range goes in through the two statics, which
    // must be set before the scene is made.
    void open(int low, int high) {
        _Helper::random_min = low;
        _Helper::random_max = high;
        h->run(Play1::createScene());
        h->frames(1);
    }
    // The three tiles, left to right.
    std::vector<engine::Button*> tiles() const {
        // The list is built afresh from the scene's children on each call, in child order. It
        // dereferences the root, so the Play1 scene must be the running one.
        std::vector<engine::Button*> out;
        for (const auto& c : root<Play1>()->getChildren()) {
            if (c->getName().rfind("jawab_", 0) == 0) out.push_back(dynamic_cast<engine::Button*>(c.get()));
        }
        return out;
    }
    // "jawab_" is six characters long, so "jawab_12" gives 12.
    static int letterOf(const engine::Node* tile) { return std::stoi(tile->getName().substr(6)); }
    // Waits (up to `seconds`) until the tiles take taps.
    bool waitForTiles(double seconds = 5.0) {
        // Sixty frames count as a second, so the default 5.0 gives 300 tries. The test comes
        // before the step: tiles that are already enabled cost no time. The root is checked first
        // because tiles() needs it; once the result screen has replaced the game, the answer is
        // false.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (root<Play1>() && tiles().size() == 3 && tiles()[0]->isEnabled()) return true;
            h->frames(1);
        }
        return false;
    }
    // Letter of the question, as the child hears it.
    int heardLetter() const {
        // The prefix is 15 characters and stoi stops at the dot: "sound/hijaiyah/7.mp3" gives 7.
        // No such sound yet gives 0, which lies outside the levels used here.
        const std::string p = lastPlayStartingWith("sound/hijaiyah/");
        return p.empty() ? 0 : std::stoi(p.substr(15));
    }
    // With same set, this finds the tile that carries the letter; without it, the first tile that
    // carries another one. Null means no tile fits.
    engine::Button* tileWith(int letter, bool same) const {
        for (auto* t : tiles())
            if ((letterOf(t) == letter) == same) return t;
        return nullptr;
    }
};

TEST_F(Play1Test, EachAnswerIsRecordedWithTheLetterHeardTheTileTappedAndTheTimeTaken) {
    open(1, 9);
    ASSERT_TRUE(waitForTiles());
    const int first = heardLetter();
    // This pause is the thinking time that the first row must report as its seconds.
    h->advance(1.25);
    ASSERT_TRUE(h->tapNode(tileWith(first, true)));
    h->advance(2.0);
    ASSERT_TRUE(waitForTiles());
    // The letter is read from the last sound played, so this has to come after the wait for the
    // second question.
    const int second = heardLetter();
    engine::Button* wrong = tileWith(second, false);
    ASSERT_TRUE(wrong);
    const int chosen = letterOf(wrong);
    ASSERT_TRUE(h->tapNode(wrong));
    const auto rows = Learner::store().answers(Learner::current().id);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].activity, "Play1");
    EXPECT_EQ(rows[0].item, std::to_string(first));
    EXPECT_EQ(rows[0].choice, std::to_string(first));
    EXPECT_TRUE(rows[0].right);
    EXPECT_NEAR(rows[0].seconds, 1.25, 0.05);
    EXPECT_EQ(rows[1].item, std::to_string(second));
    EXPECT_EQ(rows[1].choice, std::to_string(chosen));
    EXPECT_FALSE(rows[1].right);
    for (const auto& r : rows) EXPECT_EQ(r.options, 3);
    EXPECT_EQ(Learner::current().name, "Anak 1");
}

TEST_F(Play1Test, AGameIsTwentyQuestionsOfTheLevelsLettersWithoutRepeatsAndEndsOnTheResultScreen) {
    // The two cases sit on either side of a star limit: 14 right answers make 140 points and two
    // stars, 15 make 150 and three.
    struct Case {
        int low, high;
        int rightAnswers;
        int stars;
    };
    for (const Case c : {Case{1, 9, 14, 2}, Case{19, 28, 15, 3}}) {
        SCOPED_TRACE("letters " + std::to_string(c.low) + " to " + std::to_string(c.high));
        restart();
        open(c.low, c.high);
        int questions = 0, previous = 0;
        // The loop ends by itself when the game gives way to the result screen and the root is no
        // longer a Play1.
        while (root<Play1>() && waitForTiles()) {
            ++questions;
            ASSERT_LE(questions, 20);
            const int letter = heardLetter();
            // The set drops duplicates and sorts, so a size of 3 proves three different letters,
            // and its two ends are the lowest and highest shown.
            std::set<int> shown;
            for (auto* t : tiles()) shown.insert(letterOf(t));
            EXPECT_EQ(shown.size(), 3u) << "question " << questions;
            EXPECT_GE(*shown.begin(), c.low);
            EXPECT_LE(*shown.rbegin(), c.high);
            EXPECT_EQ(shown.count(letter), 1u) << "the heard letter is on a tile";
            EXPECT_NE(letter, previous) << "question " << questions;
            previous = letter;
            // The right answers come first: with 14, questions 1 to 14 are right and 15 to 20
            // wrong.
            ASSERT_TRUE(h->tapNode(tileWith(letter, questions <= c.rightAnswers)));
            h->advance(2.0);
        }
        EXPECT_EQ(questions, 20);
        EXPECT_EQ(score_result, 10 * c.rightAnswers);
        EXPECT_EQ(bintang_result, c.stars);
        const auto changes = scenes();
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ(changes.back(), "Result/fade/1.0");
        EXPECT_EQ(h->engine().settings().getIntegerForKey("bermain1"), 1);
    }
}

TEST_F(Play1Test, TheRightAndWrongCountsAddUpAfterEachAnswer) {
    open(1, 9);
    int right = 0, wrong = 0;
    for (int q = 1; q <= 4; ++q) {
        ASSERT_TRUE(waitForTiles());
        // Odd questions are answered right, so the counts run 1/0, 1/1, 2/1, 2/2.
        const bool answerRight = q % 2 == 1;
        ASSERT_TRUE(h->tapNode(tileWith(heardLetter(), answerRight)));
        (answerRight ? right : wrong)++;
        h->advance(1.6);
        EXPECT_NE(h->findText(std::to_string(right)), nullptr);
        // When both counts are equal, the first match may be the other counter's label, so a
        // second label with the same text is asked for.
        EXPECT_NE(h->findText(std::to_string(wrong), right == wrong ? 1 : 0), nullptr);
    }
}

TEST_F(Play1Test, ADoubleTapOnATileAnswersOnce) {
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "right tile" : "wrong tile");
        restart();
        open(10, 18);
        ASSERT_TRUE(waitForTiles());
        engine::Button* tile = tileWith(heardLetter(), right);
        ASSERT_TRUE(h->tapNode(tile));
        // No time passes between the taps. The result is left unchecked, as the second tap may
        // well be refused; what matters is that one sound is played.
        h->tapNode(tile);
        h->advance(1.0);
        EXPECT_EQ(plays("sound/ceting.mp3"), right ? 1 : 0);
        EXPECT_EQ(plays("sound/salah.mp3"), right ? 0 : 1);
        for (auto* t : tiles()) EXPECT_FALSE(t->isEnabled());
    }
}

TEST_F(Play1Test, TheFirstLetterSoundAndTheTilesComeTwoAndAHalfSecondsAfterTheStart) {
    open(1, 9);
    EXPECT_EQ(plays("sound/pertanyaan1.mp3"), 1);
    // With the frame run by open this stops just short of 2.5 seconds, and the 0.15 below goes
    // just past it.
    h->advance(2.4);
    EXPECT_EQ(heardLetter(), 0);
    EXPECT_FALSE(tiles()[0]->isEnabled());
    h->advance(0.15);
    EXPECT_NE(heardLetter(), 0);
    EXPECT_TRUE(tiles()[2]->isEnabled());
}

TEST_F(Play1Test, StarsFollowTheScore) {
    // The pairs stand on both sides of the limits: 140 and 150, 60 and 70, and 0 against 10, the
    // lowest score that earns a star.
    for (const auto& [score, stars] :
         {std::pair{200, 3}, {150, 3}, {140, 2}, {70, 2}, {60, 1}, {10, 1}, {0, 0}}) {
        EXPECT_EQ(Play1::starsForScore(score), stars) << score;
    }
}

TEST_F(Play1Test, TheSoundButtonRepeatsTheLetterWithoutStrandingItsSlideIn) {
    open(1, 9);
    h->advance(0.3);  // the button is still sliding in
    engine::Node* sound = h->findImage("gameplay/b_sound.png");
    ASSERT_TRUE(h->tapNode(sound));
    h->advance(1.0);
    const engine::Size vs = h->director().getVisibleSize();
    // The resting place is half the button's width plus 10 in from the right edge; a tap that cut
    // the slide short would leave it elsewhere.
    EXPECT_NEAR(sound->getPositionX(), vs.width - sound->getContentSize().width / 2 - 10, 0.5);
    EXPECT_NEAR(sound->getScale(), 1.0f, 1e-4);
    ASSERT_TRUE(waitForTiles());
    const std::string letter = lastPlayStartingWith("sound/hijaiyah/");
    // The letter has already been played once by now, so the record is emptied to count the repeat
    // alone.
    h->clearEvents();
    ASSERT_TRUE(h->tapNode(sound));
    EXPECT_EQ(plays(letter), 1);
}

}  // namespace
