// The hub: three animated main buttons (learning, song, games), settings
// behind the parental gate, the video channel, the gift dropdown and the
// exit box on the device back key.
#pragma once

#include <array>
#include <memory>

#include "engine/layer.h"

namespace engine {
class Sprite;
class Button;
class MenuItemImage;
class Scale9Sprite;
}  // namespace engine
class ProfileChooser;

class MainMenu : public engine::Layer {
public:
    static std::shared_ptr<engine::Scene> createScene();
    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void btnCallBack(engine::Node* sender);
    void GoToSetting();
    void youtubeCallback();
    void giftCallback();
    void storeCallbac();
    void moregameCallback();
    void confirmClose();
    void gameExit();
    void gameReview();
    void motionButton(float dt);

    bool isExitBoxShown() const { return exitBoxShown_; }
    bool isGiftOpen() const { return giftOpen_; }

private:
    void openPageBehindGate(const char* screen);
    void buildMainButtons();
    void buildGift();
    void buildExitBox();
    void showExitBox();
    // Moves the box away; after 1.1 s the dimming goes and `then` runs. The
    // steps run on the dimming layer, so a gift tap (which stops the menu
    // layer's actions) cannot strand the menu dimmed and dead.
    void hideExitBox(bool clearFlagAtEnd);

    engine::Size visibleSize_;
    engine::Vec2 origin_;
    engine::Vec2 designOffset_;
    engine::Sprite* title_ = nullptr;
    // [part][k]: part 0 ring, 1 frame, 2 icon; k 0 "b_study", 1 "b_lagu", 2 "b_play".
    std::array<std::array<engine::Button*, 3>, 3> mainButtons_{};
    engine::MenuItemImage* settingsItem_ = nullptr;
    engine::Button* youtube_ = nullptr;
    engine::LayerColor* dimming_ = nullptr;
    engine::Sprite* exitBox_ = nullptr;
    engine::Sprite* exitText_ = nullptr;
    engine::Button* laterButton_ = nullptr;
    engine::Button* reviewButton_ = nullptr;
    engine::Button* closeButton_ = nullptr;
    bool exitBoxShown_ = false;
    engine::Button* gift_ = nullptr;
    engine::Button* arrow_ = nullptr;
    engine::Scale9Sprite* panel_ = nullptr;
    engine::Button* storeEntry_ = nullptr;
    engine::Button* moreGamesEntry_ = nullptr;
    bool giftOpen_ = false;
    ProfileChooser* profiles_ = nullptr;
};
