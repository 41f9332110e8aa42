/*
 * Brings in four cards and a smaller writing card, and leads an accepted tap to another scene. A
 * module card goes through stageCallBack, which takes the shared flag _Helper::ISSEKALI, plays a
 * voice and plans stageButtonCallBack; that one builds the module's scene, counts the opening and
 * fades over. The writing card takes the same flag but leaves after a shorter wait. The fourth
 * card goes to the parental gate instead and leaves the flag as it was.
 */
#include "learn/Belajar.h"

#include <array>

#include "engine/button.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "learn/Belajar1.h"
#include "learn/Belajar3.h"
#include "learn/Belajar5.h"
#include "learn/LearnCommon.h"
#include "learn/Menulis.h"
#include "settings/Verifikasi.h"
#include "shell/AdmobHelper.h"
#include "shell/AppConfig.h"
#include "shell/MainMenu.h"
#include "shell/Feedback.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneLeave.h"
#include "shell/SceneFactory.h"
#include "shell/StoredKeys.h"
#include "shell/_Helper.h"

namespace {

// Tags start at 0, so this is the fourth card. It is also the first index past the end of kVoices.
constexpr int kSiblingTag = 3;
constexpr std::array<const char*, 3> kVoices = {"sound/belajar1.mp3", "sound/belajar2.mp3",
                                                "sound/belajar3.mp3"};

}  // namespace

std::shared_ptr<engine::Scene> Belajar::createScene() {
    return makeSceneWith<Belajar>();
}

bool Belajar::init() {
    if (!Layer::init()) return false;
    AdmobHelper::setScreenName("[STAGE] Belajar");
    MyAudioManager::getInstance()->preloadSfx(*this, {"sound/judul_pilih_belajar.mp3", kVoices[0], kVoices[1], kVoices[2]});
    learn::playSound("sound/judul_pilih_belajar.mp3");
    setKeyboardEnabled(true);

    const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 c{vs.width / 2, vs.height / 2};

    auto bg = engine::Sprite::create("menu/bg.png");
    bg->setPosition(c);
    addChild(bg, 0);

    auto title = engine::Sprite::create("stage/belajar.png");
    title->setPosition(c.x, vs.height - 10 - title->getContentSize().height / 2);
    addChild(title, 1);

    auto panel = engine::Sprite::create("stage/white.png");
    panel->setPosition(c);
    panel->setScaleX(0.85f);
    addChild(panel, 0);

    // In tag order: upper left, upper right, lower left, lower right, since y grows upwards.
    const std::array<engine::Vec2, 4> grid = {
        engine::Vec2{c.x - 210, c.y + 120}, engine::Vec2{c.x + 210, c.y + 120},
        engine::Vec2{c.x - 210, c.y - 120}, engine::Vec2{c.x + 210, c.y - 120}};
    // Pictures count from 1 and tags from 0, so stage/belajar1.png gets tag 0.
    for (int n = 1; n <= 4; ++n) {
        const std::string picture = "stage/belajar" + _Helper::ToString(n) + ".png";
        auto button = engine::Button::create(picture, picture, "");
        button->setPosition(c);
        button->setScale(0);
        button->setTag(n - 1);
        button->addClickEventListener([this](engine::Node* sender) { stageCallBack(sender); });
        addChild(button, 0);
        // Each card starts as the one before it lands: card 1 moves from 0.3 s to 0.6 s, card 4
        // from 1.2 s to 1.5 s, which is when the writing card starts.
        button->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.3f * static_cast<float>(n)),
            engine::Spawn::create(engine::MoveTo::create(0.3f, grid[static_cast<size_t>(n - 1)]),
                                  engine::ScaleTo::create(0.3f, 0.9f))));
    }

    // Writing, a smaller card under the four, comes in after them.
    auto writing = engine::Button::create("stage/menulis.png", "stage/menulis.png", "");
    // The card ends at scale 0.5, so a quarter of the picture's height is half of what is drawn: a
    // picture 200 high shows as 100 and its centre lies 50 below its top edge.
    writing->setPosition(c.x, c.y - 120 - 101 - 12 - writing->getContentSize().height * 0.25f);
    writing->setScale(0);
    writing->setName("menulis");
    writing->addClickEventListener([this](engine::Node*) { menulisCallBack(); });
    addChild(writing, 0);
    writing->runAction(engine::Sequence::create(engine::DelayTime::create(1.5f),
                                                engine::EaseBackOut::create(engine::ScaleTo::create(0.3f, 0.5f))));

    auto back = engine::MenuItemImage::create("stage/b_back.png", "stage/b_back.png",
                                              [this](engine::Node*) { backCallBack(); });
    const engine::Size bs = back->getContentSize();
    back->setPosition(bs.width / 2 + 5, vs.height - bs.height / 2 - 5);
    // Borrowed, not owned: backCallBack hands the item to leaveByBack later.
    backItem_ = back.get();
    auto menu = engine::Menu::create(back);
    menu->setPosition(engine::Vec2{0, 0});
    addChild(menu, 1);

    armTapGate();
    return true;
}

