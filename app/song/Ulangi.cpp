/*
 * Shows the replay popup and decides which scene comes next. init() builds the picture tree and
 * starts a one-second tick; hitung() counts down on it and calls repeatCB() when the time is up,
 * while the buttons and the back key call the same exit methods directly. Those exits share
 * leaving_: the first one sets it and stops the tick, and later calls return at once, so a tap
 * during the fade cannot start a second scene change.
 */
#include "song/Ulangi.h"

#include "engine/action.h"
#include "engine/button.h"
#include "engine/director.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "settings/Verifikasi.h"
#include "shell/AdmobHelper.h"
#include "shell/AppConfig.h"
#include "shell/MainMenu.h"
#include "shell/MyAudioManager.h"
#include "shell/MyHelper.h"
#include "shell/SceneFactory.h"
#include "shell/_Helper.h"
#include "song/Zarirur.h"

using namespace engine;

namespace {

// Tick times are sums of float frame times: a second of them can come out a
// hair over 1.0, which must not show 3 where 4 seconds are left.
constexpr float kTickSlack = 1e-3f;

// The cast drops the fraction: 3.9998 left plus the slack is 4.0008 and shows 4, where the bare
// value would show 3.
std::string question(float secondsLeft) {
    return "Ulangi Lagi? (" + MyHelper::ToString(static_cast<int>(secondsLeft + kTickSlack)) + ")";
}

}  // namespace

std::shared_ptr<Scene> Ulangi::createScene() { return makeSceneWith<Ulangi>(); }

bool Ulangi::init() {
    if (!Layer::init()) return false;
    const Size vs = Director::getInstance()->getVisibleSize();

    auto bg = Sprite::create("menu/bg.png");
    bg->setPosition(vs.width / 2, vs.height / 2);
    addChild(bg);

    auto popup = Sprite::create("popup/popUp2.png");
    popup->setPosition(vs.width / 2, vs.height / 2);
    addChild(popup);
    const Size ps = popup->getContentSize();

    auto title = Sprite::create("lagu/zarirur/zarirur_judul.png");
    const float th = title->getContentSize().height;
    // The title is a child of the popup and placed in its coordinates; a height beyond ps.height
    // puts it above the popup's top edge.
    title->setPosition(ps.width / 2, ps.height + th + 25);
    popup->addChild(title);

    auto ads = Button::create("popup/ads_lagu_anak.png");
    const float aw = ads->getContentSize().width;
    ads->setPosition({aw / 2 + 30, ps.height / 2});
    ads->setScale(0.85f);
    // One round takes 4 x 0.3 + 1.5 = 2.7 seconds and ends at 0.85, the scale set above, so the
    // repeat starts without a jump.
    ads->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.3f, 0.95f), ScaleTo::create(0.3f, 0.75f),
                                                          ScaleTo::create(0.3f, 0.9f), ScaleTo::create(0.3f, 0.85f),
                                                          DelayTime::create(1.5f))));
    ads->addClickEventListener([this](Node*) { laguGooplePlay(); });
    popup->addChild(ads);

    auto label = Label::createWithTTF(question(kCountdown), "fonts/po.ttf", 60, Size{}, TextHAlign::Left,
                                      TextVAlign::Top);
    label->setTextColor(Color4B(255, 0, 0, 255));
    label->enableOutline(Color4B(255, 255, 255, 255), 6);
    label->setPosition(ps.width / 2 + aw / 2, ps.height - th - 25);
    popup->addChild(label);
    // A plain pointer: the popup holds the label, which must stay in the tree as long as hitung()
    // can run.
    countLabel = label.get();

    auto menu = Button::create("popup/b_menu.png");
    menu->setPosition({ads->getPositionX() + aw / 2 + 200, 115});
    menu->addClickEventListener([this](Node*) { backToMenu(); });
    popup->addChild(menu);

    auto replay = Button::create("popup/b_replay.png");
    replay->setPosition({menu->getPositionX() + replay->getContentSize().width + 80, 115});
    replay->addClickEventListener([this](Node*) { repeatCB(); });
    popup->addChild(replay);

    setKeyboardEnabled(true);
    // The exits cancel the tick by this same key, so the two must change together.
    schedule([this](float dt) { hitung(dt); }, 1.0f, "hitung");
    return true;
}

void Ulangi::onKeyReleased(KeyCode code) {
    if (code == KeyCode::Back || code == KeyCode::Backspace) backToMenu();
}

void Ulangi::hitung(float dt) {
    // Subtracts the time that really passed, not a fixed second, so a late tick does not lengthen
    // the countdown.
    countLeft -= dt;
    countLabel->setString(question(countLeft));
    // The slack ends the countdown when rounding leaves, say, 0.0004 seconds, instead of one tick
    // later.
    if (countLeft <= kTickSlack) repeatCB();
}

void Ulangi::laguGooplePlay() {
    if (leaving_) return;
    // The store is outside the app: the parental gate first, and this popup again after it.
    leaving_ = true;
    unschedule("hitung");
    _Helper::ISSEKALI = true;
    // The way back is createScene, which builds a new popup, so the countdown then starts again
    // from kCountdown.
    Verifikasi::openLinkBehindGate(
        [] { AdmobHelper::openIntentURL("market://details?id=" + AppConfig::current().songSiblingPackageId); },
        &Ulangi::createScene);
}

void Ulangi::backToMenu() {
    if (leaving_) return;
    leaving_ = true;
    auto* audio = MyAudioManager::getInstance();
    audio->stopBgm();
    // The stop has to come before the touch sound, or it would silence that too.
    audio->stopAllSfx();
    audio->playSfx("sound/touch.mp3", 1.0f, false);
    stopAllActions();
    unschedule("hitung");
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, MainMenu::createScene()));
}

// Reached from the replay button and from inside the tick it cancels.
void Ulangi::repeatCB() {
    if (leaving_) return;
    leaving_ = true;
    unschedule("hitung");
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, Zarirur::createScene()));
}
