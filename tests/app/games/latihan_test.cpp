// "Latihan" on the level screen: it opens each question game over the whole
// alphabet, and the game then asks what the chosen child does not know yet.
#include <map>
#include <string>

#include "game_test_support.h"
#include "games/Play1.h"
#include "games/Play5.h"
#include "games/Play6.h"
#include "games/selectLevel.h"
#include "shell/Learner.h"
#include "shell/Practice.h"

namespace {

using gametest::GameTest;

class LatihanTest : public GameTest {
protected:
    // The practice flag and the test clock are static and restart() does not touch them, so they
    // would leak into later tests. The clock matters most: it refers to a local variable of the
    // test body, which is gone by now.
    void TearDown() override {
        Practice::chosen = false;
        Learner::setClockForTesting(nullptr);
        GameTest::TearDown();
    }
};

TEST_F(LatihanTest, TheLatihanButtonOpensEachQuestionGameOverTheWholeAlphabetAndALevelEndsIt) {
    // Keyed by the game's number in the menu. Game 4 is absent because it never passes through the
    // level choice.
    for (const auto& [game, opens] : std::map<int, std::string>{
             {1, "Play1/fade/0.5"}, {2, "Play2/fade/0.5"}, {3, "Play6/fade/0.5"}, {5, "Play3/fade/0.5"}, {6, "Play5/fade/0.5"}}) {
        SCOPED_TRACE(opens);
        restart();
        _Helper::learn_play = game;
        h->run(selectLevel::createScene());
        h->advance(0.8);
        h->clearEvents();
        ASSERT_TRUE(h->tapName("latihan"));
        EXPECT_EQ(plays("sound/touch.mp3"), 1);
        EXPECT_TRUE(Practice::chosen);
        EXPECT_EQ(_Helper::random_min, 1);
        EXPECT_EQ(_Helper::random_max, 28);
        h->frames(1);
        EXPECT_EQ(scenes(), std::vector<std::string>{opens});
        h->advance(1.0);
        // Back on the level screen with the flag still set, so the level tap below has something
        // to clear.
        h->run(selectLevel::createScene());
        h->advance(0.8);
        ASSERT_TRUE(h->tapImage("gameplay/level/b_level.png", 0));
        EXPECT_FALSE(Practice::chosen);
    }
}

// A child who knows 1-25, keeps taking 27 for 26 and has never met 28.
TEST_F(LatihanTest, GuessTheReadingAsksTheChildsWeakLettersWithWhatTheyAreTakenFor) {
    double clock = 1e9;
    // The function reads the local variable by reference, so adding to clock moves the learner's
    // time forward without any waiting.
    Learner::setClockForTesting([&clock] { return clock; });
    for (int l = 1; l <= 25; ++l)
        for (int i = 0; i < 10; ++i) Learner::answer("Play1", std::to_string(l), std::to_string(l), true, 3);
    // The arguments are the letter asked, the letter chosen, whether it was right and the number
    // of options. So 27 is answered with 26 three times, while 26 itself is answered correctly
    // three times. Letter 28 gets no row.
    for (int i = 0; i < 3; ++i) {
        Learner::answer("Play1", "27", "26", false, 3);
        Learner::answer("Play1", "26", "26", true, 3);
    }
    // Puts an hour between the prepared history and the game's first question.
    clock += 3600;
    Practice::chosen = true;
    _Helper::random_min = 1;
    _Helper::random_max = 28;
    h->run(Play1::createScene());
    std::map<int, int> asked;
    int with26 = 0, of27 = 0;
    for (int q = 0; q < 20; ++q) {
        engine::Button* right = nullptr;
        std::vector<int> shown;
        // Steps frame by frame until an enabled tile matches the letter heard. The limit of 600
        // frames turns a question that never comes into a failure instead of an endless loop.
        for (int i = 0; i < 600 && !right; ++i) {
            h->frames(1);
            auto* layer = root<Play1>();
            ASSERT_NE(layer, nullptr) << "question " << q;
            std::string heard;
            for (const auto& e : h->events("audio-play"))
                if (e.str("path").rfind("sound/hijaiyah/", 0) == 0) heard = e.str("path");
            // Emptied each frame, so in the end it holds just the tiles enabled in the frame where
            // the right one was found. The loop below does not stop at the match, since the wrong
            // tiles are needed too.
            shown.clear();
            for (const auto& c : layer->getChildren()) {
                auto* tile = dynamic_cast<engine::Button*>(c.get());
                if (!tile || c->getName().rfind("jawab_", 0) != 0 || !tile->isEnabled()) continue;
                shown.push_back(std::stoi(c->getName().substr(6)));
                // The folder prefix is 15 characters and ".mp3" is 4, so 19 come off the length:
                // "sound/hijaiyah/27.mp3" has 21, leaving the 2 characters "27" and the tile
                // "jawab_27".
                if (!heard.empty() && c->getName() == "jawab_" + heard.substr(15, heard.size() - 19)) right = tile;
            }
        }
        ASSERT_NE(right, nullptr) << "question " << q;
        const int letter = std::stoi(right->getName().substr(6));
        ++asked[letter];
        if (letter == 27) {
            ++of27;
            with26 += std::count(shown.begin(), shown.end(), 26) > 0;
        }
        // Without this the letter of the question just answered would still count as heard and
        // could be matched against the next question's tiles.
        h->clearEvents();
        ASSERT_TRUE(h->tapNode(right));
        clock += 6;
    }
    // Three letters out of 28 must make up at least 12 of the 20 questions.
    EXPECT_GE(asked[26] + asked[27] + asked[28], 12) << "weak and new letters first";
    EXPECT_GT(asked[28], 0);
    EXPECT_GT(of27, 0);
    EXPECT_EQ(with26, of27) << "27 is always asked beside the letter it is taken for";
    const auto rows = Learner::store().answers(Learner::current().id);
    // 25 letters times 10 answers, 3 rounds of 2, and one row for each of the 20 taps: 276 in all.
    EXPECT_EQ(rows.size(), 250u + 6u + 20u);
}

// A child who has never played: the fish pond names, and the wheel deals,
// the first letters of the teaching order.
TEST_F(LatihanTest, ANewChildsFishPondAndWheelStartWithTheFirstLetters) {
    Practice::chosen = true;
    _Helper::random_min = 1;
    _Helper::random_max = 28;
    h->run(Play6::createScene());
    h->advance(3.0);
    auto* wheel = root<Play6>();
    ASSERT_NE(wheel, nullptr);
    ASSERT_EQ(wheel->cards().size(), 4u);
    for (const auto& card : wheel->cards()) EXPECT_LE(card->GetTag(), 3);

    // Resets the letter range to 1-28 but leaves the practice flag alone.
    restart();
    Practice::chosen = true;
    h->run(Play5::createScene());
    h->advance(10.0);
    std::string named;
    for (const auto& e : h->events("audio-play"))
        if (e.str("path").rfind("sound/hijaiyah/", 0) == 0) named = e.str("path");
    ASSERT_FALSE(named.empty());
    // The number parse stops at the dot, so "2.mp3" gives 2.
    EXPECT_LE(std::stoi(named.substr(15)), 3) << named;
}

}  // namespace
