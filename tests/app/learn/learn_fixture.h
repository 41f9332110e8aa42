// Shared set-up of the learning-scene tests: a headless engine at the design
// size, a fresh audio manager, and look-ups into the recorded trace.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/MyAudioManager.h"
#include "support/harness.h"

namespace learn_test {

// One frame and a little: what an action or timer may lag behind its due time.
inline constexpr double kSlack = 1.5 / 60.0;

class LearnTest : public ::testing::Test {
protected:
    void SetUp() override { MyAudioManager::resetForTesting(); }

    // Runs the scene and lets its first frame pass.
    void open(std::shared_ptr<engine::Scene> scene) {
        h.run(std::move(scene));
        h.frames(1);
    }

    template <class T>
    T& layer() {
        auto* l = dynamic_cast<T*>(h.scene()->getChildren().front().get());
        if (!l) throw std::runtime_error("the running scene is not a " + std::string(typeid(T).name()));
        return *l;
    }

    // Paths of the sounds started since the last clear, in order.
    std::vector<std::string> played() const {
        std::vector<std::string> out;
        for (const auto& e : h.events("audio-play")) out.push_back(e.str("path"));
        return out;
    }
    int timesPlayed(const std::string& path) const {
        int n = 0;
        for (const auto& p : played()) n += p == path;
        return n;
    }
    // Time of the first start of `path` since the last clear; -1 if none.
    double startOf(const std::string& path) const {
        for (const auto& e : h.events("audio-play"))
            if (e.str("path") == path) return e.t;
        return -1;
    }
    // Scene changes since the last clear.
    std::vector<engine::TraceEvent> scenes() const { return h.events("scene"); }

    engine::Node& node(const std::string& picture, int n = 0) {
        engine::Node* found = h.findImage(picture, n);
        if (!found) throw std::runtime_error("nothing on screen shows " + picture);
        return *found;
    }
    engine::Node& named(const std::string& name) {
        engine::Node* found = h.findName(name);
        if (!found) throw std::runtime_error("nothing on screen is named " + name);
        return *found;
    }
    void tap(const std::string& picture, int n = 0) { h.tapNode(&node(picture, n)); }
    void tapNamed(const std::string& name) { h.tapNode(&named(name)); }

    test::Harness h;
};

}  // namespace learn_test
