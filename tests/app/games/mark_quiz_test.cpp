// Guess the harakat (Play2) and the tanwin (Play3): the 90-second clock and
// its label, the end of the game with the stored statistics, scoring of right
// and wrong answers, and the two games' differences.
#include <algorithm>
#include <string>
#include <vector>

#include "game_test_support.h"
#include "games/Play2.h"
#include "games/Play3.h"
#include "games/Result.h"
#include "games/StagePlayScene.h"
#include "shell/Learner.h"

namespace {

using gametest::GameTest;
using gametest::labelIn;

// One game as the shared tests see it. The position in markNames is the mark index used
// throughout, and the names are also the sound folders of that game. firstAnswerAt is in seconds
// from the start of the scene.
struct Game {
    const char* name;
    std::shared_ptr<engine::Scene> (*create)();
    std::array<const char*, 3> markNames;
    double firstAnswerAt;
};
const Game kPlay2{"Play2", &Play2::createScene, {"Fathah", "Kasrah", "Dummah"}, 5.0};
const Game kPlay3{"Play3", &Play3::createScene, {"Fathatain", "Kasratain", "Dummatain"}, 6.0};
// The answers are labelled with the harakat names in both games.
constexpr std::array<const char*, 3> kAnswers = {"Fathah", "Kasrah", "Dummah"};

class MarkQuizTest : public GameTest {
protected:
    // Remembers the game because heardMark() looks up its sound folders; game_ is null until this
    // has run, so open() must come first.
    void open(const Game& game) {
        game_ = &game;
        h->run(game.create());
    }
    // The clock and the score sit in two boxes with the same picture, the clock in the first and
    // the score in the second. The result is null when the box is not on screen, for example after
    // the result scene has taken over.
    engine::Label* timeLabel() const { return labelIn(h->findImage("gameplay/box-top.png", 0)); }
    engine::Label* scoreLabel() const { return labelIn(h->findImage("gameplay/box-top.png", 1)); }
    // Mark index of the syllable last heard, -1 if none.
    int heardMark() const {
        int mark = -1;
        // Later events overwrite earlier ones, so the syllable of the current question wins over
        // those of past questions. After clearEvents() the result is -1 until a syllable is played
        // again.
        for (const auto& e : h->events("audio-play"))
            for (int k = 0; k < 3; ++k)
                if (e.str("path").rfind(std::string("sound/") + game_->markNames[k] + "/", 0) == 0) mark = k;
        return mark;
    }
    // Looks at the first answer button only and takes it to speak for all three.
    bool answersEnabled() const {
        auto* b = dynamic_cast<engine::Button*>(answerButton(0));
        return b && b->isEnabled();
    }
    engine::Node* answerButton(int k) const {
        // The buttons are found through their text, and the node that is tapped is the label's
        // parent.
        engine::Node* label = h->findText(kAnswers[k]);
        return label ? label->getParent() : nullptr;
    }
    // Waits for the answers to be enabled, then taps the right or a wrong one.
    void answer(bool right) {
        // At most 600 frames, so a game that never enables its answers fails instead of hanging.
        // The wait also lets tests call answer() again straight after the feedback of the previous
        // question.
        for (int i = 0; i < 600 && !answersEnabled(); ++i) h->frames(1);
        ASSERT_TRUE(answersEnabled());
        const int mark = heardMark();
        ASSERT_GE(mark, 0);
        // The next mark round the circle is never the right one: for mark 2 it taps 0.
        ASSERT_TRUE(h->tapNode(answerButton(right ? mark : (mark + 1) % 3)));
    }
    const Game* game_ = nullptr;
};

TEST_F(MarkQuizTest, WithoutAnyTapTheGameEnds89SecondsAfterTheStartAndStillStoresItsStatistics) {
    for (const Game* game : {&kPlay2, &kPlay3}) {
        SCOPED_TRACE(game->name);
        restart();
        const std::string g = game->name;
        auto& store = h->engine().settings();
        // Seeded before the game opens, because the count stored at the end is the one found at
        // the start plus one: 4 becomes 5. With a total of 25 and a score of 0 the average is then
        // 25 / 5 = 5.0.
        store.setIntegerForKey(g == "Play2" ? "bermain2" : "bermain3", 4);
        store.setIntegerForKey("tertinggi_" + g, 30);
        store.setIntegerForKey("total_" + g, 25);
        open(*game);
        // Drops what the seeding and the opening have logged, so the store events read below are
        // those of the game's end.
        h->clearEvents();
        // 88.95 s without a change, then 0.1 s more: the end must fall between 88.95 and 89.05 s.
        h->advance(88.95);
        EXPECT_TRUE(scenes().empty());
        h->advance(0.1);
        EXPECT_EQ(scenes(), std::vector<std::string>{"Result/none/0.0"});
        EXPECT_EQ(score_result, 0);
        EXPECT_EQ(bintang_result, 0);
        std::vector<std::string> written;
        for (const auto& e : h->events("store")) written.push_back(e.str("key"));
        // Compares the order of the writes as well as the keys. The best score is written even
        // when it stays the same.
        EXPECT_EQ(written,
                  (std::vector<std::string>{"tertinggi_" + g, "total_" + g, "jml_" + g, "rata2_" + g}));
        EXPECT_EQ(store.getIntegerForKey("tertinggi_" + g), 30) << "the best is never lowered";
        EXPECT_EQ(store.getIntegerForKey("total_" + g), 25);
        EXPECT_EQ(store.getIntegerForKey("jml_" + g), 5);  // the stored count at the start + 1
        // The fallback of -1.0 cannot be mistaken for an average, so a missing value would show up
        // as such.
        EXPECT_EQ(store.getDoubleForKey("rata2_" + g, -1.0), 5.0);
    }
}

// The menu tap raises the stored count to 1, and the end of the game stores that count plus one,
// hence 2 for a first game. Play2 adds nothing on entry, unlike Play1.
TEST_F(MarkQuizTest, AFirstGameEnteredFromTheGameMenuStoresACountOfTwo) {
    h->run(StagePlayScene::createScene());
    h->advance(1.1);
    ASSERT_TRUE(h->tapImage("stage/bermain2.png"));
    h->advance(2.6);
    ASSERT_EQ(h->rootClass(), "selectLevel");
    h->advance(0.8);
    ASSERT_TRUE(h->tapImage("gameplay/level/b_level.png", 1));
    h->advance(0.6);
    ASSERT_EQ(h->rootClass(), "Play2");
    EXPECT_EQ(h->engine().settings().getIntegerForKey("bermain2"), 1) << "the game itself does not count";
    // Just beyond the 89 s a game lasts, so the result scene is already the current one.
    h->advance(89.5);
    ASSERT_EQ(h->rootClass(), "Result");
    EXPECT_EQ(h->engine().settings().getIntegerForKey("jml_Play2"), 2);
}

TEST_F(MarkQuizTest, TheClockReads90ThenEverySecondFrom0129To0001) {
    open(kPlay2);
    ASSERT_NE(timeLabel(), nullptr);
    EXPECT_EQ(timeLabel()->getString(), "90");
    std::vector<std::string> shown;
    while (h->rootClass() == "Play2") {
        h->frames(1);
        // The frame just run may have been the one that ended the game. The clock label is then
        // gone, and reading it would go through a null pointer.
        if (h->rootClass() != "Play2") break;
        const std::string& text = timeLabel()->getString();
        // Keeps a text only when it differs from the one before, so many frames of the same second
        // give one entry.
        if (shown.empty() || shown.back() != text) shown.push_back(text);
    }
    // 89 texts, from 01:29 down to 00:01. The opening "90" is already replaced after the first
    // frame, and 00:00 is never shown.
    ASSERT_EQ(shown.size(), 89u);
    for (int s = 89; s >= 1; --s) {
        char expected[8];
        std::snprintf(expected, sizeof expected, "%02d:%02d", s / 60, s % 60);
        // The list runs downwards in time: second 89 is entry 0, second 60 is entry 29 with
        // "01:00", and second 1 is entry 88.
        EXPECT_EQ(shown[89 - s], expected);
    }
}

TEST_F(MarkQuizTest, TheClockTextHasTwoDigitMinutesAndSeconds) {
    // Fractions are cut off, not rounded: 9.5 gives 00:09 and 599.9 gives 09:59. The 60 and 600
    // cases check the carry into minutes and into a second minute digit.
    for (const auto& [seconds, text] : {std::pair{90.f, "01:30"},
                                        {9.5f, "00:09"},
                                        {60.f, "01:00"},
                                        {599.9f, "09:59"},
                                        {600.f, "10:00"},
                                        {1.f, "00:01"}}) {
        EXPECT_EQ(MarkQuiz::clockText(seconds), text) << seconds;
    }
}

TEST_F(MarkQuizTest, RightRightWrongScores10Then20Then18AndTanwinTakesTheTwoOffWithTheNextQuestion) {
    struct Case {
        const Game* game;
        const char* afterWrongTap;
        const char* aSecondLater;
    };
    // Both games take 2 points off for the wrong answer and differ only in when the label shows
    // it: Play2 drops from 20 to 18 at once, Play3 stays at 20 for about a second.
    for (const Case c : {Case{&kPlay2, "18", "18"}, Case{&kPlay3, "20", "18"}}) {
        SCOPED_TRACE(c.game->name);
        restart();
        open(*c.game);
        answer(true);
        // The points are added about half a second after the tap: still 0 at 0.45 s, 10 at 0.55 s.
        h->advance(0.45);
        EXPECT_EQ(scoreLabel()->getString(), "0") << "the points arrive with the +10";
        h->advance(0.1);
        EXPECT_EQ(scoreLabel()->getString(), "10");
        answer(true);
        h->advance(0.55);
        EXPECT_EQ(scoreLabel()->getString(), "20");
        answer(false);
        h->frames(1);
        EXPECT_EQ(scoreLabel()->getString(), c.afterWrongTap);
        // Just short of one second after the wrong tap; the 0.1 s step that follows crosses it,
        // and that is where Play3's label changes.
        h->advance(0.95);
        EXPECT_EQ(scoreLabel()->getString(), c.afterWrongTap);
        h->advance(0.1);
        EXPECT_EQ(scoreLabel()->getString(), c.aSecondLater);
    }
}

TEST_F(MarkQuizTest, EachAnswerIsRecordedWithTheSyllableAskedAndTheMarkChosen) {
    for (const Game* game : {&kPlay2, &kPlay3}) {
        SCOPED_TRACE(game->name);
        restart();
        open(*game);
        std::vector<std::string> asked;
        // The item behind the last sound that stands for one. Clicks and feedback sounds give an
        // empty item and are passed over, so this still names the question after it has been
        // answered.
        const auto heard = [&] {
            std::string last;
            for (const auto& e : h->events("audio-play"))
                if (!Learner::itemOfSound(e.str("path")).empty()) last = Learner::itemOfSound(e.str("path"));
            return last;
        };
        answer(true);
        asked.push_back(heard());
        // Long enough for the feedback to end, so that the second answer belongs to a new
        // question.
        h->advance(1.6);
        answer(false);
        asked.push_back(heard());
        const auto rows = Learner::store().answers(Learner::current().id);
        ASSERT_EQ(rows.size(), 2u);
        // An item is the letter's number followed by its mark, so "12an" splits into "12" and
        // "an".
        const std::string letter = asked[1].substr(0, asked[1].find_first_not_of("0123456789"));
        const std::string mark = asked[1].substr(letter.size());
        const std::vector<std::string> order = std::string(game->name) == "Play2"
                                                   ? std::vector<std::string>{"a", "i", "u"}
                                                   : std::vector<std::string>{"an", "in", "un"};
        // A mark outside the list gives index 3, and the check below stops the test before that
        // index is used.
        const size_t k = static_cast<size_t>(std::find(order.begin(), order.end(), mark) - order.begin());
        ASSERT_LT(k, 3u) << asked[1];
        EXPECT_EQ(rows[0].activity, game->name);
        EXPECT_EQ(rows[0].item, asked[0]);
        EXPECT_EQ(rows[0].choice, asked[0]);
        EXPECT_TRUE(rows[0].right);
        EXPECT_EQ(rows[1].item, asked[1]);
        // Follows the choice answer(false) makes, the next mark round the circle on the same
        // letter: for "12an" the recorded choice must be "12in", and for "12un" it must be "12an".
        EXPECT_EQ(rows[1].choice, letter + order[(k + 1) % 3]);
        EXPECT_FALSE(rows[1].right);
        for (const auto& r : rows) {
            EXPECT_EQ(r.options, 3);
            EXPECT_GE(r.seconds, 0.0);
        }
    }
}

TEST_F(MarkQuizTest, AWrongAnswerAtZeroLeavesTheScoreAtZero) {
    for (const Game* game : {&kPlay2, &kPlay3}) {
        SCOPED_TRACE(game->name);
        restart();
        open(*game);
        answer(false);
        // Also covers the later deduction in Play3, so both games have had their chance to take
        // the 2 points off.
        h->advance(1.5);
        EXPECT_EQ(scoreLabel()->getString(), "0");
        answer(false);
        h->advance(1.5);
        EXPECT_EQ(scoreLabel()->getString(), "0");
    }
}

TEST_F(MarkQuizTest, TheFirstAnswerIsPossibleAfterTheIntroOfEachGame) {
    for (const Game* game : {&kPlay2, &kPlay3}) {
        SCOPED_TRACE(game->name);
        restart();
        open(*game);
        // Checks 0.05 s either side of the expected moment, for Play2 at 4.95 and 5.05 s. The
        // first syllable and the enabled answers must both arrive inside that gap.
        h->advance(game->firstAnswerAt - 0.05);
        EXPECT_FALSE(answersEnabled());
        EXPECT_EQ(heardMark(), -1);
        h->advance(0.1);
        EXPECT_TRUE(answersEnabled());
        EXPECT_GE(heardMark(), 0);
    }
}

TEST_F(MarkQuizTest, TheQuestionPanelReplaysTheSyllableEvenWhileTheAnswersAreDisabled) {
    open(kPlay3);
    h->advance(6.1);
    const int mark = heardMark();
    ASSERT_GE(mark, 0);
    answer(true);  // disables the answers for the feedback
    h->frames(1);
    // With the log emptied, heardMark() can find nothing but the replay; if the panel stayed
    // silent it would return -1.
    h->clearEvents();
    ASSERT_TRUE(h->tapNode(h->findImage("gameplay/panelSoal.png")));
    EXPECT_EQ(heardMark(), mark);
}

TEST_F(MarkQuizTest, QuestionsComeOnlyFromTheLevelsLetters) {
    // Has to come before open() and inside the test, since the set-up puts the range back to 1-28.
    _Helper::random_min = 10;
    _Helper::random_max = 18;
    open(kPlay2);
    for (int q = 0; q < 12; ++q) {
        // Alternates right and wrong answers, so the range is checked for the questions that
        // follow either kind.
        answer(q % 2 == 0);
        h->advance(1.6);
    }
    int syllables = 0;
    for (const auto& e : h->events("audio-play")) {
        const std::string p = e.str("path");
        for (const char* name : kPlay2.markNames) {
            const std::string folder = std::string("sound/") + name + "/";
            if (p.rfind(folder, 0) != 0) continue;
            // What follows the folder is a file name such as "14.mp3", and the number parse stops
            // at the dot.
            const int letter = std::stoi(p.substr(folder.size()));
            EXPECT_GE(letter, 10) << p;
            EXPECT_LE(letter, 18) << p;
            ++syllables;
        }
    }
    // One syllable for each of the 12 questions at least. It also keeps the range checks from
    // passing merely because no syllable was found.
    EXPECT_GE(syllables, 12);
}

TEST_F(MarkQuizTest, StarsNeverFallAsTheScoreRisesAndAMostlyRightGameGivesThree) {
    EXPECT_EQ(MarkQuiz::starsForScore(0), 0);
    int previous = 0;
    // Scores change by 10 or 2 and start at 0, so they are always even and a step of 2 misses none
    // up to 400.
    for (int score = 0; score <= 400; score += 2) {  // right answers 10, penalties 2
        const int stars = MarkQuiz::starsForScore(score);
        EXPECT_GE(stars, previous) << score;
        EXPECT_LE(stars, 3) << score;
        previous = stars;
    }
    // A game at a child's pace holds about fourteen questions; ten of them right, four wrong.
    EXPECT_EQ(MarkQuiz::starsForScore(10 * 10 - 4 * 2), 3);
}

}  // namespace
