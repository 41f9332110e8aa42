// The result screen: the score, the stars that pop in with their chimes, and
// the two ways on with the theme restarted only when music is on.
#include <string>

#include "game_test_support.h"
#include "engine/director.h"
#include "games/Result.h"

namespace {

using gametest::GameTest;

// Opens the result screen with a given score and star count and remembers when, so that sounds can
// be timed from the moment it appeared.
class ResultTest : public GameTest {
protected:
    void open(int score, int stars) {
        h->run(Result::createScene(score, stars));
        // The harness clock need not be at zero here, so chime times are compared after
        // subtracting this value.
        start = h->time();
    }
    std::vector<engine::Node*> poppingStars() const {
        std::vector<engine::Node*> out;
        // The index tells apart nodes that share one picture. An entry can be null, so callers
        // check it before use.
        for (int i = 0; i < 3; ++i) out.push_back(h->findImage("gameplay/result/star2.png", i));
        return out;
    }
    double start = 0;
};

TEST_F(ResultTest, StarsPopInOneASecondFromTwoSecondsWithAChimeEach) {
    struct Case {
        int stars;
        int shown;
    };
    // Counts outside the range are clamped: 5 shows three stars and -1 shows none.
    for (const Case c : {Case{0, 0}, Case{2, 2}, Case{3, 3}, Case{5, 3}, Case{-1, 0}}) {
        SCOPED_TRACE("stars " + std::to_string(c.stars));
        restart();
        open(120, c.stars);
        // The last star is due at 4 s. Waiting until 6 s lets its pop finish and would also catch
        // a fourth chime at 5 s if the count of 5 were not clamped.
        h->advance(6.0);
        const auto chimes = playTimes("sound/star.mp3");
        // The count is asserted first because the loop below indexes the chimes by star.
        ASSERT_EQ(chimes.size(), static_cast<size_t>(c.shown));
        for (int i = 0; i < c.shown; ++i) EXPECT_NEAR(chimes[i] - start, 2.0 + i, 0.02) << i;
        const auto stars = poppingStars();
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(stars[i], nullptr);
            // A star that was not earned is still in the scene, but at scale zero.
            EXPECT_NEAR(stars[i]->getScale(), i < c.shown ? 1.0f : 0.0f, 1e-4) << i;
        }
        EXPECT_EQ(h->findImage("gameplay/result/star1.png", 2) != nullptr, true);  // the three empty slots
    }
}

TEST_F(ResultTest, TheScoreIsShownAndTheScreenSilencesMusicAndVoices) {
    // Zero is included because it must appear as the text "0" and not as an empty label.
    for (const int score : {0, 200}) {
        restart();
        musicPlaying(true);
        // A voice is started besides the music so that the screen has two sounds to silence, which
        // gives the two stop events counted below.
        MyAudioManager::getInstance()->playSfx("sound/benar1.mp3");
        open(score, 1);
        EXPECT_EQ(score_result, score);
        EXPECT_NE(h->findText(std::to_string(score)), nullptr) << score;
        EXPECT_FALSE(MyAudioManager::getInstance()->isBgmPlaying());
        EXPECT_EQ(h->events("audio-stop").size(), 2u);
    }
}

TEST_F(ResultTest, MenuAndReplayLeaveAfterTheBoardHasGoneRestartingTheThemeOnlyWhenMusicIsOn) {
    struct Case {
        const char* button;
        bool music;
        const char* opens;
        double volume;
    };
    // Volume is only compared when music is on, so its zero in the other cases is a filler.
    // Leaving for the menu brings the theme back at 0.3, and starting a game brings it back at
    // 0.1.
    for (const Case c : {Case{"gameplay/result/b_menu.png", true, "StagePlayScene/none/0.0", 0.3},
                         Case{"gameplay/result/b_menu.png", false, "StagePlayScene/none/0.0", 0},
                         Case{"gameplay/result/b_replay.png", true, "Play3/none/0.0", 0.1},
                         Case{"gameplay/result/b_replay.png", false, "Play3/none/0.0", 0}}) {
        SCOPED_TRACE(std::string(c.button) + (c.music ? ", music on" : ", music off"));
        restart();
        musicPlaying(c.music);
        _Helper::learn_play = 5;  // "Tebak Tanwin", level 2
        _Helper::random_min = 10;
        _Helper::random_max = 18;
        open(40, 1);
        h->advance(0.5);
        h->clearEvents();
        ASSERT_TRUE(h->tapImage(c.button));
        // The advert request, the hidden rays and the theme are all checked before time advances,
        // so they must happen in the tap itself and not at the end of the move.
        ASSERT_EQ(h->events("host").size(), 1u);
        EXPECT_EQ(h->events("host")[0].str("method"), "showAdInterstitial");
        EXPECT_EQ(h->findImage("gameplay/result/sinar.png"), nullptr) << "the rays are hidden";
        EXPECT_EQ(plays("sound/theme.mp3"), c.music ? 1 : 0);
        if (c.music) {
            ASSERT_EQ(themeVolumes().size(), 1u);
            EXPECT_NEAR(themeVolumes()[0], c.volume, 1e-6);
        }
        // The scene changes about 1.1 s after the tap: nothing has opened at 1.05 s, and the new
        // scene is there at 1.15 s.
        h->advance(1.05);
        EXPECT_TRUE(scenes().empty());
        h->advance(0.1);
        EXPECT_EQ(scenes(), std::vector<std::string>{c.opens});
        // The letter range has to survive the way out, or a replay would ask letters of another
        // level.
        EXPECT_EQ(_Helper::random_min, 10);
        EXPECT_EQ(_Helper::random_max, 18);
    }
}

