/*
 * Builds the settings screen and answers its buttons. init() places everything by coordinates of a
 * 1280 x 768 design area centred in the visible area, and sends the round buttons through
 * addDropping(), which ties a member handler to a button and lets it fall into place. The handlers
 * play the tap sound, then hand over to the platform helpers or replace the scene; the music
 * handler instead flips a stored switch and cools down before it takes another tap. The raw
 * pointers kept in the fields point at children that the layer holds.
 */
#include "settings/Setting.h"

#include <map>
#include <string>

#include "engine/action.h"
#include "engine/button.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "settings/Info.h"
#include "settings/Laporan.h"
#include "settings/Profil.h"
#include "settings/SettingsCommon.h"
#include "shell/AdmobHelper.h"
#include "shell/AppConfig.h"
#include "shell/MainMenu.h"
#include "shell/Feedback.h"
#include "shell/MyAudioManager.h"
#include "shell/SceneFactory.h"
#include "shell/StoredKeys.h"

using namespace engine;

namespace {

constexpr const char* kMusicOn = "menu/setting/b_music-on.png";
constexpr const char* kMusicOff = "menu/setting/b_music-off.png";
// Seconds the music button stays disabled after a tap, so that quick taps cannot start and stop
// the theme in a burst.
constexpr float kMusicCoolDown = 1.5f;

// A word or two under each round button, so a parent knows what it does.
const std::map<std::string, const char*> kButtonLabels = {
    {"b_music", "Musik"},        {"b_rate", "Beri nilai"},  {"b_add", "Aplikasi lain"},
    {"b_mail", "Kirim surel"},   {"b_fb", "Ikuti kami"},    {"b_credit", "Pembuat"},
};
// The same dark ink for each caption under a button.
constexpr Color4B kLabelInk{59, 47, 85, 255};

StoredSettings& store() { return Engine::get().settings(); }

}  // namespace

std::shared_ptr<Scene> Setting::createScene() { return makeSceneWith<Setting>(); }

bool Setting::init() {
    if (!Layer::init()) return false;
    AdmobHelper::setScreenName("Setting Page");
    visibleSize_ = Director::getInstance()->getVisibleSize();
    const Size vs = visibleSize_;
    // Offset from the design area to the visible one. With a visible size of 1366 x 768 it is (43,
    // 0), so the music button designed at x 293 rests at x 336.
    const Vec2 d{(vs.width - 1280.f) * 0.5f, (vs.height - 768.f) * 0.5f};
    setKeyboardEnabled(true);

    addChild(settings::visibleBackground(vs));

    auto panel = Sprite::create("menu/setting/white.png");
    panel->setPosition(vs.width * 0.5f, vs.height * 0.5f);
    addChild(panel);

    auto title = Sprite::create("menu/judul.png");
    // Starts one screen height above its resting place; the action at the end of init() brings it
    // down to d.y + 590.
    title->setPosition(vs.width * 0.5f, d.y + 590.f + vs.height);
    title_ = title.get();
    addChild(title);

    auto back = Button::create("stage/b_back.png");
    const Size b = back->getContentSize();
    back->setPosition(b.width * 0.5f + 5.f, vs.height - b.height * 0.5f - 5.f);
    back->setName("b_back");
    back->addClickEventListener([this](Node*) { nextCallback(); });
    back_ = back.get();
    addChild(back);

    // The picture shows the present state of the music, not what a tap would do, and comes from
    // the same stored switch that musicCallBack() flips.
    const bool musicOn = store().getBoolForKey(keys::bgmusic_play);
    // The drop times grow with x, from 1.2 s here to 2.0 s for the credits at x 974, so this row
    // lands from left to right whatever the order of creation.
    music_ = addDropping(musicOn ? kMusicOn : kMusicOff, "b_music", {d.x + 293.f, d.y + 362.f}, 1.2f,
                         &Setting::musicCallBack);
    rate_ = addDropping("menu/setting/b_rate.png", "b_rate", {d.x + 433.f, d.y + 362.f}, 1.3f, &Setting::rateCallBack);
    moreApps_ = addDropping("menu/setting/b_add.png", "b_add", {d.x + 567.f, d.y + 362.f}, 1.5f,
                            &Setting::moregameCallBack);
    mail_ = addDropping("menu/setting/b_mail.png", "b_mail", {d.x + 700.f, d.y + 362.f}, 1.7f, &Setting::mailCallBack);
    credits_ = addDropping("menu/setting/b_credit.png", "b_credit", {d.x + 974.f, d.y + 362.f}, 2.0f,
                           &Setting::goToCredit);
    social_ = addDropping("menu/setting/b_fb.png", "b_fb", {d.x + 837.f, d.y + 362.f}, 1.9f,
                          &Setting::facebookCallBack);
    // This button and the next have no entry in kButtonLabels, so they get no caption below them.
    report_ = addDropping("menu/setting/b_laporan.png", "b_laporan", {vs.width * 0.5f, d.y + 213.f}, 1.0f,
                          &Setting::laporanCallBack);
    addDropping("menu/setting/b_anak.png", "b_anak", {vs.width * 0.5f + 330.f, d.y + 213.f}, 1.1f,
                &Setting::profilCallBack);

    title_->runAction(EaseBounceOut::create(MoveTo::create(2.0f, {vs.width * 0.5f, d.y + 590.f})));
    return true;
}

