/*
 * Shows one web page under a header with back and reload buttons. look_ supplies what differs
 * between such screens: pictures, scales, address, whether a banner is involved and how to leave.
 * After init() has built the parts, watchPage() polls the web view through a schedule and switches
 * a panel between loading, failed and hidden. The back button and the keys both end in leave().
 */
#include "settings/WebPage.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "engine/web_view.h"
#include "settings/SettingsCommon.h"
#include "shell/AdmobHelper.h"

using namespace engine;

namespace {

// Height at the top kept free of the web view. On a 768 high screen the page fills y 0 to 648.
constexpr float kHeaderBand = 120.f;
// The band's body above its darker rim: the buttons stand inside it.
constexpr float kBandBody = 108.f;
constexpr Color4B kInk{59, 47, 85, 255};

}  // namespace

bool WebPage::init() {
    if (!Layer::init()) return false;
    if (look_.banner) AdmobHelper::hideBannerAd();
    const Size vs = Director::getInstance()->getVisibleSize();

    auto header = Sprite::create(look_.header);
    // Stretched in width only, so its height stays that of the picture; addButtons() reads this
    // scale and must run after it.
    header->setScaleX(vs.width / 1280.f);
    header->setAnchorPoint({0.5f, 1.0f});
    header->setPosition(vs.width * 0.5f, vs.height);
    addChild(header, 2);
    addButtons(*header);

    auto web = WebViewWidget::create();
    web->setAnchorPoint({0.5f, 1.0f});
    web->setPosition(vs.width * 0.5f, vs.height - kHeaderBand);
    web->setContentSize({vs.width, vs.height - kHeaderBand});
    web->setName("webview");
    const std::string address = look_.address();
    if (address.rfind("https://", 0) == 0)
        web->loadURL(address);
    else
        web->loadFile(address);
    web->setScalesPageToFit(true);
    webView_ = web.get();
    addChild(web);

    buildPanel();
    // Needs the panel, text and retry button that buildPanel() stores, so the order of these two
    // calls matters.
    showPanel(Panel::Loading);
    schedule([this](float dt) { watchPage(dt); }, 0.f, "watchPage");
    setKeyboardEnabled(true);
    return true;
}

// Places the buttons either as children of the stretched header or directly on the layer; both
// branches aim at the same size and spot on the screen.
void WebPage::addButtons(Sprite& header) {
    const Size vs = Director::getInstance()->getVisibleSize();
    const Size hs = header.getContentSize();
    const float stretch = header.getScaleX();
    auto back = Button::create(look_.backPicture);
    auto reload = Button::create("popup/b_replay.png");
    back->setName("b_back");
    reload->setName("b_reload");
    back->addClickEventListener([this](Node*) { backbuttonclick(); });
    reload->addClickEventListener([this](Node*) { reloadclick(); });
    const Size b = back->getContentSize(), r = reload->getContentSize();
    // Never taller than the band's body, so nothing hangs into the page.
    const float backScale = std::min(look_.backScale, (kBandBody - 12.f) / b.height);
    // Leaves 12 units of the band's body free. A 192 high picture is held to 96 / 192 = 0.5, even
    // if the look asks for more.
    const float reloadScale = std::min(look_.reloadScale, (kBandBody - 12.f) / r.height);
    const float middle = hs.height - kBandBody * 0.5f;  // from the band's bottom edge
    if (look_.buttonsOnHeader) {
        // Their places follow the header's width; their shape does not, so they stay round.
        back->setScale(backScale / stretch, backScale);
        // The header multiplies x by its stretch, so it is divided out first. On a 1600 wide
        // screen the stretch is 1.25, and a scale of 0.5 becomes 0.4 here and 0.5 again when
        // drawn.
        reload->setScale(reloadScale / stretch, reloadScale);
        back->setPosition((b.width * backScale * 0.5f + 10.f) / stretch, middle);
        reload->setPosition(hs.width - (r.width * reloadScale * 0.5f + 10.f) / stretch, middle);
        header.addChild(back);
        header.addChild(reload);
    } else {
        back->setScale(backScale);
        reload->setScale(reloadScale);
        // The same height as `middle`, turned from header into layer coordinates; the header's top
        // edge lies at vs.height.
        const float y = vs.height - hs.height + middle;
        back->setPosition(b.width * backScale * 0.5f + 10.f, y);
        reload->setPosition(vs.width - r.width * reloadScale * 0.5f - 10.f, y);
        addChild(back, 3);
        addChild(reload, 3);
    }
}

