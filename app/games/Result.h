// The result screen that ends every game: the score and up to three stars
// popping in over turning rays; back to the game menu or replay the same
// game with the same level.
#pragma once

#include <memory>

#include "engine/layer.h"
#include "engine/sprite.h"

// Handed over by the scene factory, read by the screen's creation.
extern int score_result;
extern int bintang_result;

class Result : public engine::Layer {
public:
    // Stores (score, stars) in the two globals, then makes the screen.
    static std::shared_ptr<engine::Scene> createScene(int score, int stars);

    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void levelClick();
    void reloadClick();

private:
    // Moves the board away upwards, then opens `next` (made at that moment).
    void leave(std::shared_ptr<engine::Scene> (*next)());

    engine::Sprite* board_ = nullptr;
    engine::Sprite* rays1_ = nullptr;
    engine::Sprite* rays2_ = nullptr;
    engine::Sprite* stars_[3] = {nullptr, nullptr, nullptr};
    bool leaving_ = false;
};
