/*
 * Builds the menu screen in init, then answers its buttons and the Back key until another scene
 * takes over or the app ends. Two flags decide which taps count: _Helper::ISSEKALI, which outlives
 * the menu, lets one main button or gift tap through at a time, and exitBoxShown_ says that the
 * exit box is up. The members are plain pointers to nodes of the scene tree, set while each node
 * is built, so the build steps must run before any handler. What has to outlast the screen, such
 * as the open gift panel, goes into the stored settings.
 */
#include "shell/MainMenu.h"

#include <string>

#include "engine/action.h"
#include "engine/button.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/menu.h"
#include "engine/scale9_sprite.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "settings/Verifikasi.h"
#include "shell/AdmobHelper.h"
#include "shell/MyAudioManager.h"
#include "shell/ProfileChooser.h"
#include "shell/SceneFactory.h"
#include "shell/ScreenTable.h"
#include "shell/SoundNotice.h"
#include "shell/StoredKeys.h"
#include "shell/_Helper.h"

using namespace engine;

namespace {

// The column order of mainButtons_. Each name is also the node name that btnCallBack compares and
// the icon's file name, so they change together.
constexpr const char* kButtonNames[3] = {"b_study", "b_lagu", "b_play"};
constexpr const char* kTouch = "sound/touch.mp3";
// Used where the panel is built and where it opens, so the arrow's open place agrees: 320 + 45 =
// 365 below the gift's centre.
constexpr float kPanelHeight = 320.f;

MyAudioManager& sound() { return *MyAudioManager::getInstance(); }
StoredSettings& store() { return Engine::get().settings(); }

}  // namespace

std::shared_ptr<Scene> MainMenu::createScene() { return makeSceneWith<MainMenu>(); }

bool MainMenu::init() {
    if (!Layer::init()) return false;
    AdmobHelper::setScreenName("Main Menu");

    auto* director = Director::getInstance();
    visibleSize_ = director->getVisibleSize();
    origin_ = director->getVisibleOrigin();
    // Half of what the screen has beyond 1280 x 768, which keeps design positions centred. A width
    // of 1366 gives 43 and puts the main buttons at x 363, 683 and 1003.
    designOffset_ = Vec2{visibleSize_.width - 1280.f, visibleSize_.height - 768.f} * 0.5f;
    setKeyboardEnabled(true);

    // The first run turns the music on and marks itself done, so later runs leave the stored
    // choice in bgmusic_play alone.
    if (!store().getBoolForKey(keys::awal)) {
        store().setBoolForKey(keys::awal, true);
        store().setBoolForKey(keys::bgmusic_play, true);
    }

    auto bg = Sprite::create("menu/bg.png");
    bg->setPosition(origin_ + Vec2{visibleSize_.width, visibleSize_.height} * 0.5f);
    addChild(bg);

    auto title = Sprite::create("menu/judul.png");
    title->setPosition(visibleSize_.width * 0.5f, visibleSize_.height - 205.f);
    // The moves add up to zero (-40 + 80 - 40 across, 20 + 0 - 20 up), so the title is back at its
    // start every 9 s and does not drift.
    title->runAction(RepeatForever::create(Sequence::create(MoveBy::create(3.f, {-40.f, 20.f}),
                                                            MoveBy::create(3.f, {80.f, 0.f}),
                                                            MoveBy::create(3.f, {-40.f, -20.f}))));
    title_ = title.get();
    addChild(title);

    buildMainButtons();

    auto settings = MenuItemImage::create("menu/b_setting.png", "menu/b_setting.png", "",
                                          [this](Node*) { GoToSetting(); });
    const Size sSize = settings->getContentSize();
    settings->setPosition(sSize.width * 0.5f + 10.f, visibleSize_.height - sSize.height * 0.5f - 10.f);
    settings->setName("b_setting");
    settingsItem_ = settings.get();

    auto youtube = Button::create("menu/b_youtube1.png", "menu/b_youtube2.png");
    youtube->setName("b_youtube");
    youtube->setPosition(settings->getPositionX() + youtube->getContentSize().width + 25.f,
                         settings->getPositionY());
    youtube->addClickEventListener([this](Node*) { youtubeCallback(); });
    youtube->runAction(RepeatForever::create(Sequence::create(RotateTo::create(0.5f, -25.f),
                                                              RotateTo::create(0.5f, 25.f),
                                                              RotateTo::create(0.5f, 0.f), DelayTime::create(1.5f))));
    youtube_ = youtube.get();
    addChild(youtube, 1);

    // btnCallBack leaves this false when it goes to another scene; without setting it here the
    // main buttons and the gift could stay dead in a new menu.
    _Helper::ISSEKALI = true;

    auto menu = Menu::create(settings);
    menu->setPosition(0.f, 0.f);
    addChild(menu);

    buildGift();
    auto profiles = ProfileChooser::create();
    profiles->mayOpen = [this] { return !exitBoxShown_; };
    profiles_ = profiles.get();
    addChild(profiles);
    buildExitBox();
    SoundNotice::showIfSilent(*this);

    sound().preloadSfx(*this, {"sound/judul.mp3", "sound/subjudul1.mp3", "sound/subjudul2.mp3"});
    sound().playSfx("sound/judul.mp3");
    // Music that is already playing is left alone, so coming back to the menu does not start the
    // theme over.
    if (!sound().isBgmPlaying() && store().getBoolForKey(keys::bgmusic_play, true)) {
        sound().setBgmVolume(0.3f);
        sound().playBgm("sound/theme.mp3");
    }

    runAction(Sequence::create(DelayTime::create(2.5f), CallFunc::create([] {
        const int n = Engine::get().random().range(1, 2);
        sound().playSfx("sound/subjudul" + _Helper::ToString(n) + ".mp3");
    })));
    // Each icon's motion takes 1.5 s, so with a start every 4 s one is over before the next
    // begins.
    schedule([this](float dt) { motionButton(dt); }, 4.0f, "motionButton");
    return true;
}

