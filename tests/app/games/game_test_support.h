// Shared set-up of the game scene tests: a fresh harness, a fresh audio
// manager and the run-time state of a fresh process, plus trace look-ups.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/label.h"
#include "settings/Verifikasi.h"
#include "shell/MyAudioManager.h"
#include "shell/_Helper.h"
#include "support/harness.h"

namespace gametest {

class GameTest : public ::testing::Test {
protected:
    void SetUp() override { restart(); }
    void TearDown() override { h.reset(); }

    void restart() {
        h.reset();
        MyAudioManager::resetForTesting();
        Verifikasi::forgetTries();
        _Helper::learn_play = 1;
        _Helper::random_min = 1;
        _Helper::random_max = 28;
        _Helper::ISSEKALI = true;
        _Helper::KLIKBUTTON = 0;
        h = std::make_unique<test::Harness>();
    }

    template <class T>
    T* root() const {
        auto* scene = h->scene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front().get());
    }

    int plays(const std::string& path) const {
        int n = 0;
        for (const auto& e : h->events("audio-play")) n += e.str("path") == path ? 1 : 0;
        return n;
    }
    std::vector<double> playTimes(const std::string& path) const {
        std::vector<double> t;
        for (const auto& e : h->events("audio-play"))
            if (e.str("path") == path) t.push_back(e.t);
        return t;
    }
    // Path of the last sound started whose path begins with `prefix`, "" if none.
    std::string lastPlayStartingWith(const std::string& prefix) const {
        std::string found;
        for (const auto& e : h->events("audio-play"))
            if (e.str("path").rfind(prefix, 0) == 0) found = e.str("path");
        return found;
    }
    // The scene changes so far as "Name/transition/duration".
    std::vector<std::string> scenes() const {
        std::vector<std::string> out;
        for (const auto& e : h->events("scene")) {
            char duration[16];
            std::snprintf(duration, sizeof duration, "%.1f", e.num("duration"));
            out.push_back(e.str("name") + "/" + e.str("transition") + "/" + duration);
        }
        return out;
    }
    // Music on or off in the settings, with the theme playing as the menus leave it.
    void musicPlaying(bool on) {
        h->engine().settings().setBoolForKey("bgmusic_play", on);
        if (on) {
            MyAudioManager::getInstance()->setBgmVolume(0.3f);
            MyAudioManager::getInstance()->playBgm("sound/theme.mp3");
        }
    }
    // Volumes set on the theme's id since the last time it started.
    std::vector<double> themeVolumes() const {
        std::vector<double> out;
        int64_t id = -1;
        for (const auto& e : h->events()) {
            if (e.ev == "audio-play" && e.str("path") == "sound/theme.mp3") {
                id = static_cast<int64_t>(e.num("id"));
                out.clear();
            } else if (e.ev == "audio-volume" && static_cast<int64_t>(e.num("id")) == id) {
                out.push_back(e.num("volume"));
            }
        }
        return out;
    }

    std::unique_ptr<test::Harness> h;
};

// The first label under `node` (depth first), or null.
inline engine::Label* labelIn(engine::Node* node) {
    if (!node) return nullptr;
    for (const auto& c : node->getChildren()) {
        if (auto* l = dynamic_cast<engine::Label*>(c.get())) return l;
        if (auto* l = labelIn(c.get())) return l;
    }
    return nullptr;
}

}  // namespace gametest
