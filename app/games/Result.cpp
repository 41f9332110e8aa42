/*
 * Shows a finished game's score and stars, then leads on to the game menu or a replay. createScene
 * passes its values through globals, init builds the picture from back to front and schedules the
 * stars, and both buttons and the back key end in leave, which slides the board off and swaps the
 * scene. leaving_ lets one exit run at a time and is reset only when no next scene could be made.
 */
#include "games/Result.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "games/GameScenes.h"
#include "games/StagePlayScene.h"
#include "shell/AdmobHelper.h"
#include "shell/Feedback.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneFactory.h"
#include "shell/StoredKeys.h"
#include "shell/_Helper.h"

using namespace engine;

int score_result = 0;
int bintang_result = 0;

namespace {

constexpr float kSlotX[3] = {282.f, 435.f, 590.f};
// The middle star sits 20 units higher than its neighbours.
constexpr float kSlotDown[3] = {184.f, 164.f, 184.f};  // below the board's top edge

// This and sameGame are plain functions without captured state, so leave can take either one as a
// function pointer and call it when the board is gone.
std::shared_ptr<Scene> gameMenu() {
    return StagePlayScene::createScene();
}
// Reads learn_play when called, so the replay is whichever game number StagePlayScene stored last.
// The result may be null, which leave handles.
std::shared_ptr<Scene> sameGame() {
    return makeGameScene(_Helper::learn_play);
}

}  // namespace

// The globals must be filled before the layer is made, because init takes no arguments and reads
// the score and star count from them.
std::shared_ptr<Scene> Result::createScene(int score, int stars) {
    score_result = score;
    bintang_result = stars;
    return makeSceneWith<Result>();
}

bool Result::init() {
    if (!Layer::init()) return false;
    MyAudioManager::getInstance()->preloadSfx(*this, "sound/star.mp3");
    const Size vs = Director::getInstance()->getVisibleSize();
    setKeyboardEnabled(true);

    auto bg = Sprite::create("menu/bg.png");
    bg->setPosition(vs.width / 2, vs.height / 2);
    addChild(bg);

    auto dimmer = LayerColor::create(Color4B(0, 0, 0, 150), vs.width, vs.height);
    dimmer->setPosition(0, 0);
    addChild(dimmer);

    auto rays1 = Sprite::create("gameplay/result/sinar.png");
    rays1->setPosition(vs.width / 2, vs.height / 2);
    rays1->runAction(RepeatForever::create(
        Sequence::create(RotateTo::create(6.0f, 180.f), RotateTo::create(6.0f, 360.f))));
    addChild(rays1);
    rays1_ = rays1.get();

    // Opposite angles and a slower pace than the first rays: 50 seconds for a cycle against 12.
    auto rays2 = Sprite::create("gameplay/result/sinar.png");
    rays2->setPosition(vs.width / 2, vs.height / 2);
    rays2->runAction(RepeatForever::create(
        Sequence::create(RotateTo::create(25.0f, -180.f), RotateTo::create(25.0f, -360.f))));
    addChild(rays2);
    rays2_ = rays2.get();

    auto board = Sprite::create("gameplay/result/box_win.png");
    board->setPosition(vs.width / 2, vs.height / 2);
    board_ = board.get();
    // Board parts are placed by their distance below its top edge, so their y values are this
    // height minus a constant.
    const float h = board->getContentSize().height;

    for (int i = 0; i < 3; ++i) {
        auto slot = Sprite::create("gameplay/result/star1.png");
        slot->setPosition(kSlotX[i], h - kSlotDown[i]);
        board->addChild(slot);
    }
    // A second pass, so that each bright star is added after all the empty slots and drawn over
    // them. Scale 0 keeps it invisible until its pop-in runs; a star that was not earned simply
    // stays at that scale.
    for (int i = 0; i < 3; ++i) {
        auto star = Sprite::create("gameplay/result/star2.png");
        star->setPosition(kSlotX[i], h - kSlotDown[i]);
        star->setScale(0.f);
        board->addChild(star);
        stars_[i] = star.get();
    }

    auto score = Label::createWithTTF(_Helper::ToString(score_result), "fonts/po.ttf", 72);
    score->setPosition(429, h - 357);
    board->addChild(score);

    auto menuItem = MenuItemImage::create("gameplay/result/b_menu.png", "gameplay/result/b_menu.png",
                                          [this](Node*) { levelClick(); });
    menuItem->setPosition(342, h - 484);
    auto replayItem = MenuItemImage::create("gameplay/result/b_replay.png", "gameplay/result/b_replay.png",
                                            [this](Node*) { reloadClick(); });
    replayItem->setPosition(503, h - 484);
    auto menu = Menu::create(menuItem, replayItem);
    menu->setPosition(0, 0);
    board->addChild(menu);
    addChild(board);

    // More than three shows three, zero or less none.
    const int shown = std::min(bintang_result, 3);
    // Star i waits i seconds and grows for one, so three stars finish at 2, 3 and 4 seconds, each
    // starting as the one before it ends. For zero or a negative count the loop does not run at
    // all, so only the upper end needs the cap.
    for (int i = 1; i <= shown; ++i) {
        Sprite* star = stars_[i - 1];
        star->runAction(
            Sequence::create(DelayTime::create(static_cast<float>(i)),
                             EaseBackOut::create(ScaleTo::create(1.0f, 1.0f)), CallFunc::create([this, star] {
                                 // The star is a child of the board, so its position can be used
                                 // directly for a sparkle added to the same board.
                                 addSparkle(board_, star->getPosition());
                                 MyAudioManager::getInstance()->playSfx("sound/star.mp3", 1.0f, false);
                             })));
    }

    // Silences whatever the game left playing. The star sounds come later from delayed actions and
    // are not cut off; the theme starts again when the player leaves.
    MyAudioManager::getInstance()->stopAllSfx();
    MyAudioManager::getInstance()->stopBgm();
    return true;
}

