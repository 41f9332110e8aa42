// The maker's page of other apps in the app's web view; the twin of
// Marketplace with its own header and its buttons riding on the header.
#pragma once

#include <memory>

#include "engine/layer.h"

namespace engine {
class WebViewWidget;
}

class MoreGames : public engine::Layer {
public:
    static std::shared_ptr<engine::Scene> createScene();
    bool init() override;
    void onKeyReleased(engine::KeyCode code) override;

    void backbuttonclick();
    void reloadclick();

    engine::WebViewWidget* webView() const { return webView_; }

private:
    engine::WebViewWidget* webView_ = nullptr;
};
