#include "web/web_services.h"

#include <emscripten.h>

#include "desktop/xdg_link_opener.h"
#include "engine/engine.h"
#include "engine/log.h"

// noopener: the new tab gets no handle back on the app's page.
EM_JS(int, lm_open_tab, (const char* url), {
    var w = window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    return 1;
});

// One frame per web view, over the canvas; `rect` is in CSS pixels of the canvas.
EM_JS(int, lm_iframe_create, (), {
    var f = document.createElement("iframe");
    f.setAttribute("sandbox", "allow-scripts allow-same-origin allow-forms allow-popups allow-popups-to-escape-sandbox");
    f.setAttribute("referrerpolicy", "no-referrer");
    f.className = "lm-webview";
    f.style.display = "none";
    document.body.appendChild(f);
    Module.lmFrames = Module.lmFrames || {};
    Module.lmNextFrame = (Module.lmNextFrame || 0) + 1;
    Module.lmFrames[Module.lmNextFrame] = f;
    return Module.lmNextFrame;
});
EM_JS(void, lm_iframe_destroy, (int id), {
    var f = Module.lmFrames[id];
    if (f) { f.remove(); delete Module.lmFrames[id]; }
});
EM_JS(void, lm_iframe_load, (int id, const char* url), {
    var f = Module.lmFrames[id];
    if (f) f.src = UTF8ToString(url);
});
EM_JS(void, lm_iframe_reload, (int id), {
    var f = Module.lmFrames[id];
    if (f && f.src) f.src = f.src;
});
EM_JS(void, lm_iframe_visible, (int id, int visible), {
    var f = Module.lmFrames[id];
    if (f) f.style.display = visible ? "block" : "none";
});
// x, y, w, h: fractions of the frame (origin top-left); the canvas shows the
// frame fitted and centred, as SDL's logical size does. The placement stays
// on the element, so that a resized window moves the frame along.
EM_JS(void, lm_iframe_place, (int id, double x, double y, double w, double h, double frameW, double frameH), {
    var f = Module.lmFrames[id];
    if (!f) return;
    f.lmPlace = [x, y, w, h, frameW, frameH];
    if (!Module.lmPlaceFrame) {
        Module.lmPlaceFrame = function (el) {
            var p = el.lmPlace;
            var r = Module.canvas.getBoundingClientRect();
            var s = Math.min(r.width / p[4], r.height / p[5]);
            var left = r.left + (r.width - p[4] * s) / 2, top = r.top + (r.height - p[5] * s) / 2;
            el.style.left = (left + p[0] * p[4] * s) + "px";
            el.style.top = (top + p[1] * p[5] * s) + "px";
            el.style.width = (p[2] * p[4] * s) + "px";
            el.style.height = (p[3] * p[5] * s) + "px";
        };
        window.addEventListener("resize", function () {
            for (var k in Module.lmFrames)
                if (Module.lmFrames[k].lmPlace) Module.lmPlaceFrame(Module.lmFrames[k]);
        });
    }
    Module.lmPlaceFrame(f);
});

namespace engine {

bool WebLinkOpener::open(const std::string& url) {
    if (!XdgLinkOpener::isAllowed(url)) {
        logWarning("link refused: %s", url.c_str());
        return false;
    }
    lm_open_tab(url.c_str());
    return true;
}

namespace {

class IframeWebView final : public WebView {
public:
    IframeWebView() : id_(lm_iframe_create()) {}
    ~IframeWebView() override { lm_iframe_destroy(id_); }
    IframeWebView(const IframeWebView&) = delete;
    IframeWebView& operator=(const IframeWebView&) = delete;

    void loadURL(const std::string& url) override {
        // The same rule as the desktop's web view: web pages only.
        if (!XdgLinkOpener::isAllowed(url) || url.compare(0, 7, "mailto:") == 0) {
            logWarning("web view: refused %s", url.c_str());
            return;
        }
        lm_iframe_load(id_, url.c_str());
    }
    void reload() override { lm_iframe_reload(id_); }
    void setScalesPageToFit(bool) override {}  // a frame lays its page out to its own width
    void setFrame(const Rect& rect) override {
        Director& d = Engine::get().director();
        const Size frame = d.getFrameSize();
        const float scale = d.getContentScale();  // points -> frame pixels
        if (frame.width <= 0 || frame.height <= 0) return;
        const double x = rect.origin.x * scale / frame.width;
        const double top = (frame.height - (rect.origin.y + rect.size.height) * scale) / frame.height;
        lm_iframe_place(id_, x, top, rect.size.width * scale / frame.width, rect.size.height * scale / frame.height,
                        frame.width, frame.height);
    }
    void setVisible(bool visible) override { lm_iframe_visible(id_, visible ? 1 : 0); }

private:
    int id_;
};

}  // namespace

std::unique_ptr<WebView> IframeWebViewFactory::create() { return std::make_unique<IframeWebView>(); }

}  // namespace engine