void Result::onKeyReleased(KeyCode code) {
    if (code == KeyCode::Back || code == KeyCode::Backspace) levelClick();
}

void Result::levelClick() {
    // Once a way on is taken, further taps and keys are lost: no second advert, theme or move.
    if (leaving_) return;
    leaving_ = true;
    AdmobHelper::ShowAdInterstitial();
    // The rays belong to the layer, not to the board, so they would stay behind on screen when the
    // board slides away.
    rays1_->setVisible(false);
    rays2_->setVisible(false);
    restartTheme(0.3f);
    leave(&gameMenu);
}

// Shares the leaving_ guard with levelClick, so whichever is chosen first blocks the other.
void Result::reloadClick() {
    if (leaving_) return;
    leaving_ = true;
    AdmobHelper::ShowAdInterstitial();
    restartTheme(0.1f);
    rays1_->setVisible(false);
    rays2_->setVisible(false);
    leave(&sameGame);
}

void Result::leave(std::shared_ptr<Scene> (*next)()) {
    const Size vs = Director::getInstance()->getVisibleSize();
    // Taken before the move starts, because the board needs its resting place again if no scene
    // can be opened.
    const Vec2 home = board_->getPosition();
    const Vec2 away{vs.width / 2, vs.height + board_->getContentSize().height};
    board_->runAction(Sequence::create(EaseBackIn::create(MoveTo::create(1.0f, away)),
                                       DelayTime::create(0.1f), CallFunc::create([this, next, home] {
                                           // On success leaving_ stays true, so taps that still
                                           // arrive during the change do nothing.
                                           if (auto scene = next()) {
                                               Director::getInstance()->replaceScene(scene);
                                               return;
                                           }
                                           // Nothing to open (logged where it was looked up): the board
                                           // comes back and the buttons work again.
                                           board_->runAction(EaseBackOut::create(MoveTo::create(1.0f, home)));
                                           leaving_ = false;
                                       })));
}
