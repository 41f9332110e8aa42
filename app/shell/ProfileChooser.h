// Who is playing, on the main menu: the chosen child's avatar with their name
// in the bottom-left corner; a tap opens every child's avatar over a dimmed
// menu, and a tap on one chooses that child. Adding, renaming and removing
// children is for the parents, in the settings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/layer.h"

namespace engine {
class Button;
class Label;
class Sprite;
}  // namespace engine

class ProfileChooser : public engine::Layer {
public:
    static std::shared_ptr<ProfileChooser> create();
    bool init() override;
    bool onTouchBegan(engine::Touch& touch) override;

    void open();
    void close();
    void choose(int64_t id);
    bool isOpen() const { return open_; }
    // Asked before opening (the menu says no while its exit box is up).
    std::function<bool()> mayOpen;

    // "menu/avatar/<n+1>.png" of avatar index n.
    static std::string avatarPicture(int avatar);

private:
    void showChosen();

    engine::Button* corner_ = nullptr;
    engine::Label* cornerName_ = nullptr;
    engine::Layer* panel_ = nullptr;
    bool open_ = false;
};
