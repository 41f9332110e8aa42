// The splash: the maker's logo with its jingle, then the mascot's animation
// with its sound, then a fade into the main menu. It cannot be skipped.
#pragma once

#include <memory>

#include "engine/layer.h"

namespace engine {
class Sprite;
}

class HelloWorld : public engine::Layer {
public:
    static std::shared_ptr<engine::Scene> createScene();
    bool init() override;

    void Tumbo();     // second stage, from the logo's sequence
    void GoToMenu();  // fades to the main menu

private:
    engine::Size visibleSize_;
    engine::Vec2 designOffset_;
    engine::Sprite* logo_ = nullptr;
    engine::Node* intro_ = nullptr;
};
