#include "games/GameScenes.h"

#include <cmath>

#include "engine/action.h"
#include "engine/engine.h"
#include "engine/label.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"
#include "shell/MyAudioManager.h"
#include "shell/ScreenTable.h"
#include "shell/_Helper.h"

const char* gameSceneName(int learnPlay) {
    // In the order of the game menu's buttons.
    static constexpr const char* kScenes[6] = {"Play1", "Play2", "Play6", "Play4", "Play3", "Play5"};
    return learnPlay >= 1 && learnPlay <= 6 ? kScenes[learnPlay - 1] : "";
}

std::shared_ptr<engine::Scene> makeGameScene(int learnPlay) {
    const ScreenFactory factory = openableScreen(gameSceneName(learnPlay));
    return factory ? factory() : nullptr;
}

void addSparkle(engine::Node* parent, engine::Vec2 position) {
    auto sparkle = engine::ParticleSystem::create("gameplay/bintang_particle.plist");
    if (!sparkle) return;
    sparkle->setAutoRemoveOnFinish(true);
    sparkle->setPosition(position);
    parent->addChild(sparkle);
}

std::string clockText(float timeLeft) {
    const int s = static_cast<int>(std::floor(timeLeft));
    const int m = s / 60;
    const int sec = s - 60 * m;
    return std::string(s <= 599 ? "0" : "") + _Helper::ToString(m) + ":" + (sec < 10 ? "0" : "") +
           _Helper::ToString(sec);
}

MyAudioManager* audio() {
    return MyAudioManager::getInstance();
}

int randomIn(int low, int high) {
    return engine::Engine::get().random().range(low, high);
}

std::shared_ptr<engine::Sprite> makeCountBox(const CountBoxLook& look, const std::string& icon,
                                             const std::string& text, engine::Label*& count) {
    auto box = engine::Sprite::create("gameplay/box-top.png");
    auto mark = engine::Sprite::create(icon);
    mark->setPosition(look.iconX, box->getContentSize().height / 2);
    mark->setScale(look.iconScale);
    box->addChild(mark);
    auto label = engine::Label::createWithTTF(text, look.font, look.fontSize);
    label->setTextColor(engine::Color4B::WHITE);
    label->setPosition(look.countAt);
    box->addChild(label);
    count = label.get();
    return box;
}
