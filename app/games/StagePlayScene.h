// The game menu: six picture buttons, one per game, that slide in and lead
// to the level choice (or straight to the drag game); back leads to the main
// menu. One accepted tap per visit.
#pragma once

#include <memory>

#include "engine/layer.h"
#include "engine/menu.h"

class StagePlayScene : public engine::Layer {
public:
    static std::shared_ptr<engine::Scene> createScene();

    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void stageCallBack(engine::Node* sender);
    void stageButtonCallBack(engine::Node* button);
    void backCallBack();

private:
    float ox_ = 0.f;
    float oy_ = 0.f;
    engine::MenuItemImage* backItem_ = nullptr;
};
