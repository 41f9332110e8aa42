// The replay popup after the song: a ten-second countdown in the question,
// the song again when it runs out or on the replay button, the main menu on
// the menu button or the back key, and the sibling song app's store page.
#pragma once

#include <memory>

#include "engine/label.h"
#include "engine/layer.h"

class Ulangi : public engine::Layer {
public:
    static constexpr float kCountdown = 10.f;

    static std::shared_ptr<engine::Scene> createScene();

    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void hitung(float dt);
    void laguGooplePlay();
    void backToMenu();
    void repeatCB();

    float remaining() const { return countLeft; }
    const engine::Label* countText() const { return countLabel; }

private:
    engine::Label* countLabel = nullptr;
    float countLeft = kCountdown;
    bool leaving_ = false;
};
