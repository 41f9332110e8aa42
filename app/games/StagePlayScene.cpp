/*
 * Shows six game buttons and opens the chosen one. A tap goes through stageCallBack, which plays
 * the title and starts a delay, then stageButtonCallBack stores the game number and switches
 * scenes. The button's tag links everything: it indexes kGames, and tag + 1 picks the picture, the
 * voice and the game. The shared flag _Helper::ISSEKALI lets one choice through.
 */
#include "games/StagePlayScene.h"

#include <array>
#include <string>

#include "engine/action.h"
#include "engine/button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "games/GameScenes.h"
#include "games/selectLevel.h"
#include "shell/AdmobHelper.h"
#include "shell/Feedback.h"
#include "shell/MainMenu.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneLeave.h"
#include "shell/SceneFactory.h"
#include "shell/StoredKeys.h"
#include "shell/_Helper.h"

using namespace engine;

namespace {

// x is the button's centre in a 1280-wide layout; init adds the screen's offset. A title may hold
// a line break.
struct GameButton {
    float x;
    const char* title;
};

// By tag; tags 0..2 are the top row, 3..5 the bottom row.
constexpr std::array<GameButton, 6> kGames = {{
    {300.f, "Tebak Bacaan"},
    {690.f, "Tebak Harokat"},
    {1100.f, "Bianglala"},
    {180.f, "Pasang Harokat\ndan Tanwin"},
    {627.f, "Tebak Tanwin"},
    {1100.f, "Kolam Ikan"},
}};

// A game number, not a tag: it is compared with tag + 1, so it means the entry with tag 3.
constexpr int kDragGame = 4;  // the one game without a level choice

// Drops the fraction towards zero, so 43.7 becomes 43 and -43.7 becomes -43; buttons rest on whole
// points.
float truncated(float v) {
    return static_cast<float>(static_cast<int>(v));
}

}  // namespace

std::shared_ptr<Scene> StagePlayScene::createScene() {
    return makeSceneWith<StagePlayScene>();
}

bool StagePlayScene::init() {
    if (!Layer::init()) return false;
    AdmobHelper::setScreenName("[STAGE] Play");
    auto* audio = MyAudioManager::getInstance();
    audio->preloadSfx(*this, "sound/judul_pilih_bermain.mp3");
    for (int game = 1; game <= 6; ++game) audio->preloadSfx(*this, "sound/bermain" + _Helper::ToString(game) + ".mp3");
    audio->playSfx("sound/judul_pilih_bermain.mp3", 1.0f, false);

    const Size vs = Director::getInstance()->getVisibleSize();
    ox_ = (vs.width - 1280.f) * 0.5f;
    oy_ = (vs.height - 768.f) * 0.5f;
    setKeyboardEnabled(true);

    auto bg = Sprite::create("stage/bgStage.png");
    bg->setPosition(vs.width / 2, vs.height / 2);
    addChild(bg);

    for (int tag = 0; tag < static_cast<int>(kGames.size()); ++tag) {
        const std::string picture = "stage/bermain" + _Helper::ToString(tag + 1) + ".png";
        auto button = Button::create(picture, picture);
        const bool topRow = tag < 3;
        const Vec2 home{truncated(ox_ + kGames[tag].x), truncated(oy_ + (topRow ? 650.f : 325.f))};
        // The top row enters from the left and the bottom row from the right. y is already final,
        // so the move is purely sideways.
        const float startX = topRow ? truncated(-500.f - ox_) : truncated(vs.width + 500.f);
        button->setPosition(startX, home.y);
        button->setTag(tag);
        button->addClickEventListener([this](Node* sender) { stageCallBack(sender); });
        button->runAction(EaseBackOut::create(MoveTo::create(1.0f, home)));

        auto plate = Sprite::create("stage/panel_bermain.png");
        plate->setAnchorPoint({0.5f, 0.8f});
        plate->setPosition(button->getContentSize().width / 2, 0.f);
        // As the button's child, the plate with its title follows the slide and the bounce.
        button->addChild(plate);

        auto title = Label::createWithTTF(kGames[tag].title, "fonts/po.ttf", 32, {}, TextHAlign::Center);
        title->setTextColor(Color4B::BLACK);
        title->setPosition(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
        // Measured rather than marked in the table, so another title that wraps shrinks too.
        if (title->getContentSize().height > 40.f) title->setScale(0.8f);  // the two-line title
        plate->addChild(title);

        addChild(button);
    }

    auto back =
        MenuItemImage::create("stage/b_back.png", "stage/b_back.png", [this](Node*) { backCallBack(); });
    const Size bs = back->getContentSize();
    back->setPosition(bs.width / 2 + 5, vs.height - bs.height / 2 - 5);
    backItem_ = back.get();
    auto menu = Menu::create(back);
    menu->setPosition(0, 0);
    addChild(menu, 1);

    armTapGate();
    return true;
}

void StagePlayScene::onKeyReleased(KeyCode code) {
    onBackKey(code, [this] { backCallBack(); });
}

void StagePlayScene::stageCallBack(Node* sender) {
    // The click sounds on every tap, so a second tap cuts the first title voice short.
    tapFeedback();
    // The first tap clears the flag, so later ones stop here and cannot start a second scene
    // change.
    if (!_Helper::ISSEKALI) return;
    _Helper::ISSEKALI = false;

    // Further taps still click (and cut the title voice short), as the gate lets them.
    leaveAfter(*this, 2.0f, [this, sender] { stageButtonCallBack(sender); }, InputWhileLeaving::On);
    // Plays during the 2 s wait before the scene changes, which gives the title time to be heard.
    MyAudioManager::getInstance()->playSfx("sound/bermain" + _Helper::ToString(sender->getTag() + 1) + ".mp3",
                                           1.0f, false);
    sender->runAction(chosenBounce());
}

void StagePlayScene::stageButtonCallBack(Node* button) {
    // Stored before the next scene is made, and the choice below reads it back. Game 4 opens
    // directly, the others go through the level screen.
    _Helper::learn_play = button->getTag() + 1;
    incrementCounter(keys::bermain(_Helper::learn_play));
    auto next = _Helper::learn_play == kDragGame ? makeGameScene(kDragGame) : selectLevel::createScene();
    // If no scene could be made, this screen stays.
    if (next) Director::getInstance()->replaceScene(TransitionFade::create(0.5f, next));
}

void StagePlayScene::backCallBack() {
    leaveByBack(*this, backItem_, 0.3f, [] {
        AdmobHelper::ShowAdInterstitial();
        Director::getInstance()->replaceScene(TransitionFade::create(1.0f, MainMenu::createScene()));
    });
}
