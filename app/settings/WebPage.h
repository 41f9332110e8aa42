// One page of the web inside the app, under a header band with a back and a
// reload button: the store page, the other-apps page and the licences are
// each this scene with a look of its own. While the browser has no page to
// show, a panel in the app's style says it is coming, or that it cannot be
// opened, with a button to try again.
#pragma once

#include <string>

#include "engine/layer.h"

namespace engine {
class Button;
class Label;
class Sprite;
class WebViewWidget;
}  // namespace engine

class WebPage : public engine::Layer {
public:
    // Seconds of waiting for the browser before the page counts as not opening.
    static constexpr float kGiveUp = 8.0f;

    struct Look {
        const char* header;        // the band's picture
        const char* backPicture;   // normal picture of the back button
        float backScale;
        float reloadScale;
        bool buttonsOnHeader;      // children of the header (they follow its width) or of the layer
        std::string (*address)();  // the page: an https address, or a page of the resource tree
        bool banner;               // the banner advertisement hidden meanwhile, asked for again on leaving
        void (*leave)();           // replaces the scene on the way back
    };

    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void backbuttonclick();
    void reloadclick();

    engine::WebViewWidget* webView() const { return webView_; }
    enum class Panel { None, Loading, Failed };
    Panel panelShown() const { return panelState_; }

protected:
    explicit WebPage(Look look) : look_(look) {}

private:
    void addButtons(engine::Sprite& header);
    void buildPanel();
    void watchPage(float dt);
    void showPanel(Panel state);
    void leave();

    Look look_;
    engine::WebViewWidget* webView_ = nullptr;
    engine::Sprite* panel_ = nullptr;
    engine::Label* panelText_ = nullptr;
    engine::Button* retry_ = nullptr;
    Panel panelState_ = Panel::None;
    float waited_ = 0.f;
    bool pageShown_ = false;
    bool leaving_ = false;
};
