/*
 * Builds the intro as a still background with two looping dancers. The background is centred on
 * the visible area, while the dancers are placed by design coordinates.
 */
#include "song/Scene1Zarirur.h"

#include "engine/director.h"
#include "engine/sprite.h"
#include "song/SongCommon.h"

using namespace engine;

std::shared_ptr<Scene1Zarirur> Scene1Zarirur::create() {
    auto layer = std::make_shared<Scene1Zarirur>();
    layer->init();
    return layer;
}

bool Scene1Zarirur::init() {
    if (!Layer::init()) return false;
    const Size vs = Director::getInstance()->getVisibleSize();
    auto bg = Sprite::create("lagu/zarirur/bg1.png");
    bg->setPosition(vs.width / 2, vs.height / 2);
    addChild(bg);
    // The two stand 220 points either side of x 640, the middle of the 1280-point design width.
    addChild(song::loopingAnimation("lagu/zarirur/boy_intro.csb", song::designPoint(420, 224)));
    addChild(song::loopingAnimation("lagu/zarirur/girl_intro.csb", song::designPoint(860, 224)));
    return true;
}
