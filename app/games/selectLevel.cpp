/*
 * Lays out the level screen and turns a tap into the settings the next game is built from. The
 * three level buttons carry a tag that goToGamePlay2 turns into a range of letters, while
 * goToLatihan takes the whole range and sets the practice flag. Both write the range and the flag
 * before makeGameScene builds the game held in _Helper::learn_play, then fade to it. Back, by
 * button or key, ends in goToStage.
 */
#include "games/selectLevel.h"

#include "engine/action.h"
#include "engine/button.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "engine/transition.h"
#include "games/GameScenes.h"
#include "games/StagePlayScene.h"
#include "shell/DecodeAheadPlan.h"
#include "shell/HijaiyahTables.h"
#include "shell/MyAudioManager.h"
#include "shell/Practice.h"
#include "shell/SceneFactory.h"
#include "shell/_Helper.h"

using namespace engine;

std::shared_ptr<Scene> selectLevel::createScene() {
    return makeSceneWith<selectLevel>();
}

bool selectLevel::init() {
    if (!Layer::init()) return false;
    const Size vs = Director::getInstance()->getVisibleSize();
    setKeyboardEnabled(true);
    // Whichever level is chosen, the game is the one the game menu picked.
    Engine::get().textures().decodeAhead(decodeAheadPictures(gameSceneName(_Helper::learn_play)));

    auto bg = Sprite::create("menu/bg.png");
    bg->setPosition(vs.width / 2, vs.height / 2);
    addChild(bg);

    auto panel = Sprite::create("gameplay/level/levelselect.png");
    panel->setPosition(vs.width / 2, vs.height / 2);
    // Title and level buttons are children of the panel, so they grow with it from zero when the
    // action below runs.
    panel->setScale(0.f);
    addChild(panel);
    const Size ps = panel->getContentSize();

    auto title = Label::createWithTTF("Pilih Level", "fonts/Marker Felt.ttf", 75);
    title->setTextColor(Color4B(255, 0, 0, 255));
    title->enableOutline(Color4B::WHITE, 5);
    title->setPosition(ps.width / 2, ps.height - title->getContentSize().height - 15);
    panel->addChild(title);

    for (int t = 0; t < 3; ++t) {
        auto button = Button::create("gameplay/level/b_level.png");
        // Panel coordinates, not screen ones: t = 0, 1, 2 gives x = 170, 370, 570.
        button->setPosition(170.f + 200.f * static_cast<float>(t), ps.height / 2 - 25);
        button->setTag(t);
        button->addClickEventListener([this](Node* sender) { goToGamePlay2(sender); });
        auto number = Sprite::create("gameplay/level/Angka" + _Helper::ToString(t + 1) + ".png");
        number->setPosition(button->getContentSize().width / 2, button->getContentSize().height / 2);
        number->setScale(0.7f);
        button->addChild(number);
        panel->addChild(button);
    }
    panel->runAction(EaseBackOut::create(ScaleTo::create(0.7f, 1.0f)));

    // Beside the levels, the child's own practice: questions from what they do not know yet.
    auto latihan = Button::create("gameplay/level/b_latihan.png");
    latihan->setName("latihan");
    // A child of the layer, so it is placed from the screen's centre: down to the panel's lower
    // edge, half its own height further, then 10 back up. At full scale its top overlaps the panel
    // by 10.
    latihan->setPosition(vs.width / 2, vs.height / 2 - ps.height / 2 - latihan->getContentSize().height / 2 + 10);
    latihan->setScale(0.f);
    latihan->addClickEventListener([this](Node*) { goToLatihan(); });
    addChild(latihan);
    latihan->runAction(EaseBackOut::create(ScaleTo::create(0.7f, 1.0f)));

    auto back = Button::create("stage/b_back.png");
    const Size bs = back->getContentSize();
    back->setPosition(bs.width / 2 + 5, vs.height - bs.height / 2 - 5);
    back->addClickEventListener([this](Node*) { goToStage(); });
    addChild(back);
    return true;
}

void selectLevel::onKeyReleased(KeyCode code) {
    if (code == KeyCode::Back) goToStage();
}

// The sender's tag must be 0, 1 or 2, as init sets it; the range is computed from it unchecked.
void selectLevel::goToGamePlay2(Node* sender) {
    MyAudioManager::getInstance()->playSfx("sound/touch.mp3", 1.0f, false);
    const int t = sender->getTag();
    log("tag: %i", t);
    // Levels 1 and 2 hold nine letters each, level 3 the last ten.
    _Helper::random_min = 9 * t + 1;
    // Tag 0 gives 1 to 9 and tag 1 gives 10 to 18. Tag 2 starts at 19, where 9 * t + 9 would stop
    // at 27 and lose the last letter.
    _Helper::random_max = t == 2 ? tables::kLetterCount : 9 * t + 9;
    // The flag outlives this scene, so a level must clear what an earlier practice choice set.
    Practice::chosen = false;
    if (auto game = makeGameScene(_Helper::learn_play)) {
        Director::getInstance()->replaceScene(TransitionFade::create(0.5f, game));
    }
}

void selectLevel::goToLatihan() {
    MyAudioManager::getInstance()->playSfx("sound/touch.mp3", 1.0f, false);
    log("tag: latihan");
    // The whole alphabet; the plan picks from it.
    _Helper::random_min = 1;
    _Helper::random_max = tables::kLetterCount;
    Practice::chosen = true;
    // Without a scene for learn_play this screen simply stays, with the range and flag already
    // written.
    if (auto game = makeGameScene(_Helper::learn_play)) {
        Director::getInstance()->replaceScene(TransitionFade::create(0.5f, game));
    }
}

void selectLevel::goToStage() {
    MyAudioManager::getInstance()->playSfx("sound/touch.mp3", 1.0f, false);
    Director::getInstance()->replaceScene(TransitionFade::create(1.0f, StagePlayScene::createScene()));
}
