// The one way a screen is made: a new scene holding one new layer of the
// screen's class. A layer whose creation fails leaves the scene empty.
#pragma once

#include <memory>
#include <utility>

#include "engine/layer.h"
#include "shell/MyAudioManager.h"

template <class LayerT, class... Args>
std::shared_ptr<engine::Scene> makeSceneWith(Args&&... args) {
    auto scene = engine::Scene::create();
    auto layer = std::make_shared<LayerT>(std::forward<Args>(args)...);
    // Every screen's buttons sound the tap.
    MyAudioManager::getInstance()->preloadSfx(*layer, "sound/touch.mp3");
    if (layer->init()) scene->addChild(layer);
    return scene;
}