// Creates a button one screen height above `final`, starts its bouncing fall and adds it to the
// layer. The name does two jobs: it identifies the node and it is the key for the caption, so
// renaming a button without changing kButtonLabels drops its caption silently.
Button* Setting::addDropping(const char* picture, const char* name, Vec2 final, float dropTime,
                             void (Setting::*handler)()) {
    auto button = Button::create(picture);
    button->setName(name);
    button->setPosition(final + Vec2{0.f, visibleSize_.height});
    button->addClickEventListener([this, handler](Node*) { (this->*handler)(); });
    button->runAction(EaseBounceOut::create(MoveTo::create(dropTime, final)));
    if (const auto label = kButtonLabels.find(name); label != kButtonLabels.end()) {
        // The width is fixed at 126 and the height left open, so a longer caption wraps onto more
        // lines.
        auto text = Label::createWithTTF(label->second, "fonts/po.ttf", 20, {126.f, 0.f}, TextHAlign::Center,
                                         TextVAlign::Top);
        text->setTextColor(kLabelInk);
        text->setName(std::string(name) + "_label");
        // Anchored at its top middle, the text hangs from just under the button's lower edge and
        // grows downwards when it wraps.
        text->setAnchorPoint({0.5f, 1.0f});
        text->setPosition(button->getContentSize().width * 0.5f, -2.f);
        // As a child of the button the caption falls along with it and needs no action of its own.
        button->addChild(text);
    }
    Button* raw = button.get();
    addChild(button);
    return raw;
}

// The stored switch decides the branch, so sound, switch and picture must change together; if one
// were left out, the next tap or the next visit would show the wrong state. musicReady_ turns away
// calls during the cool-down even when they don't come through the disabled button.
void Setting::musicCallBack() {
    if (!musicReady_) return;
    musicReady_ = false;
    music_->setEnabled(false);
    settings::playTouch();
    auto* audio = MyAudioManager::getInstance();
    if (store().getBoolForKey(keys::bgmusic_play)) {
        audio->stopBgm();
        store().setBoolForKey(keys::bgmusic_play, false);
        music_->loadTextures(kMusicOff, kMusicOff, kMusicOff);
    } else {
        audio->playBgm("sound/theme.mp3");
        store().setBoolForKey(keys::bgmusic_play, true);
        // The disabled picture too, or the button would vanish while it cools down.
        music_->loadTextures(kMusicOn, kMusicOn, kMusicOn);
    }
    Button* music = music_;
    // Runs on the layer, the object whose flag it restores; flag and button come back in the same
    // step.
    runAction(Sequence::create(DelayTime::create(kMusicCoolDown), CallFunc::create([this, music] {
                                   musicReady_ = true;
                                   music->setEnabled(true);
                               })));
}

void Setting::rateCallBack() {
    settings::playTouch();
    AdmobHelper::showRateReview();
}

void Setting::moregameCallBack() {
    settings::playTouch();
    AdmobHelper::openPublisherPage();
}

void Setting::mailCallBack() {
    settings::playTouch();
    AdmobHelper::ShowMail();
}

void Setting::facebookCallBack() {
    settings::playTouch();
    const AppConfig& config = AppConfig::current();
    // The social network's own app where the platform can open its scheme;
    // elsewhere (a desktop) the same page on the web.
    if (!Engine::get().openURL(config.socialAppLink)) Engine::get().openURL(config.socialPage);
}

void Setting::goToCredit() {
    settings::playTouch();
    pressAnimation(credits_);
    // The half second lets the press animation be seen before the fade begins.
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([] {
                                   Director::getInstance()->replaceScene(
                                       TransitionFade::create(1.0f, Info::createScene()));
                               })));
}

void Setting::laporanCallBack() {
    settings::playTouch();
    Director::getInstance()->replaceScene(Laporan::createScene());
}

void Setting::profilCallBack() {
    settings::playTouch();
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, Profil::createScene()));
}

// Both the back button and the back key end here, so the two ways out cannot drift apart.
void Setting::nextCallback() {
    settings::playTouch();
    Director::getInstance()->replaceScene(MainMenu::createScene());
}

void Setting::onKeyReleased(KeyCode code) {
    if (code == KeyCode::Back) nextCallback();
}