// Ring, frame and icon lie on each other at each place. All three carry the same name and
// listener, so whichever gets the tap, btnCallBack reads the same name.
void MainMenu::buildMainButtons() {
    for (int k = 0; k < 3; ++k) {
        const Vec2 p{designOffset_.x + 320.f * static_cast<float>(k + 1), visibleSize_.height * 0.5f - 110.f};
        const std::string name = kButtonNames[k];
        const std::string pictures[3] = {"menu/button1.png", "menu/button2.png", "menu/" + name + ".png"};
        for (int part = 0; part < 3; ++part) {
            auto button = Button::create(pictures[part], pictures[part]);
            button->setPosition(p);
            button->setName(name);
            button->addClickEventListener([this](Node* sender) { btnCallBack(sender); });
            if (part == 0) button->runAction(RepeatForever::create(RotateBy::create(0.2f, 5.f)));
            mainButtons_[static_cast<size_t>(part)][static_cast<size_t>(k)] = button.get();
            addChild(button);
        }
    }
}

void MainMenu::buildGift() {
    auto gift = Button::create("menu/gift/b_gift.png");
    const Size g = gift->getContentSize();
    gift->setPosition(visibleSize_.width - g.width * 0.5f - 15.f, visibleSize_.height - g.height * 0.5f - 15.f);
    gift->setName("b_gift");
    gift->addClickEventListener([this](Node*) { giftCallback(); });
    gift_ = gift.get();
    addChild(gift, 1);

    auto arrow = Button::create("menu/gift/b_dropdown.png");
    arrow->setAnchorPoint({0.5f, 1.0f});
    arrow->setPosition(gift_->getPositionX(), gift_->getPositionY() - g.height * 0.5f - 15.f);
    arrow->setName("b_dropdown");
    arrow->addClickEventListener([this](Node*) { giftCallback(); });
    arrow->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.2f, {0.f, 10.f}),
                                                            MoveBy::create(0.2f, {0.f, -10.f}),
                                                            DelayTime::create(0.2f))));
    arrow_ = arrow.get();
    addChild(arrow);

    auto panel = Scale9Sprite::create("menu/gift/dropdown.png");
    // Hung by its top edge from the gift's centre, so that scaling its height between 0 and 1
    // rolls it down and up in place.
    panel->setAnchorPoint({0.5f, 1.0f});
    panel->setPosition(gift_->getPosition());
    panel->setContentSize({123.f, kPanelHeight});
    panel_ = panel.get();
    addChild(panel);

    auto storeEntry = Button::create("menu/gift/b_wrenharbor_store.png");
    const Size s = storeEntry->getContentSize();
    storeEntry->setPosition(panel_->getContentSize().width * 0.5f, 245.f - s.height * 0.5f);
    storeEntry->setName("b_wrenharbor_store");
    storeEntry->addClickEventListener([this](Node*) { storeCallbac(); });
    storeEntry_ = storeEntry.get();
    panel_->addChild(storeEntry);

    auto more = Button::create("menu/gift/b_more_games.png");
    more->setPosition(storeEntry_->getPositionX(), storeEntry_->getPositionY() - more->getContentSize().height - 15.f);
    more->setName("b_more_games");
    more->addClickEventListener([this](Node*) { moregameCallback(); });
    moreGamesEntry_ = more.get();
    panel_->addChild(more);

    // The panel starts as it was last left, without animation; the arrow's place and flip here
    // must agree with the end of the opening move in giftCallback.
    giftOpen_ = store().getBoolForKey(keys::is_show_gift, false);
    if (!giftOpen_) {
        panel_->setScale(1.f, 0.f);
    } else {
        arrow_->setFlippedY(true);
        arrow_->setPosition(panel_->getPositionX(), panel_->getPositionY() - kPanelHeight - 45.f);
    }
}

