// The platform services of the browser: links into a new tab (http, https
// and mailto only), the end of the app (the runner goes back to the loading
// page), and web views as sandboxed frames laid over the canvas: no pop-ups,
// no top-level navigation, and a shipped page held to mayNavigate on every load;
// the later data packages, asked of the page; files chosen with the page's
// file input and offered as downloads.
// Limitations: a page of another origin cannot be checked after it loads
// (the frame's sandbox still holds it); a blocked pop-up reads as opened.
// Dependencies: Emscripten (EM_JS) and the engine core.
#pragma once

#include <memory>
#include <string>

#include "engine/platform.h"

namespace engine {

class WebLinkOpener final : public LinkOpener {
public:
    bool open(const std::string& url) override;
};

// The runner sees the engine's exit request after the frame and ends the run.
class WebAppExit final : public AppExit {
public:
    void requestExit() override {}
};

// The data packages the page fetches later (Module.lmPackState in index.html);
// a name the page does not know is in.
class WebResourcePacks final : public ResourcePacks {
public:
    State request(const std::string& name) override;
};

// The page's file input, opened for each choice: the file is read into the
// page's file system (a file over the limit is refused before it is read),
// and a file of the app goes out as a download. The chooser is opened from
// the frame after the tap, which browsers count as the tap's own.
class WebUserFiles final : public UserFiles {
public:
    bool available() const override { return true; }
    bool choose(const std::string& extension, const std::string& destination, size_t maxBytes) override;
    State poll() override;
    std::string failure() const override { return failure_; }
    bool offer(const std::string& path, const std::string& name) override;

private:
    std::string failure_;
};

class IframeWebViewFactory final : public WebViewFactory {
public:
    std::unique_ptr<WebView> create() override;
};

}  // namespace engine
