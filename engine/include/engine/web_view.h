// Web-view widget: a page of a web address shown in a rectangle of the
// scene by the platform's browser (platform.h WebView). Every load and
// reload is traced ("web"). The browser exists only while the widget is on
// the running scene: it is made on entering and destroyed on leaving. Where
// no page can be shown (headless runs, no browser) the widget draws a plain
// panel with the address instead, and nothing is opened.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/platform.h"

namespace engine {

class Label;

class WebViewWidget : public Node {
public:
    static std::shared_ptr<WebViewWidget> create();
    WebViewWidget();
    ~WebViewWidget() override;

    void loadURL(const std::string& url);
    // A file of the resource tree, loaded by its file address; false (with a
    // warning, nothing loaded) when it is missing.
    bool loadFile(const std::string& resourcePath);
    // Loads the current address again; nothing without one.
    void reload();
    void setScalesPageToFit(bool fit);

    // Font (resource path) and size of the address on the plain panel.
    void setPanelFont(const std::string& fontFile, float size);
    // True while the browser shows the page; false while the panel stands in.
    bool showsPage() const;
    // False where no browser can show a page (the panel then stands in for good).
    bool canShowPages() const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(const DrawContext& ctx) override;
    const char* kind() const override { return "WebView"; }

protected:
    void onContentSizeChanged() override { layoutPanel(); }

private:
    void syncFrame(bool force);
    void layoutPanel();

    std::unique_ptr<WebView> backend_;
    std::string url_;
    bool fit_ = false;
    Rect lastFrame_{-1.f, -1.f, -1.f, -1.f};
    bool lastVisible_ = false;
    Label* panelText_ = nullptr;
};

}  // namespace engine
