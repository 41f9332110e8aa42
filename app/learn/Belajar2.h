// Letter cards, grid mode: the 28 letters on a panel; a tapped letter zooms
// up on a card with its name and sound. Automatic mode highlights one letter
// after another every 2 s.
#pragma once

#include <array>
#include <memory>

#include "engine/layer.h"

namespace engine {
class Label;
class MenuItemImage;
class Sprite;
}  // namespace engine

class Belajar2 : public engine::Layer {
public:
    static std::shared_ptr<engine::Scene> createScene();

    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void AnimasiBelajar(engine::Node* sender, int index);
    void ZoomOut(float elapsed);
    void Otomatis();
    void Otomatis_time(float elapsed);
    void GoToBelajar();
    void Opsi1Clicked();
    void Opsi2Clicked();

    int currentIndex() const { return index_; }
    bool isReady() const { return ready_; }
    bool isAutomatic() const { return automatic_; }

private:
    int index_ = 0;
    bool ready_ = true;
    bool automatic_ = false;
    engine::Size visibleSize_;
    engine::Vec2 visibleOrigin_;

    engine::MenuItemImage* backItem_ = nullptr;
    engine::MenuItemImage* autoItem_ = nullptr;
    std::array<engine::MenuItemImage*, 28> grid_{};
    engine::Sprite* card_ = nullptr;
    engine::Sprite* cardLetter_ = nullptr;
    engine::Label* cardName_ = nullptr;
};