void Belajar::stageCallBack(engine::Node* sender) {
    if (!_Helper::ISSEKALI) return;
    const int tag = sender->getTag();
    // Must come before the voice is looked up, because kVoices has entries for tags 0 to 2 only.
    // It also returns before the flag is taken.
    if (tag == kSiblingTag) {
        // The store is outside the app: the parental gate first, and this menu again after it.
        Verifikasi::openLinkBehindGate(
            [] { AdmobHelper::openIntentURL("market://details?id=" + AppConfig::current().learnSiblingPackageId); },
            &Belajar::createScene);
        return;
    }
    // Taken at once, not when the scene changes, so that a second tap during the 2.5 s wait cannot
    // plan another change.
    _Helper::ISSEKALI = false;
    tapFeedback();
    // The title voice and the button's bounce are all that go on until the module opens.
    leaveAfter(*this, 2.5f, [this, sender] { stageButtonCallBack(sender); });
    learn::playSound(kVoices[static_cast<size_t>(tag)]);
    sender->runAction(chosenBounce());
}

// Runs at the end of the wait planned in stageCallBack. Tags 0, 1 and 2 open Belajar1, Belajar3
// and Belajar5; with another tag the scene stays null, and then nothing is counted or replaced.
void Belajar::stageButtonCallBack(engine::Node* button) {
    const int tag = button->getTag();
    std::shared_ptr<engine::Scene> scene;
    switch (tag) {
        case 0:
            scene = Belajar1::createScene();
            break;
        case 1:
            scene = Belajar3::createScene();
            break;
        case 2:
            scene = Belajar5::createScene();
            break;
        default:
            break;
    }
    moduleScene_ = scene.get();
    // The key follows the card's place, not the class name: tag 2 opens Belajar5 but counts under
    // belajar(3).
    if (scene) incrementCounter(keys::belajar(tag + 1));
    engine::log("tag btn: %i", tag);
    if (tag != kSiblingTag && scene) {
        engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(1.0f, scene));
    }
}

// Shares the flag with the module cards, so whichever is tapped first shuts out the others. With
// no voice to wait for, 0.3 s is enough here.
void Belajar::menulisCallBack() {
    if (!_Helper::ISSEKALI) return;
    _Helper::ISSEKALI = false;
    tapFeedback();
    leaveAfter(*this, 0.3f, [] {
        engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(1.0f, Menulis::createScene()));
    });
}

void Belajar::backCallBack() {
    leaveByBack(*this, backItem_, 0.3f, [] {
        engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(1.0f, MainMenu::createScene()));
    });
}

void Belajar::onKeyReleased(engine::KeyCode code) {
    onBackKey(code, [this] { backCallBack(); });
}
