/*
 * Builds the web view that web-page scenes show below their header, and takes them back to the
 * main menu.
 */
#include "settings/WebPageCommon.h"

#include "engine/director.h"
#include "engine/layer.h"
#include "engine/web_view.h"
#include "shell/AdmobHelper.h"
#include "shell/MainMenu.h"

using namespace engine;

namespace webpage {

namespace {

constexpr float kHeaderBand = 120.f;

}  // namespace

WebViewWidget* addWebView(Layer& layer, const std::string& address) {
    const Size vs = Director::getInstance()->getVisibleSize();
    auto web = WebViewWidget::create();
    // The anchor is the top centre, so the y below is the view's top edge. With a visible height
    // of 768 that edge lies at 648, and the height of 648 reaches down to 0.
    web->setAnchorPoint({0.5f, 1.0f});
    web->setPosition(vs.width * 0.5f, vs.height - kHeaderBand);
    web->setContentSize({vs.width, vs.height - kHeaderBand});
    web->setPanelFont("fonts/po.ttf", 28.f);
    web->setName("webview");
    if (address.rfind("https://", 0) == 0)
        web->loadURL(address);
    else
        web->loadFile(address);
    web->setScalesPageToFit(true);
    WebViewWidget* raw = web.get();
    layer.addChild(web);
    return raw;
}

void leaveForMainMenu() {
    AdmobHelper::showBannerAd();
    Director::getInstance()->replaceScene(MainMenu::createScene());
}

}  // namespace webpage
