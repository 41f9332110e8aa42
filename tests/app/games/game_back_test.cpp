// Leaving each game for the game menu: the back button or key, the press
// animation only from the button, the theme restarted only when music is on,
// and the music turned down while a game runs.
#include <string>

#include "game_test_support.h"
#include "games/Play1.h"
#include "games/Play2.h"
#include "games/Play3.h"

namespace {

using gametest::GameTest;

struct Case {
    const char* game;
    std::shared_ptr<engine::Scene> (*create)();
    double leavesAfter;  // seconds from the back action to the scene change
    const char* opens;
};
const Case kGames[] = {
    {"Play1", &Play1::createScene, 1.0, "StagePlayScene/none/0.0"},
    {"Play2", &Play2::createScene, 0.5, "StagePlayScene/fade/0.5"},
    {"Play3", &Play3::createScene, 0.5, "StagePlayScene/fade/0.5"},
};

class GameBackTest : public GameTest {};

TEST_F(GameBackTest, EnteringAGameTurnsTheThemeDownToATenth) {
    for (const Case& c : kGames) {
        SCOPED_TRACE(c.game);
        restart();
        musicPlaying(true);
        h->run(c.create());
        h->frames(1);
        ASSERT_FALSE(themeVolumes().empty());
        EXPECT_NEAR(themeVolumes().back(), 0.1, 1e-6);
    }
}

TEST_F(GameBackTest, BackLeavesForTheGameMenuAndRestartsTheThemeOnlyWhenMusicIsOn) {
    for (const Case& c : kGames) {
        for (const bool music : {true, false}) {
            for (const bool viaKey : {true, false}) {
                SCOPED_TRACE(std::string(c.game) + (music ? ", music on" : ", music off") +
                             (viaKey ? ", back key" : ", back button"));
                restart();
                musicPlaying(music);
                h->run(c.create());
                h->advance(3.0);  // a question is being asked
                h->clearEvents();
                engine::Node* back = h->findImage("stage/b_back.png");
                ASSERT_NE(back, nullptr);
                if (viaKey) {
                    h->key(engine::KeyCode::Back);
                } else {
                    ASSERT_TRUE(h->tapNode(back));
                }
                EXPECT_EQ(plays("sound/touch.mp3"), 1);
                EXPECT_EQ(plays("sound/theme.mp3"), music ? 1 : 0);
                if (music) {
                    ASSERT_EQ(themeVolumes().size(), 1u);
                    EXPECT_NEAR(themeVolumes()[0], 0.3, 1e-6);
                }
                h->advance(0.1);
                EXPECT_EQ(back->getScale() < 0.99f, !viaKey) << "press animation only from the button";
                h->key(engine::KeyCode::Back);  // the gate is closed now
                EXPECT_EQ(plays("sound/touch.mp3"), 1);
                h->advance(c.leavesAfter - 0.15);
                EXPECT_TRUE(scenes().empty());
                h->advance(0.1);
                EXPECT_EQ(scenes(), std::vector<std::string>{c.opens});
            }
        }
    }
}

TEST_F(GameBackTest, BackDuringTheLastAnswersFeedbackStillLeadsToTheGameMenu) {
    // Guess the reading: the twentieth answer (a wrong one, whose next step
    // comes 1.0 s after the tap) is pending when the child leaves 0.5 s after
    // it; the game must not open the result screen on its way out.
    h->run(Play1::createScene());
    auto wrongTile = [&]() -> engine::Button* {
        const std::string heard = lastPlayStartingWith("sound/hijaiyah/");
        for (const auto& n : root<Play1>()->getChildren()) {
            auto* tile = dynamic_cast<engine::Button*>(n.get());
            if (tile && tile->getName().rfind("jawab_", 0) == 0 &&
                heard != "sound/hijaiyah/" + tile->getName().substr(6) + ".mp3")
                return tile;
        }
        return nullptr;
    };
    for (int q = 1; q <= 20; ++q) {
        for (int i = 0; i < 300 && !(wrongTile() && wrongTile()->isEnabled()); ++i) h->frames(1);
        ASSERT_TRUE(h->tapNode(wrongTile())) << q;
        if (q < 20) h->advance(1.0);
    }
    EXPECT_EQ(plays("sound/salah.mp3"), 20);
    h->advance(0.5);
    h->key(engine::KeyCode::Back);
    h->advance(2.0);
    EXPECT_EQ(h->rootClass(), "StagePlayScene");
    for (const auto& s : scenes()) EXPECT_EQ(s.rfind("Result", 0), std::string::npos) << s;
}

}  // namespace