TEST_F(ResultTest, ReplayOpensTheGameOfTheLastChoice) {
    // The stored choice is not the number in the class name: 5 opens Play3.
    for (const auto& [game, opens] : {std::pair{1, "Play1"}, std::pair{2, "Play2"}, std::pair{5, "Play3"}}) {
        restart();
        _Helper::learn_play = game;
        open(0, 0);
        ASSERT_TRUE(h->tapImage("gameplay/result/b_replay.png"));
        // The wait covers the board's move and the short pause after it, so the root is already
        // the new game.
        h->advance(1.2);
        EXPECT_EQ(h->rootClass(), opens);
    }
}

TEST_F(ResultTest, TheBackKeysLeaveForTheGameMenuLikeTheMenuButton) {
    // Both keys must act, and each gets a fresh screen because the first one leaves the scene.
    for (const auto key : {engine::KeyCode::Back, engine::KeyCode::Backspace}) {
        restart();
        open(10, 1);
        h->clearEvents();
        h->key(key);
        h->advance(1.2);
        EXPECT_EQ(scenes(), std::vector<std::string>{"StagePlayScene/none/0.0"});
    }
}

TEST_F(ResultTest, TapsDuringTheLeavingMoveAreLostAndTheMoveRunsOnce) {
    // A double tap on one button, a tap on the other and the back key, all within the move.
    struct Case {
        const char* first;
        std::vector<double> laterAt;  // seconds after the first tap
        bool laterOnReplay;
    };
    // The second case crosses the buttons: menu is tapped first and replay during the move, and
    // the menu must still win.
    for (const Case& c : {Case{"gameplay/result/b_menu.png", {0.05}, false},
                         Case{"gameplay/result/b_menu.png", {0.4, 0.7}, true},
                         Case{"gameplay/result/b_replay.png", {0.3, 0.6}, false}}) {
        SCOPED_TRACE(c.first);
        restart();
        musicPlaying(true);
        _Helper::learn_play = 2;
        open(10, 1);
        h->clearEvents();
        ASSERT_TRUE(h->tapImage(c.first));
        const double tapped = h->time();
        engine::Node* board = h->findImage("gameplay/result/box_win.png");
        ASSERT_NE(board, nullptr);
        for (const double at : c.laterAt) {
            // The step is worked out from the first tap, so the later moments do not drift: for
            // 0.7 after 0.4 it advances about 0.3 s.
            h->advance(tapped + at - h->time());
            ASSERT_TRUE(h->tapImage(c.laterOnReplay ? "gameplay/result/b_replay.png" : c.first));
            h->key(engine::KeyCode::Back);
            // A second accepted tap would add another move to the board, so exactly one running
            // action shows that it was dropped.
            EXPECT_EQ(board->getNumberOfRunningActions(), 1u) << "one move at " << at;
        }
        // One move of 1.0 s from the first tap: the board is out of sight then, and the scene
        // changes 0.1 s later, not a move's length after the last tap.
        h->advance(tapped + 1.02 - h->time());
        EXPECT_GT(board->getPositionY(), engine::Director::getInstance()->getVisibleSize().height) << "the move was restarted";
        EXPECT_TRUE(scenes().empty());
        h->advance(0.1);
        // The expected scene follows from the first button alone, whatever was tapped later.
        const bool replay = std::string(c.first).find("replay") != std::string::npos;
        EXPECT_EQ(scenes(), std::vector<std::string>{replay ? "Play2/none/0.0" : "StagePlayScene/none/0.0"});
        // A change scheduled by a later tap, at the latest 0.7 + 1.1 = 1.8 s after the first,
        // would have happened by now.
        h->advance(2.0);
        EXPECT_EQ(scenes().size(), 1u);
        int adverts = 0;
        // Other calls to the host may be recorded too, so only the advert requests are counted.
        for (const auto& e : h->events("host")) adverts += e.str("method") == "showAdInterstitial" ? 1 : 0;
        EXPECT_EQ(adverts, 1);
        EXPECT_EQ(plays("sound/theme.mp3"), 1);
    }
}

TEST_F(ResultTest, AReplayWithNoGameToOpenBringsTheBoardBackAndTheMenuButtonStillWorks) {
    // No game belongs to this choice, so the replay has nothing to open once the board has gone.
    _Helper::learn_play = 7;
    open(10, 1);
    h->clearEvents();
    engine::Node* board = h->findImage("gameplay/result/box_win.png");
    ASSERT_NE(board, nullptr);
    const engine::Vec2 home = board->getPosition();
    ASSERT_TRUE(h->tapImage("gameplay/result/b_replay.png"));
    // This is long enough for the board to leave and to come back.
    h->advance(2.5);
    EXPECT_TRUE(scenes().empty());
    EXPECT_NEAR(board->getPositionY(), home.y, 0.5f);
    // The refusal of taps during a move has to end when the board returns, otherwise the player
    // would be stuck on this screen.
    ASSERT_TRUE(h->tapImage("gameplay/result/b_menu.png"));
    h->advance(1.2);
    EXPECT_EQ(scenes(), std::vector<std::string>{"StagePlayScene/none/0.0"});
}

}  // namespace
