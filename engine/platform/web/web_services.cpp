// The browser's link opener, app exit and iframe web views, each a few
// lines of the page's JavaScript behind the engine's interfaces.
// Limitations: see web_services.h.
// Dependencies: Emscripten (EM_JS), the engine core and the desktop link
// opener's address check.
#include "web/web_services.h"

#include <emscripten.h>

#include <map>

#include "desktop/xdg_link_opener.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/utf8.h"
#include "engine/web_origin.h"

// noopener: the new tab gets no handle back on the app's page.
EM_JS(int, lm_open_tab, (const char* url), {
    var w = window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    return 1;
});

// One frame per web view, over the canvas. No pop-ups and no way to the
// top page: whatever loads stays inside the frame.
EM_JS(int, lm_iframe_create, (), {
    var f = document.createElement("iframe");
    f.setAttribute("sandbox", "");
    f.setAttribute("referrerpolicy", "no-referrer");
    f.className = "lm-webview";
    f.style.display = "none";
    document.body.appendChild(f);
    Module.lmFrames = Module.lmFrames || {};
    Module.lmNextFrame = (Module.lmNextFrame || 0) + 1;
    var id = Module.lmNextFrame;
    Module.lmFrames[id] = f;
    // A shipped page is of this origin, so every page the frame arrives at can
    // be read and held to the engine's rule; a refused one sends the frame
    // back to the last page allowed, and a second refusal in a row (that page
    // itself gone) leaves it blank.
    f.addEventListener("load", function () {
        if (!f.lmChecked) return;
        var href = "";
        try { href = f.contentWindow.location.href; } catch (e) { /* another origin */ }
        if (href === "about:blank") return;
        var base = new URL("res/", document.baseURI).href;
        var target = href.indexOf(base) === 0 ? "file:///res/" + href.substring(base.length) : href;
        if (Module.ccall("lm_webview_may_show", "number", ["number", "string"], [id, target])) {
            f.lmRefused = 0;
            f.lmLast = href;
            // Links inside replace the page rather than add to the tab's
            // history, which belongs to the app's back key.
            var doc = f.contentDocument;
            if (doc && !doc.lmReplacing) {
                doc.lmReplacing = true;
                doc.addEventListener("click", function (e) {
                    var a = e.target && e.target.closest ? e.target.closest("a[href]") : null;
                    if (!a || (a.target && a.target !== "_self")) return;
                    e.preventDefault();
                    f.contentWindow.location.replace(a.href);
                }, true);
            }
            return;
        }
        f.contentWindow.location.replace(f.lmRefused++ ? "about:blank" : f.lmLast);
    });
    return id;
});
EM_JS(void, lm_iframe_destroy, (int id), {
    var f = Module.lmFrames[id];
    if (f) { f.remove(); delete Module.lmFrames[id]; }
});
// `checked`: a shipped page, of this origin: scripts stay off (it has none),
// and every load is checked. A page elsewhere may run its scripts within its
// own origin; the frame cannot look into it.
EM_JS(void, lm_iframe_load, (int id, const char* url, int checked), {
    var f = Module.lmFrames[id];
    if (!f) return;
    f.lmChecked = !!checked;
    f.lmRefused = 0;
    f.lmLast = UTF8ToString(url);
    f.setAttribute("sandbox", checked ? "allow-same-origin" : "allow-scripts allow-same-origin allow-forms");
    f.src = f.lmLast;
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

// 0 in, 1 on its way, 2 failed; the page starts (or restarts) the fetch.
EM_JS(int, lm_pack_state, (const char* name), {
    return Module.lmPackState ? Module.lmPackState(UTF8ToString(name)) : 0;
});

// Module.lmChoice: 1 choosing, 2 chosen, 3 cancelled, 4 failed (with .why);
// a newer choice makes an older one's answer go nowhere.
EM_JS(int, lm_choose_file, (const char* extension, const char* destination, double maxBytes), {
    var ext = UTF8ToString(extension), dest = UTF8ToString(destination);
    var choice = { state: 1, why: "" };
    Module.lmChoice = choice;
    var input = document.createElement("input");
    input.type = "file";
    input.accept = ext;
    input.style.display = "none";
    document.body.appendChild(input);
    var settle = function (state, why) {
        if (choice.state === 1) { choice.state = state; choice.why = why || ""; }
        input.remove();
    };
    input.addEventListener("cancel", function () { settle(3); });
    input.addEventListener("change", function () {
        var f = input.files && input.files[0];
        if (!f) { settle(3); return; }
        if (f.size > maxBytes) { settle(4, f.name + " is " + f.size + " bytes, over " + maxBytes); return; }
        f.arrayBuffer().then(function (buf) {
            if (Module.lmChoice !== choice) return;
            FS.writeFile(dest, new Uint8Array(buf));
            settle(2);
        }).catch(function (e) { settle(4, f.name + " cannot be read: " + e); });
    });
    input.click();
    return 1;
});

EM_JS(int, lm_choice_state, (), {
    var c = Module.lmChoice;
    if (!c) return 0;
    if (c.state !== 1) { Module.lmChoice = null; Module.lmChoiceWhy = c.why; }
    return c.state;
});

EM_JS(void, lm_choice_failure, (char* out, int size), {
    stringToUTF8(Module.lmChoiceWhy || "", out, size);
});

EM_JS(int, lm_offer_file, (const char* path, const char* name), {
    var bytes;
    try { bytes = FS.readFile(UTF8ToString(path)); } catch (e) { return 0; }
    var a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    a.download = UTF8ToString(name);
    a.style.display = "none";
    document.body.appendChild(a);
    a.click();
    setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 10000);
    return 1;
});

namespace engine {

bool WebUserFiles::choose(const std::string& extension, const std::string& destination, size_t maxBytes) {
    failure_.clear();
    return lm_choose_file(extension.c_str(), destination.c_str(), static_cast<double>(maxBytes)) != 0;
}

UserFiles::State WebUserFiles::poll() {
    switch (lm_choice_state()) {
        case 1: return State::Choosing;
        case 2: return State::Chosen;
        case 3: return State::Cancelled;
        case 4: {
            char why[256] = {};
            lm_choice_failure(why, sizeof why);
            failure_ = why;
            return State::Failed;
        }
        default: return State::Idle;
    }
}

bool WebUserFiles::offer(const std::string& path, const std::string& name) {
    return lm_offer_file(path.c_str(), name.c_str()) != 0;
}

ResourcePacks::State WebResourcePacks::request(const std::string& name) {
    switch (lm_pack_state(name.c_str())) {
        case 0: return State::Ready;
        case 1: return State::Loading;
        default: return State::Failed;
    }
}

namespace {

// The resource tree's root in the browser's file system; the site keeps the
// shipped pages (and what they show) under "res/" beside the app's page.
constexpr const char kShippedRoot[] = "file:///res/";
constexpr size_t kShippedRootLength = sizeof(kShippedRoot) - 1;

}  // namespace

bool WebLinkOpener::open(const std::string& url) {
    if (!XdgLinkOpener::isAllowed(url)) {
        logWarning("link refused: %s", url.c_str());
        return false;
    }
    // Bad bytes reach the page as the engine reads them, not as UTF8ToString guesses.
    lm_open_tab(toValidUtf8(url).c_str());
    return true;
}

namespace {

class IframeWebView;
std::map<int, IframeWebView*>& views() {
    static std::map<int, IframeWebView*> all;
    return all;
}

class IframeWebView final : public WebView {
public:
    IframeWebView() : id_(lm_iframe_create()) { views()[id_] = this; }
    ~IframeWebView() override {
        views().erase(id_);
        lm_iframe_destroy(id_);
    }
    IframeWebView(const IframeWebView&) = delete;
    IframeWebView& operator=(const IframeWebView&) = delete;

    void loadURL(const std::string& url) override {
        if (url.compare(0, kShippedRootLength, kShippedRoot) == 0) {
            home_ = url;
            lm_iframe_load(id_, toValidUtf8("res/" + url.substr(kShippedRootLength)).c_str(), 1);
            return;
        }
        // The same rule as the desktop's web view: web pages only.
        if (!XdgLinkOpener::isAllowed(url) || url.compare(0, 7, "mailto:") == 0) {
            logWarning("web view: refused %s", url.c_str());
            return;
        }
        home_ = url;
        lm_iframe_load(id_, toValidUtf8(url).c_str(), 0);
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
    void setVisible(bool visible) override {
        visible_ = visible;
        lm_iframe_visible(id_, visible ? 1 : 0);
    }
    // The frame stands over the canvas as soon as it is shown.
    bool showsPage() const override { return visible_ && !home_.empty(); }

    // `target` in the resource tree's terms where it is a shipped page; empty
    // when the frame is on a page of another origin.
    bool mayShow(const std::string& target) const {
        if (target == home_ || mayNavigate(home_, target)) return true;
        logWarning("web view: refused navigation to %s", target.empty() ? "a page of another site" : target.c_str());
        return false;
    }

private:
    int id_;
    std::string home_;
    bool visible_ = false;
};

}  // namespace

std::unique_ptr<WebView> IframeWebViewFactory::create() { return std::make_unique<IframeWebView>(); }

}  // namespace engine

// Each page a checked frame arrives at; 0 sends it back.
extern "C" EMSCRIPTEN_KEEPALIVE int lm_webview_may_show(int id, const char* target) {
    const auto found = engine::views().find(id);
    return found != engine::views().end() && found->second->mayShow(target ? target : "") ? 1 : 0;
}
