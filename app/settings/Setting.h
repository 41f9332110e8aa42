// The settings behind the parental gate: music on and off, rating, the
// maker's store page, mail, the maker's social page, the credits and the
// usage report. The buttons drop in from above and work while they fall.
#pragma once

#include <memory>

#include "engine/layer.h"

namespace engine {
class Button;
class Sprite;
}  // namespace engine

class Setting : public engine::Layer {
public:
    static std::shared_ptr<engine::Scene> createScene();
    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void musicCallBack();
    void rateCallBack();
    void moregameCallBack();
    void mailCallBack();
    void facebookCallBack();
    void goToCredit();
    void laporanCallBack();
    // The children of this device and their progress.
    void profilCallBack();
    void nextCallback();

    bool isMusicReady() const { return musicReady_; }

private:
    engine::Button* addDropping(const char* picture, const char* name, engine::Vec2 final, float dropTime,
                                void (Setting::*handler)());

    engine::Size visibleSize_;
    engine::Sprite* title_ = nullptr;
    engine::Button* back_ = nullptr;
    engine::Button* music_ = nullptr;
    engine::Button* rate_ = nullptr;
    engine::Button* moreApps_ = nullptr;
    engine::Button* mail_ = nullptr;
    engine::Button* social_ = nullptr;
    engine::Button* credits_ = nullptr;
    engine::Button* report_ = nullptr;
    bool musicReady_ = true;
};
