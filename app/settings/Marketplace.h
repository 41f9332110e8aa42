// The maker's store page in the app's web view, under its header with a
// back and a reload button. The banner advertisement is hidden meanwhile.
#pragma once

#include <memory>

#include "engine/layer.h"

namespace engine {
class WebViewWidget;
}

class Marketplace : public engine::Layer {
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
