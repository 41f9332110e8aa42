/*
 * Cuts the shared background to the visible size and plays the tap sound for the settings scenes.
 */
#include "settings/SettingsCommon.h"

#include "shell/MyAudioManager.h"

namespace settings {

std::shared_ptr<engine::Sprite> visibleBackground(engine::Size vs) {
    auto bg = engine::Sprite::create("menu/bg.png");
    const engine::Size full = bg->getContentSize();
    // A picture without a size is left uncut. One of 1600 x 900 on a visible 1280 x 768 is cut
    // from (160, 66).
    if (full.width > 0.f && full.height > 0.f)
        bg->setTextureRect(
            engine::Rect{(full.width - vs.width) * 0.5f, (full.height - vs.height) * 0.5f, vs.width, vs.height});
    bg->setPosition(vs.width * 0.5f, vs.height * 0.5f);
    return bg;
}

void playTouch() { MyAudioManager::getInstance()->playSfx("sound/touch.mp3", 1.0f, false); }

}  // namespace settings