// The box hangs in the dimming layer and its buttons in the box, so one move carries them all and
// hiding the dimming hides everything.
void MainMenu::buildExitBox() {
    auto dimming = LayerColor::create(Color4B{0, 0, 0, 100});
    dimming->setVisible(false);
    dimming_ = dimming.get();
    addChild(dimming, 1);

    auto box = Sprite::create("menu/box-exit.png");
    box->setPosition(visibleSize_.width * 0.5f, visibleSize_.height * 1.5f);
    exitBox_ = box.get();
    dimming_->addChild(box);
    const Size b = exitBox_->getContentSize();

    auto text = Sprite::create("menu/text-exit.png");
    text->setPosition(b.width * 0.5f, b.height * 0.5f);
    exitText_ = text.get();
    exitBox_->addChild(text);

    auto later = Button::create("menu/b_nanti.png", "menu/b_nanti.png");
    later->setPosition(187.f, b.height - 340.f);
    later->addClickEventListener([this](Node*) { gameExit(); });
    laterButton_ = later.get();
    exitBox_->addChild(later);

    auto review = Button::create("menu/b_review.png", "menu/b_review.png");
    review->setPosition(515.f, b.height - 340.f);
    review->addClickEventListener([this](Node*) { gameReview(); });
    reviewButton_ = review.get();
    exitBox_->addChild(review);

    auto close = Button::create("menu/b_exit.png", "menu/b_exit.png");
    close->setPosition(b.width, b.height);
    close->addClickEventListener([this](Node*) { confirmClose(); });
    closeButton_ = close.get();
    exitBox_->addChild(close);
}

// Each motion ends where it began: the turn at 0 degrees, the moves at 15 - 30 + 15 = 0, the scale
// at 1. Repeats therefore do not add up.
void MainMenu::motionButton(float /*dt*/) {
    mainButtons_[2][0]->runAction(Sequence::create(RotateTo::create(0.5f, -25.f), RotateTo::create(0.5f, 25.f),
                                                   RotateTo::create(0.5f, 0.f)));
    mainButtons_[2][1]->runAction(Sequence::create(MoveBy::create(0.5f, {0.f, 15.f}),
                                                   MoveBy::create(0.5f, {0.f, -30.f}),
                                                   MoveBy::create(0.5f, {0.f, 15.f})));
    mainButtons_[2][2]->runAction(Sequence::create(ScaleTo::create(0.5f, 1.18f), ScaleTo::create(0.5f, 0.8f),
                                                   ScaleTo::create(0.5f, 1.0f)));
}

// One tap starts one scene change: ISSEKALI goes false here, and later taps return at the top
// until it is set again. A name other than the two tested leads to the stage screen.
void MainMenu::btnCallBack(Node* sender) {
    if (exitBoxShown_ || !_Helper::ISSEKALI) return;
    const std::string& name = sender->getName();
    const char* screen = name == "b_study" ? "Belajar" : name == "b_lagu" ? "Zarirur" : "StagePlayScene";
    const ScreenFactory next = screenFactory(screen);
    sound().stopAllSfx();
    sound().playSfx(kTouch);
    _Helper::ISSEKALI = false;
    if (name == "b_study") {
        Director::getInstance()->replaceScene(TransitionMoveInL::create(1.0f, next()));
    } else if (name == "b_lagu") {
        // The effects were stopped before the tap sound: stopping them again would cut it off at once.
        sound().stopBgm();
        Director::getInstance()->replaceScene(TransitionFadeTR::create(1.3f, next()));
    } else {
        Director::getInstance()->replaceScene(TransitionFade::create(1.0f, next()));
    }
}

void MainMenu::GoToSetting() {
    sound().stopAllSfx();
    sound().playSfx(kTouch);
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, screenFactory("Verifikasi")()));
}

// Every way out of the app from here passes the parental gate first.
void MainMenu::youtubeCallback() {
    if (exitBoxShown_) return;
    Verifikasi::openLinkBehindGate([] { AdmobHelper::openYoutube(); }, &MainMenu::createScene);
}

