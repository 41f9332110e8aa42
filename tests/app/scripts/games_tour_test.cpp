// Plays the games tour script through the script driver, as the headless
// runner does, with the SDL software renderer so that its shots hold real
// pixels. Shots go to $LM_SHOT_DIR, or to "shots" in the working folder.
#include <gtest/gtest.h>

#if LM_TEST_HAVE_SDL
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/script_driver.h"
#include "shell/MainMenu.h"
#include "shell/MyAudioManager.h"
#include "shell/_Helper.h"
#include "support/harness.h"
#include "support/sdl_backends.h"

namespace {

namespace fs = std::filesystem;

fs::path shotDir() {
    // A variable that is set but empty counts as unset.
    const char* env = std::getenv("LM_SHOT_DIR");
    return env && *env ? fs::path(env) : fs::current_path() / "shots";
}

bool writePng(const fs::path& path, const std::vector<uint8_t>& rgba, int w, int h) {
    // The surface borrows the caller's pixels without copying, so rgba must hold w * h * 4 bytes
    // and outlive it. The const_cast is there because SDL takes a plain pointer; saving only
    // reads. Freeing the surface leaves the vector's memory alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), w, h, 32, w * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, path.string().c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

TEST(GamesTour, AllSixGamesAreVisitedFourToTheirResultScreenAndTheReplayOpensTheSameGame) {
    // Declared before the harness, so it is destroyed after it and video outlasts the backends
    // that draw with it.
    test::SdlVideo video;
    ASSERT_TRUE(video.ok());
    MyAudioManager::resetForTesting();
    // These are static and keep what an earlier test left, so they are set before any scene is
    // built.
    _Helper::learn_play = 1;
    _Helper::ISSEKALI = true;
    test::HarnessConfig config;
    config.backends = [](engine::EngineConfig& c) { test::useSdlBackends(c); };
    test::Harness h(config);

    const fs::path out = shotDir();
    fs::create_directories(out);
    std::vector<std::string> shots;
    engine::ScriptDriver::Hooks hooks;
    // The hook holds references to shots and out, which are declared before the driver and so
    // outlive it.
    hooks.savePng = [&](const std::string& file, const std::vector<uint8_t>& rgba, int w, int hh) {
        shots.push_back(file);
        return writePng(out / file, rgba, w, hh);
    };
    engine::ScriptDriver driver(hooks);
    // Found next to this source file, whatever the working folder is.
    const fs::path script = fs::path(__FILE__).parent_path() / "games_tour.script";
    ASSERT_TRUE(driver.loadFile(script.string())) << driver.error();

    // The runner starts at the splash; the script's first wait covers it, and here the main menu stands.
    h.run(MainMenu::createScene());
    // Due commands run before each frame, so that frame already sees their input. The bound is
    // 36000 frames, ten minutes at 60 per second; a script that hangs leaves the loop still
    // Running and fails the status check.
    for (int frame = 0; frame < 60 * 600 && driver.runDue(false) == engine::ScriptDriver::Status::Running;
         ++frame) {
        h.frames(1);
        driver.frameDone(test::Harness::kFrame);
    }
    ASSERT_EQ(driver.status(), engine::ScriptDriver::Status::Done) << driver.error();
    EXPECT_EQ(driver.exitCode(), engine::ScriptDriver::kOk);
    EXPECT_EQ(shots.size(), 16u);

    std::vector<std::string> visited;
    for (const auto& e : h.events("scene")) visited.push_back(e.str("name"));
    // Play1, Result, Play1 is the replay. Games 1, 2, 3 and 5 reach Result, while 6 and 4 return
    // to StagePlayScene without it; Play4 also opens without selectLevel.
    const std::vector<std::string> expected = {"MainMenu", "StagePlayScene", "selectLevel",    "Play1",
                                               "Result",   "Play1",          "StagePlayScene", "selectLevel",
                                               "Play2",    "Result",         "StagePlayScene", "selectLevel",
                                               "Play3",    "Result",         "StagePlayScene", "selectLevel",
                                               "Play6",    "StagePlayScene", "Play4",          "StagePlayScene",
                                               "selectLevel", "Play5",       "Result"};
    EXPECT_EQ(visited, expected);
}

}  // namespace

#endif  // LM_TEST_HAVE_SDL
