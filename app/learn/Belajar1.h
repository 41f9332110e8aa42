// Letter cards, list mode: one letter at a time with its name and sound,
// stepped by the arrows or automatically every 2 s.
#pragma once

#include <memory>

#include "engine/layer.h"
#include "learn/LearnCommon.h"

namespace engine {
class Button;
class Label;
class MenuItemImage;
class Sprite;
}  // namespace engine

class Belajar1 : public engine::Layer {
public:
    static std::shared_ptr<engine::Scene> createScene();

    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void GoToBelajar();
    void PlaySound();
    void NextObject();
    void PrevObject();
    void Otomatis();
    void Otomatis_time(float elapsed);
    void Opsi1Clicked();
    void Opsi2Clicked();

    int currentIndex() const { return index_; }
    bool isAutomatic() const { return automatic_; }

private:
    void showLetter();
    void step(engine::MenuItemImage* arrow, int index);

    int index_ = 0;
    bool automatic_ = false;
    bool autoReady_ = true;
    engine::Vec2 letterRest_;

    engine::Sprite* letter_ = nullptr;
    engine::Label* name_ = nullptr;
    learn::ListModeParts parts_;  // back, sound, card, arrows, automatic
};
