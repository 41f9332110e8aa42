// A button whose screen is not built yet sounds the tap and nothing else:
// the tap gate, the music and the counters stay as they were, one log line
// says why, and the menu still leaves by its other ways. Each screen is
// withheld in turn, so the test holds for any later gap too.
#include <functional>
#include <string>
#include <vector>

#include "app/games/game_test_support.h"
#include "games/GameScenes.h"
#include "games/StagePlayScene.h"
#include "shell/MainMenu.h"
#include "shell/ScreenTable.h"

namespace {

using gametest::GameTest;

// Withholds a screen for the scope.
class Withheld {
public:
    explicit Withheld(std::string name) : name_(std::move(name)), saved_(swapScreenForTesting(name_, nullptr)) {}
    ~Withheld() { swapScreenForTesting(name_, saved_); }
    Withheld(const Withheld&) = delete;
    Withheld& operator=(const Withheld&) = delete;

private:
    std::string name_;
    ScreenFactory saved_;
};

struct DeadCase {
    std::string screen;
    bool onGameMenu;
    std::function<bool(test::Harness&)> tap;
    std::string label;
};

std::vector<DeadCase> deadCases() {
    std::vector<DeadCase> cases{
        {"Belajar", false, [](test::Harness& h) { return h.tapName("b_study", 2); }, "learning"},
        {"Zarirur", false, [](test::Harness& h) { return h.tapName("b_lagu", 2); }, "song"},
        {"StagePlayScene", false, [](test::Harness& h) { return h.tapName("b_play", 2); }, "games"},
        {"Verifikasi", false, [](test::Harness& h) { return h.tapImage("menu/b_setting.png"); }, "settings"},
        {"Marketplace", false, [](test::Harness& h) { return h.tapImage("menu/gift/b_wrenharbor_store.png"); },
         "store"},
        {"MoreGames", false, [](test::Harness& h) { return h.tapImage("menu/gift/b_more_games.png"); },
         "more games"},
    };
    for (int game = 1; game <= 6; ++game) {
        const std::string picture = "stage/bermain" + std::to_string(game) + ".png";
        cases.push_back({gameSceneName(game), true, [picture](test::Harness& h) { return h.tapImage(picture); },
                         "game " + std::to_string(game)});
    }
    return cases;
}

class DeadButtonTest : public GameTest {
protected:
    std::vector<std::string> soundsStarted() const {
        std::vector<std::string> out;
        for (const auto& e : h->events("audio-play")) out.push_back(e.str("path"));
        return out;
    }
    // Log lines besides the audio manager's own line for each sound.
    std::vector<std::string> logLines() const {
        std::vector<std::string> out;
        for (const auto& e : h->events("log"))
            if (e.str("text").rfind("id: ", 0) != 0) out.push_back(e.str("text"));
        return out;
    }
};

TEST_F(DeadButtonTest, AButtonOfAMissingScreenOnlySoundsTheTapAndTheMenuLivesOn) {
    for (const DeadCase& c : deadCases()) {
        SCOPED_TRACE(c.label + " -> " + c.screen);
        restart();
        const Withheld gap(c.screen);
        musicPlaying(true);
        h->engine().settings().setBoolForKey("is_show_gift", true);  // the store entries in reach
        h->run(c.onGameMenu ? StagePlayScene::createScene() : MainMenu::createScene());
        h->advance(3.0);  // buttons slid in, greeting over
        h->clearEvents();

        ASSERT_TRUE(c.tap(*h));
        h->advance(3.0);  // past any press animation and wait before a replacement
        EXPECT_EQ(soundsStarted(), std::vector<std::string>{"sound/touch.mp3"});
        EXPECT_TRUE(h->events("scene").empty());
        EXPECT_TRUE(h->events("store").empty()) << "a counter moved";
        EXPECT_TRUE(_Helper::ISSEKALI);
        EXPECT_TRUE(MyAudioManager::getInstance()->isBgmPlaying());
        const auto logs = logLines();
        ASSERT_EQ(logs.size(), 1u) << testing::PrintToString(logs);
        EXPECT_NE(logs[0].find(c.screen), std::string::npos) << logs[0];

        // The menu still leaves: the game menu by its back key, the main menu
        // by another of its main buttons.
        h->clearEvents();
        if (c.onGameMenu) {
            h->key(engine::KeyCode::Back);
        } else {
            ASSERT_TRUE(h->tapName(c.screen == "StagePlayScene" ? "b_study" : "b_play", 2));
        }
        h->advance(2.5);
        const auto opened = h->events("scene");
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].str("name"),
                  c.onGameMenu ? "MainMenu" : c.screen == "StagePlayScene" ? "Belajar" : "StagePlayScene");
    }
}

}  // namespace
