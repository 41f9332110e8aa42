// Fish pond: a voice names a letter, bubbles carrying letters sink from the
// top, and the child drags those with the named letter into the fish's
// aquarium. +10 per right bubble, -5 per wrong one (the fish pulls a face),
// a new letter after every fifth right bubble, 60 seconds.
#pragma once

#include "shell/Practice.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/sprite.h"

class Play5 : public engine::Layer {
public:
    static constexpr float kGameSeconds = 60.f;

    static std::shared_ptr<engine::Scene> createScene();

    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;
    bool onTouchBegan(engine::Touch& touch) override;
    void onTouchMoved(engine::Touch& touch) override;
    void onTouchEnded(engine::Touch& touch) override;
    void onTouchCancelled(engine::Touch& touch) override;
    void update(float dt) override;

    void AddBubble(float dt);
    void BubblePass(engine::Sprite* bubble);
    void BubbleClick(engine::Sprite* bubble);
    void playCurrentQuestion();
    void soundCallBack();
    void backClickCallBack();
    void backCallBack();

    // Stars for a final score.
    static int starsForScore(int score);
    // The name of a bubble carrying `letter`.
    static std::string bubbleName(int letter);

private:
    // Takes the bubble out of the list and the scene; false if it was no longer in the list.
    bool takeBubble(engine::Sprite* bubble);
    void swim();
    void showScore();
    int nextTarget();

    engine::Vec2 origin_;
    std::vector<std::shared_ptr<engine::Sprite>> bubbles_;
    int rightCount_ = 0;
    int targetLetter_ = 0;
    int rangeLow_ = 0;
    int rangeHigh_ = 10;
    std::unique_ptr<Practice> latihan_;  // "Latihan" chosen instead of a level
    int score_ = 0;
    std::shared_ptr<engine::Sprite> dragged_;
    bool dragging_ = false;
    float timeLeft_ = kGameSeconds;
    // Set once the scene is on its way out (back or the end of the clock): the other way is closed.
    bool leaving_ = false;

    engine::Label* timeLabel_ = nullptr;
    engine::Label* scoreLabel_ = nullptr;
    engine::Sprite* scoreBox_ = nullptr;
    engine::Sprite* timeBox_ = nullptr;
    engine::Sprite* aquarium_ = nullptr;
    engine::Sprite* fish_ = nullptr;
    engine::Button* backButton_ = nullptr;
    engine::Button* soundButton_ = nullptr;
};
