#include "games/GameScenes.h"

#include <cmath>

#include "engine/action.h"
#include "engine/particle_system.h"
#include "games/Play1.h"
#include "games/Play2.h"
#include "games/Play3.h"
#include "games/Play4.h"
#include "games/Play5.h"
#include "games/Play6.h"
#include "shell/_Helper.h"

std::shared_ptr<engine::Scene> makeGameScene(int learnPlay) {
    switch (learnPlay) {
        case 1:
            return Play1::createScene();
        case 2:
            return Play2::createScene();
        case 3:
            return Play6::createScene();
        case 4:
            return Play4::createScene();
        case 5:
            return Play3::createScene();
        case 6:
            return Play5::createScene();
        default:
            return nullptr;
    }
}

void addSparkle(engine::Node* parent, engine::Vec2 position) {
    auto sparkle = engine::ParticleSystem::create("gameplay/bintang_particle.plist");
    if (!sparkle) return;
    sparkle->setAutoRemoveOnFinish(true);
    sparkle->setPosition(position);
    parent->addChild(sparkle);
}

void pressAnimation(engine::Node* button) {
    using namespace engine;
    button->runAction(Sequence::create(ScaleTo::create(0.1f, 0.8f), ScaleTo::create(0.1f, 1.0f)));
}

std::string clockText(float timeLeft) {
    const int s = static_cast<int>(std::floor(timeLeft));
    const int m = s / 60;
    const int sec = s - 60 * m;
    return std::string(s <= 599 ? "0" : "") + _Helper::ToString(m) + ":" + (sec < 10 ? "0" : "") +
           _Helper::ToString(sec);
}
