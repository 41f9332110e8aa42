// Small pieces the settings-area scenes share: the background cut to the
// visible area and the tap sound.
#pragma once

#include <memory>

#include "engine/sprite.h"

namespace settings {

// "menu/bg.png" cut to the visible size (the middle of the picture), centred.
std::shared_ptr<engine::Sprite> visibleBackground(engine::Size visible);
// "sound/touch.mp3" as an effect.
void playTouch();

}  // namespace settings
