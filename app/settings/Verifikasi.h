// The parental gate in front of the settings: a picture instruction "tap
// digit d, c times" (d 1..3, c 3..5, drawn anew each visit) and three digit
// buttons. Only a streak of exactly c right taps opens it.
#pragma once

#include <array>
#include <memory>

#include "engine/layer.h"

namespace engine {
class Button;
class Sprite;
}  // namespace engine

class Verifikasi : public engine::Layer {
public:
    static std::shared_ptr<engine::Scene> createScene();
    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void CheckCallBack(int digit);
    void backClick();

    int targetDigit() const { return digit_; }
    int requiredCount() const { return count_; }
    int streak() const { return streak_; }

private:
    void open();

    int digit_ = 1;
    int count_ = 1;
    int streak_ = 0;
    engine::Size visibleSize_;
    engine::Vec2 designOffset_;
    engine::Sprite* title_ = nullptr;
    engine::Sprite* panel_ = nullptr;
    std::array<engine::Button*, 3> digits_{};  // digit buttons 1, 2, 3
    engine::Button* back_ = nullptr;
};