void WebPage::buildPanel() {
    const Size vs = Director::getInstance()->getVisibleSize();
    auto panel = Sprite::create("menu/web/panel.png");
    panel->setName("page_panel");
    // Centred in the page area below the band, not on the whole screen.
    panel->setPosition(vs.width * 0.5f, (vs.height - kHeaderBand) * 0.5f);
    const Size ps = panel->getContentSize();
    auto text = Label::createWithTTF("", "fonts/po.ttf", 34, {ps.width - 80.f, 0.f}, TextHAlign::Center,
                                     TextVAlign::Center);
    text->setTextColor(kInk);
    text->setName("page_status");
    text->setPosition(ps.width * 0.5f, ps.height * 0.62f);
    panelText_ = text.get();
    panel->addChild(text);
    auto retry = Button::create("menu/web/b_coba.png");
    retry->setName("b_coba");
    retry->setPosition(ps.width * 0.5f, ps.height * 0.27f);
    retry->addClickEventListener([this](Node*) { reloadclick(); });
    retry_ = retry.get();
    panel->addChild(retry);
    panel_ = panel.get();
    addChild(panel, 1);
}

void WebPage::showPanel(Panel state) {
    panelState_ = state;
    panel_->setVisible(state != Panel::None);
    retry_->setVisible(state == Panel::Failed);
    retry_->setEnabled(state == Panel::Failed);
    // The loading pulse repeats without end and may be stopped at any opacity between 190 and 255,
    // so it is ended and the opacity reset before the new state is drawn.
    panel_->stopAllActions();
    panel_->setOpacity(255);
    if (state == Panel::Loading) {
        // Each return to loading starts the patience of watchPage() afresh, also after a retry.
        waited_ = 0.f;
        panelText_->setString("Sebentar ya,\nhalamannya sedang dibuka...");
        panel_->runAction(RepeatForever::create(
            Sequence::create(FadeTo::create(0.8f, 190), FadeTo::create(0.8f, 255))));
    } else if (state == Panel::Failed) {
        panelText_->setString("Halaman tidak bisa dibuka");
    }
}

// The order of the checks matters: a visible page wins over everything and hides the panel, even
// after a failure was announced; then a page that vanished; the clock runs only while loading.
void WebPage::watchPage(float dt) {
    if (webView_->showsPage()) {
        pageShown_ = true;
        if (panelState_ != Panel::None) showPanel(Panel::None);
        return;
    }
    if (pageShown_) {
        // The page was there and is gone (its browser ended): say so at once.
        pageShown_ = false;
        showPanel(Panel::Failed);
        return;
    }
    if (panelState_ != Panel::Loading) return;
    waited_ += dt;
    // A web view that cannot show pages fails at once instead of using up kGiveUp.
    if (!webView_->canShowPages() || waited_ >= kGiveUp) showPanel(Panel::Failed);
}

void WebPage::backbuttonclick() {
    if (leaving_) return;
    settings::playTouch();
    leave();
}

void WebPage::reloadclick() {
    if (leaving_) return;
    settings::playTouch();
    webView_->reload();
    // A page still on show is not covered while it reloads; the loading panel returns only when
    // there is nothing to see.
    if (!webView_->showsPage()) showPanel(Panel::Loading);
}

void WebPage::onKeyReleased(KeyCode code) {
    if (code == KeyCode::Back || code == KeyCode::Backspace) {
        if (leaving_) return;
        leave();
    }
}

void WebPage::leave() {
    // Set first, as the back button, reload and the keys all check it and do nothing once leaving
    // has begun.
    leaving_ = true;
    // Undoes the hiding in init() under the same condition, before look_.leave() moves on.
    if (look_.banner) AdmobHelper::showBannerAd();
    look_.leave();
}
