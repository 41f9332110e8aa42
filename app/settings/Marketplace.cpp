/*
 * Shows the configured store page in a web view below a header picture. init hides the banner,
 * lays out the header and its two buttons as children of the layer, and keeps the web view pointer
 * that reloadclick needs later. Leaving goes through webpage::leaveForMainMenu, from the button as
 * well as from the keys.
 */
#include "settings/Marketplace.h"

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

std::shared_ptr<Scene> Marketplace::createScene() { return makeSceneWith<Marketplace>(); }

bool Marketplace::init() {
    if (!Layer::init()) return false;
    AdmobHelper::hideBannerAd();
    const Size vs = Director::getInstance()->getVisibleSize();

    auto header = Sprite::create("menu/header_marketplace.png");
    // Stretches the width alone, so the height stays as drawn: a visible width of 1600 gives a
    // factor of 1.25.
    header->setScaleX(vs.width / 1280.f);
    header->setAnchorPoint({0.5f, 1.0f});
    header->setPosition(vs.width * 0.5f, vs.height);
    addChild(header);

    auto back = Button::create("menu/b_exit.png");
    const Size b = back->getContentSize();
    back->setName("b_back");
    back->setScale(0.8f);
    // The size was read before scaling, so the margin is wider than the 10 written here: a picture
    // 100 wide has its centre at 60 but spans 40 to each side, which leaves 20.
    back->setPosition(b.width * 0.5f + 10.f, vs.height - b.height * 0.5f - 5.f);
    back->addClickEventListener([this](Node*) { backbuttonclick(); });
    addChild(back);

    auto reload = Button::create("popup/b_replay.png");
    const Size r = reload->getContentSize();
    reload->setName("b_reload");
    reload->setScale(0.8f);
    reload->setPosition(vs.width - r.width * 0.5f - 10.f, vs.height - r.height * 0.5f - 5.f);
    reload->addClickEventListener([this](Node*) { reloadclick(); });
    addChild(reload);

    webView_ = webpage::addWebView(*this, AppConfig::current().storePage);
    setKeyboardEnabled(true);
    return true;
}

void Marketplace::backbuttonclick() {
    settings::playTouch();
    webpage::leaveForMainMenu();
}

void Marketplace::reloadclick() {
    settings::playTouch();
    webView_->reload();
}

// The keys leave without the touch sound that the back button plays.
void Marketplace::onKeyReleased(KeyCode code) {
    if (code == KeyCode::Back || code == KeyCode::Backspace) webpage::leaveForMainMenu();
}
