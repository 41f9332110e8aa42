// Memory cards on the Ferris wheel: three deals of 4, 6 and 8 cards hang on
// the wheel, each letter on two of them; after a preview the child opens two
// at a time, pairs stay open, and when a deal is all open the wheel turns and
// the next deal comes. 100 points and three stars after the third.
#pragma once

#include "shell/Practice.h"

#include <memory>
#include <vector>

#include "engine/button.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "games/FlipCard.h"

class Play6 : public engine::Layer {
public:
    static constexpr float kRadius = 241.f;

    static std::shared_ptr<engine::Scene> createScene();
    ~Play6() override;

    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;
    void update(float dt) override;

    void InitializeFlipCard(int count);
    void flipCardCallBack(FlipCard* card);
    void flipCardCallBack2(FlipCard* card);
    bool AllCardOpened() const;
    void benarCallBack();
    void backClickCallback();
    void backCallBack();

    const std::vector<std::unique_ptr<FlipCard>>& cards() const { return cards_; }

private:
    void removeCards();

    int dealsLeft_ = 3;
    int dealNumber_ = 0;
    std::vector<std::unique_ptr<FlipCard>> cards_;
    int openLetter_ = -1;
    FlipCard* firstCard_ = nullptr;
    FlipCard* secondCard_ = nullptr;
    int lockedCard_ = -1;
    // Set once the scene is on its way out: the back action acts once, and no deal or result follows it.
    bool leaving_ = false;
    std::unique_ptr<Practice> latihan_;  // "Latihan" chosen instead of a level

    engine::Button* backButton_ = nullptr;
    engine::Sprite* stand_ = nullptr;
    engine::Sprite* wheel_ = nullptr;
};
