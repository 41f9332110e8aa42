// The game menu and the level choice: which scene each game button opens and
// what it counts, the one-tap gate, the three letter ranges, and the ways back.
#include <string>

#include "engine/button.h"
#include "game_test_support.h"
#include "games/Result.h"
#include "games/StagePlayScene.h"
#include "games/selectLevel.h"
#include "shell/MainMenu.h"

namespace {

using gametest::GameTest;

std::string gamePicture(int game) {
    return "stage/bermain" + std::to_string(game) + ".png";
}

class GameMenuTest : public GameTest {
protected:
    // Waits out the slide-in, then drops the events logged so far, so the sounds, scene changes
    // and host calls a test counts come from its own taps and not from opening the menu.
    void openMenu() {
        h->run(StagePlayScene::createScene());
        h->advance(1.1);  // the buttons have slid in
        h->clearEvents();
    }
    // The game number has to be in place before a level is tapped, because the same level button
    // leads to a different game for each value of it. As in openMenu, the log is emptied once the
    // panel stands still.
    void openLevels(int game) {
        _Helper::learn_play = game;
        h->run(selectLevel::createScene());
        h->advance(0.8);  // the panel has popped up
        h->clearEvents();
    }
    // A counter that was never written reads as 0, which the tests rely on for the games nobody
    // tapped.
    int stored(const std::string& key) const { return h->engine().settings().getIntegerForKey(key); }
};

TEST_F(GameMenuTest, EachGameButtonCountsItselfAndOpensTheLevelChoiceExceptTheDragGame) {
    struct Case {
        int game;
        const char* opens;
    };
    // Game 4 is the one case that goes straight to its own scene; the other five share the level
    // choice and differ there only by the learn_play value they leave behind.
    for (const Case c :
         {Case{1, "selectLevel/fade/0.5"}, Case{2, "selectLevel/fade/0.5"}, Case{3, "selectLevel/fade/0.5"},
          Case{4, "Play4/fade/0.5"}, Case{5, "selectLevel/fade/0.5"}, Case{6, "selectLevel/fade/0.5"}}) {
        SCOPED_TRACE("game " + std::to_string(c.game));
        // A new harness for each case, so that the counts of an earlier game cannot show up in the
        // check over all six counters.
        restart();
        openMenu();
        ASSERT_TRUE(h->tapImage(gamePicture(c.game)));
        EXPECT_EQ(plays("sound/touch.mp3"), 1);
        EXPECT_EQ(plays("sound/bermain" + std::to_string(c.game) + ".mp3"), 1);
        // Together with the 0.2 s step below this brackets the delay: nothing at 1.9 s, the scene
        // change by 2.1 s.
        h->advance(1.9);
        EXPECT_TRUE(scenes().empty()) << "opens 2.0 s after the tap, not before";
        h->advance(0.2);
        EXPECT_EQ(_Helper::learn_play, c.game);
        // Looks at all six counters, so a tap that raised a neighbour's counter as well would
        // fail. For game 3 only "bermain3" may be 1.
        for (int other = 1; other <= 6; ++other) {
            EXPECT_EQ(stored("bermain" + std::to_string(other)), other == c.game ? 1 : 0) << other;
        }
        EXPECT_EQ(scenes(), std::vector<std::string>{c.opens});
    }
}

TEST_F(GameMenuTest, TwoQuickGameTapsOpenOnlyTheFirstGameWhileTheSecondStillClicks) {
    openMenu();
    ASSERT_TRUE(h->tapImage(gamePicture(2)));
    // Well inside the 2.0 s wait of the first tap, so the second tap meets a gate that is already
    // closed: its click is heard, but neither its title voice nor its counter follows.
    h->advance(0.2);
    ASSERT_TRUE(h->tapImage(gamePicture(5)));
    EXPECT_EQ(plays("sound/touch.mp3"), 2);
    EXPECT_EQ(plays("sound/bermain5.mp3"), 0);
    // The second click cut the first title voice short.
    const auto voice = h->events("audio-play");
    // Stop events are matched by the id that the play event carried, so the test knows it was this
    // very voice that was stopped and not the click or another sound.
    int64_t titleId = -1;
    for (const auto& e : voice)
        if (e.str("path") == "sound/bermain2.mp3") titleId = static_cast<int64_t>(e.num("id"));
    bool stopped = false;
    for (const auto& e : h->events("audio-stop"))
        stopped = stopped || static_cast<int64_t>(e.num("id")) == titleId;
    EXPECT_TRUE(stopped);

    // By now 2.2 s have passed since the first tap and 2.0 s since the second. The single entry
    // expected in the scene list shows that the second tap did not replace or add to the pending
    // change.
    h->advance(2.0);
    EXPECT_EQ(_Helper::learn_play, 2);
    EXPECT_EQ(stored("bermain2"), 1);
    EXPECT_EQ(stored("bermain5"), 0);
    EXPECT_EQ(scenes(), std::vector<std::string>{"selectLevel/fade/0.5"});
}

TEST_F(GameMenuTest, AfterAGameTapTheBackKeyIsIgnored) {
    openMenu();
    ASSERT_TRUE(h->tapImage(gamePicture(1)));
    h->key(engine::KeyCode::Back);
    // Runs past the 2.0 s at which the chosen game's change is due. The back key would have shown
    // an advert through the host, so an empty host log proves that the key did nothing at all.
    h->advance(2.1);
    EXPECT_EQ(scenes(), std::vector<std::string>{"selectLevel/fade/0.5"});
    EXPECT_TRUE(h->events("host").empty());
}

TEST_F(GameMenuTest, BackShowsAnAdvertAndFadesToTheMainMenuWithThePressAnimationOnlyFromTheButton) {
    for (const bool viaKey : {false, true}) {
        SCOPED_TRACE(viaKey ? "back key" : "back button");
        restart();
        openMenu();
        engine::Node* back = h->findImage("stage/b_back.png");
        ASSERT_NE(back, nullptr);
        if (viaKey) {
            h->key(engine::KeyCode::Back);
        } else {
            ASSERT_TRUE(h->tapNode(back));
        }
        h->advance(0.1);
        EXPECT_EQ(back->getScale() < 0.99f, !viaKey);
        // The leaving is delayed by about 0.3 s: at 0.25 s the host has heard nothing, at 0.35 s
        // both the advert and the scene change are in the log.
        h->advance(0.15);
        EXPECT_TRUE(h->events("host").empty());
        h->advance(0.1);
        ASSERT_FALSE(h->events("host").empty());
        EXPECT_EQ(h->events("host")[0].str("method"), "showAdInterstitial");  // then the menu's screen name
        EXPECT_EQ(scenes(), std::vector<std::string>{"MainMenu/fade/1.0"});
    }
}

// The levels split the 28 letters into 1-9, 10-18 and 19-28, the last one holding ten. The game's
// number in the menu is not always the number of its scene: 3 opens Play6, 5 opens Play3 and 6
// opens Play5.
TEST_F(GameMenuTest, EachLevelSetsItsLetterRangeAndOpensTheChosenGame) {
    struct Case {
        int level;
        int game;
        int low, high;
        const char* opens;
    };
    for (const Case c :
         {Case{0, 1, 1, 9, "Play1/fade/0.5"}, Case{1, 2, 10, 18, "Play2/fade/0.5"},
          Case{2, 5, 19, 28, "Play3/fade/0.5"}, Case{1, 3, 10, 18, "Play6/fade/0.5"}, Case{2, 6, 19, 28, "Play5/fade/0.5"}}) {
        SCOPED_TRACE("level " + std::to_string(c.level + 1) + ", game " + std::to_string(c.game));
        restart();
        openLevels(c.game);
        // All three level buttons use the same picture, so the level, counted from 0, selects
        // which of them is tapped.
        ASSERT_TRUE(h->tapImage("gameplay/level/b_level.png", c.level));
        EXPECT_EQ(plays("sound/touch.mp3"), 1);
        // Read before another frame runs: the range is set by the tap itself, ahead of the scene
        // change that is seen one frame later.
        EXPECT_EQ(_Helper::random_min, c.low);
        EXPECT_EQ(_Helper::random_max, c.high);
        h->frames(1);
        EXPECT_EQ(scenes(), std::vector<std::string>{c.opens});
    }
}

TEST_F(GameMenuTest, TheLevelChoiceLeadsBackToTheGameMenuByButtonAndKey) {
    for (const bool viaKey : {false, true}) {
        SCOPED_TRACE(viaKey ? "back key" : "back button");
        restart();
        openLevels(2);
        if (viaKey) {
            h->key(engine::KeyCode::Back);
        } else {
            ASSERT_TRUE(h->tapImage("stage/b_back.png"));
        }
        // One frame is enough here, by button and by key, whereas the game menu's own back waits
        // before it leaves.
        h->frames(1);
        EXPECT_EQ(plays("sound/touch.mp3"), 1);
        EXPECT_EQ(scenes(), std::vector<std::string>{"StagePlayScene/fade/1.0"});
    }
}

TEST_F(GameMenuTest, TheMainMenuGamesButtonFadesToTheGameMenu) {
    h->run(MainMenu::createScene());
    h->advance(1.0);
    h->clearEvents();
    // The name alone does not single out the games button, so the index picks it.
    ASSERT_TRUE(h->tapName("b_play", 2));
    h->frames(1);
    EXPECT_EQ(scenes(), std::vector<std::string>{"StagePlayScene/fade/1.0"});
}

TEST_F(GameMenuTest, OneVisitOfGuessTheReadingFromTheMenuCountsTwiceAndAReplayOnceMore) {
    openMenu();
    ASSERT_TRUE(h->tapImage(gamePicture(1)));
    // Covers the 2.0 s wait after the tap and the 0.5 s fade, with 0.1 s to spare.
    h->advance(2.6);  // button animation, then the fade into the level choice
    ASSERT_EQ(h->rootClass(), "selectLevel");
    h->advance(0.8);
    ASSERT_TRUE(h->tapImage("gameplay/level/b_level.png", 0));
    h->advance(0.6);
    ASSERT_EQ(h->rootClass(), "Play1");
    // One count comes from the menu tap and the second is added on the way into Play1, so a single
    // visit gives 2.
    EXPECT_EQ(stored("bermain1"), 2);

    // The result screen's replay opens the same game again.
    h->run(Result::createScene(0, 0));
    // The harness is still the same one, so the stored count goes on from 2. The replay skips the
    // menu and its count, and only Play1's own is added, giving 3.
    h->frames(1);
    h->clearEvents();
    ASSERT_TRUE(h->tapImage("gameplay/result/b_replay.png"));
    h->advance(1.2);
    EXPECT_EQ(scenes(), std::vector<std::string>{"Play1/none/0.0"});
    EXPECT_EQ(stored("bermain1"), 3);
}

}  // namespace
