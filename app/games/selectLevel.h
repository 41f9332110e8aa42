// The level choice: three levels, each a range of letter numbers from which
// the chosen game draws its questions. No tap gate: any tap leaves at once.
#pragma once

#include <memory>

#include "engine/layer.h"

class selectLevel : public engine::Layer {
public:
    static std::shared_ptr<engine::Scene> createScene();

    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void goToGamePlay2(engine::Node* sender);
    // "Latihan": the chosen game with questions from the child's own weak items.
    void goToLatihan();
    void goToStage();
};