// Serves both the gift and the arrow. With the exit box up a tap still sounds and takes the lock,
// but the panel keeps its state.
void MainMenu::giftCallback() {
    if (!_Helper::ISSEKALI) return;
    _Helper::ISSEKALI = false;
    sound().playSfx(kTouch);
    if (!exitBoxShown_) {
        const float giftHeight = gift_->getContentSize().height;
        if (giftOpen_) {
            giftOpen_ = false;
            arrow_->runAction(EaseBackIn::create(
                MoveTo::create(0.5f, {gift_->getPositionX(), gift_->getPositionY() - giftHeight * 0.5f - 15.f})));
            Button* arrow = arrow_;
            panel_->runAction(Sequence::create(EaseBackIn::create(ScaleTo::create(0.5f, 1.f, 0.f)),
                                               CallFunc::create([arrow] { arrow->setFlippedY(false); })));
        } else {
            giftOpen_ = true;
            arrow_->runAction(EaseBackOut::create(
                MoveTo::create(0.5f, {gift_->getPositionX(), panel_->getPositionY() - kPanelHeight - 45.f})));
            Button* arrow = arrow_;
            panel_->runAction(Sequence::create(EaseBackOut::create(ScaleTo::create(0.5f, 1.f, 1.f)),
                                               CallFunc::create([arrow] { arrow->setFlippedY(true); })));
        }
        store().setBoolForKey(keys::is_show_gift, giftOpen_);
    }
    stopAllActions();  // the pending greeting voice among them
    // Has to come after stopAllActions, which would otherwise stop this unlocking too and leave
    // ISSEKALI false. The 0.7 s outlast the 0.5 s moves, so a second tap cannot start against a
    // running one.
    runAction(Sequence::create(DelayTime::create(0.7f), CallFunc::create([] { _Helper::ISSEKALI = true; })));
}

void MainMenu::storeCallbac() { openPageBehindGate("Marketplace"); }

void MainMenu::moregameCallback() { openPageBehindGate("MoreGames"); }

void MainMenu::openPageBehindGate(const char* screen) {
    if (exitBoxShown_) return;
    const ScreenFactory page = screenFactory(screen);
    // The page's factory is copied and nothing of the menu is held, so this step does not depend
    // on the menu still existing when it runs.
    Verifikasi::openBehindGate([page] { Director::getInstance()->replaceScene(page()); }, &MainMenu::createScene);
}

void MainMenu::showExitBox() {
    exitBoxShown_ = true;
    // A hide still under way must not undo this show when it ends.
    dimming_->stopAllActions();
    exitBox_->stopAllActions();
    dimming_->setVisible(true);
    exitBox_->runAction(
        EaseBackOut::create(MoveTo::create(1.0f, Vec2{visibleSize_.width, visibleSize_.height} * 0.5f)));
    // GoToSetting does not ask about the exit box, so the item itself is switched off; hideExitBox
    // switches it on again.
    settingsItem_->setEnabled(false);
}

// With true the box counts as shown until it is gone, which keeps exitBoxShown_ blocking taps for
// the 1.1 s; with false the caller has already cleared the flag.
void MainMenu::hideExitBox(bool clearFlagAtEnd) {
    exitBox_->stopAllActions();
    exitBox_->runAction(
        EaseBackIn::create(MoveTo::create(1.0f, {visibleSize_.width * 0.5f, visibleSize_.height * 1.5f})));
    LayerColor* dimming = dimming_;
    MenuItemImage* settings = settingsItem_;
    // Waits 0.1 s longer than the slide: the box is a child of the dimming and would vanish midway
    // if that were hidden first.
    dimming_->runAction(Sequence::create(DelayTime::create(1.1f), CallFunc::create([this, dimming, settings,
                                                                                   clearFlagAtEnd] {
        dimming->setVisible(false);
        if (clearFlagAtEnd) exitBoxShown_ = false;
        settings->setEnabled(true);
    })));
}

void MainMenu::onKeyReleased(KeyCode code) {
    if (code != KeyCode::Back) return;
    // Back goes to the profile chooser first, then to the exit box; with neither open it brings up
    // the exit box rather than ending the app.
    if (profiles_ && profiles_->isOpen()) {
        profiles_->close();
    } else if (exitBoxShown_) {
        // Cleared at once, so another Back during the slide calls showExitBox, which stops the
        // hide and brings the box back.
        exitBoxShown_ = false;
        sound().playSfx(kTouch);
        hideExitBox(false);
    } else {
        showExitBox();
    }
}

// Bound to the b_exit picture, yet it only puts the box away. The app ends through gameExit on
// b_nanti or through gameReview.
void MainMenu::confirmClose() {
    sound().playSfx(kTouch);
    hideExitBox(true);
}

void MainMenu::gameExit() {
    sound().playSfx(kTouch);
    Director::getInstance()->end();
}

void MainMenu::gameReview() {
    Verifikasi::openBehindGate(
        [] {
            AdmobHelper::showRateReview();
            Director::getInstance()->end();
        },
        &MainMenu::createScene);
}
