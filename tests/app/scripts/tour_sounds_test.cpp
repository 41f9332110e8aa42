// Every short sound of the tours is decoded while its scene is built, the
// first showing too: none is left to be decoded in the frame it first sounds.
// The tours are played headless from the launch, as the runner plays them,
// on an audio backend that keeps the set of decoded files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/script_driver.h"
#include "shell/GameApp.h"
#include "shell/MyAudioManager.h"
#include "shell/_Helper.h"
#include "support/decoding_audio.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

// The script without its shots and quits.
std::string tourText(const std::string& name) {
    std::ifstream in(fs::path(__FILE__).parent_path() / name);
    std::string out, line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb != "shot" && verb != "quit") out += line + "\n";
    }
    return out;
}

// Plays `tour` from the launch; "Scene: path" of every sound decoded by a play,
// and the warning of every declared sound that is missing.
std::vector<std::string> soundsDecodedOnPlay(const std::string& tour) {
    MyAudioManager::resetForTesting();
    _Helper::learn_play = 1;
    _Helper::ISSEKALI = true;
    test::DecodingAudioBackend* backend = nullptr;
    test::HarnessConfig config;
    config.backends = [&backend](engine::EngineConfig& c) {
        auto owned = std::make_unique<test::DecodingAudioBackend>();
        backend = owned.get();
        c.audio = std::move(owned);
    };
    test::Harness h(config);
    GameApp app;
    EXPECT_TRUE(h.launch(app));
    engine::ScriptDriver driver(engine::ScriptDriver::Hooks{});
    EXPECT_TRUE(driver.loadText(tour, tourText(tour))) << driver.error();
    std::vector<std::string> late;
    size_t seen = 0;
    for (int frame = 0; frame < 60 * 900 && driver.runDue(false) == engine::ScriptDriver::Status::Running;
         ++frame) {
        h.frames(1);
        driver.frameDone(test::Harness::kFrame);
        for (; seen < backend->decodedOnPlay.size(); ++seen)
            late.push_back(h.rootClass() + ": " + backend->decodedOnPlay[seen]);
    }
    EXPECT_EQ(driver.status(), engine::ScriptDriver::Status::Done) << driver.error();
    // A declared sound that is not in the tree would be decoded nowhere.
    for (const auto& e : h.events("log"))
        if (e.str("text").find("declares a missing sound") != std::string::npos) late.push_back(e.str("text"));
    return late;
}

TEST(TourSounds, EveryShortSoundIsDecodedWhenItsSceneIsBuiltNotWhenItFirstSounds) {
    for (const char* tour : {"learn_tour.txt", "games_tour.script", "song_tour.txt"}) {
        SCOPED_TRACE(tour);
        std::string list;
        for (const auto& l : soundsDecodedOnPlay(tour)) list += "\n  " + l;
        EXPECT_TRUE(list.empty()) << "decoded in the frame of their first play, or missing:" << list;
    }
}

}  // namespace
