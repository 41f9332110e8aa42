/*
 * Shows the configured page of further apps in a web view under a header that carries the buttons.
 * init hides the banner, builds the header and stores the web view pointer, which reloadclick
 * uses. The back button and the keys both leave through webpage::leaveForMainMenu.
 */
#include "settings/MoreGames.h"

#include "engine/button.h"
#include "engine/director.h"
#include "engine/sprite.h"
#include "engine/web_view.h"
#include "settings/SettingsCommon.h"
#include "settings/WebPageCommon.h"
#include "shell/AdmobHelper.h"
#include "shell/AppConfig.h"
#include "shell/SceneFactory.h"

using namespace engine;

std::shared_ptr<Scene> MoreGames::createScene() { return makeSceneWith<MoreGames>(); }

bool MoreGames::init() {
    if (!Layer::init()) return false;
    AdmobHelper::hideBannerAd();
    const Size vs = Director::getInstance()->getVisibleSize();

    auto header = Sprite::create("menu/header_moregames.png");
    header->setScaleX(vs.width / 1280.f);
    header->setAnchorPoint({0.5f, 1.0f});
    header->setPosition(vs.width * 0.5f, vs.height);
    // The header's own size before scaling. The buttons are its children and are placed in these
    // coordinates, so vs would put them in the wrong place.
    const Size hs = header->getContentSize();
    addChild(header);

    // On the header, so they follow its horizontal scale.
    auto back = Button::create("stage/b_back.png");
    const Size b = back->getContentSize();
    back->setName("b_back");
    back->setScale(0.8f);
    back->setPosition(b.width * 0.5f + 10.f, hs.height * 0.5f);
    back->addClickEventListener([this](Node*) { backbuttonclick(); });
    header->addChild(back);

    auto reload = Button::create("popup/b_replay.png");
    const Size r = reload->getContentSize();
    reload->setName("b_reload");
    reload->setScale(0.6f);
    // Measured from the header's right edge and stretched with it: for a header 1280 wide and a
    // button 100 wide, x is 1220, which lands at 1525 on a screen 1600 wide.
    reload->setPosition(hs.width - r.width * 0.5f - 10.f, hs.height * 0.5f);
    reload->addClickEventListener([this](Node*) { reloadclick(); });
    header->addChild(reload);

    webView_ = webpage::addWebView(*this, AppConfig::current().moreAppsPage);
    setKeyboardEnabled(true);
    return true;
}

// Plays the touch sound before leaving; the key handler goes straight to the main menu without it.
void MoreGames::backbuttonclick() {
    settings::playTouch();
    webpage::leaveForMainMenu();
}

void MoreGames::reloadclick() {
    settings::playTouch();
    webView_->reload();
}

void MoreGames::onKeyReleased(KeyCode code) {
    if (code == KeyCode::Back || code == KeyCode::Backspace) webpage::leaveForMainMenu();
}
