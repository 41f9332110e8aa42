// Web views of the desktop: each one a browser helper process
// (lm-webview-helper, WebKitGTK) whose window lives inside the app's X11
// window. The app never waits on it: commands go down a pipe, replies are
// read without blocking once a frame (poll). A helper that cannot show a
// page (no display, no X11) says so and the widget keeps its plain panel; a
// helper that dies is started again by the next reload.
//
// Limitations: Linux with X11 only; without the helper installed, or on
// Wayland without X11, pages show as the widget's plain panel.
// Dependencies: POSIX only here; the helper needs GTK 3 and WebKitGTK 4.1
// and is built only where they are found.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/web_helper_protocol.h"

namespace engine {

class HelperWebView;

class HelperWebViewFactory : public WebViewFactory {
public:
    struct Config {
        std::string helperPath;
        unsigned long parentWindow = 0;  // X11 window id of the app
        // Scene points (origin bottom-left) -> window pixels (origin top-left).
        std::function<Rect(const Rect&)> toWindowPixels;
        // Window pixels per scene point now (pages scale with the app).
        std::function<float()> pixelsPerPoint;
        // A key the page took that means back to the app.
        std::function<void()> onBackKey;
    };

    explicit HelperWebViewFactory(Config config);
    ~HelperWebViewFactory() override;
    std::unique_ptr<WebView> create() override;

    // Once a frame: replies of every helper (at most one back key of each),
    // and their windows put where their widgets are now (the app's window
    // may have been resized).
    void poll();

    // The helper beside the running executable (a build folder), else in
    // <prefix>/libexec/<appName>/ of an installed copy; "" when there is none.
    static std::string findHelper(const std::string& appName);

private:
    friend class HelperWebView;
    Config config_;
    std::vector<HelperWebView*> views_;
};

class HelperWebView : public WebView {
public:
    explicit HelperWebView(HelperWebViewFactory& factory);
    ~HelperWebView() override;

    void loadURL(const std::string& url) override;
    void reload() override;
    void setScalesPageToFit(bool fit) override;
    void setFrame(const Rect& rect) override;
    void setVisible(bool visible) override;
    bool showsPage() const override { return shown_ && running(); }

    void poll();
    bool running() const { return pid_ > 0; }

private:
    bool spawn();
    void stop();
    void send(const std::string& line);
    void flush();
    void handle(const std::string& line);
    void pushGeometry(bool force);

    HelperWebViewFactory& factory_;
    pid_t pid_ = -1;
    int toHelper_ = -1, fromHelper_ = -1;
    std::string out_;
    LineReader in_;
    std::string url_;
    Rect frame_;
    std::string lastGeometry_;
    float lastZoom_ = 0.f;
    bool fit_ = false;
    bool visible_ = false;
    bool ready_ = false;
    bool shown_ = false;
    bool failed_ = false;  // it said it cannot show pages here: no new start
    bool backThisFrame_ = false;
};

}  // namespace engine
