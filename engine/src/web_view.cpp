/*
 * Shows a web page in a scene node by driving a backend, and paints a panel, with the address if a
 * font was set, while no page is showing. The backend is made in onEnter and dropped in onExit;
 * the address and the fit setting live in the widget, so they can be set beforehand and are handed
 * over on entry. In between, update calls syncFrame, which passes on the node's rectangle and
 * visibility when they change.
 */
#include "engine/web_view.h"

#include <filesystem>

#include "engine/engine.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/web_origin.h"

namespace engine {

namespace {

constexpr Color4B kPanel{240, 236, 228, 255};
constexpr Color4B kPanelText{74, 58, 102, 255};

}  // namespace

std::shared_ptr<WebViewWidget> WebViewWidget::create() { return makeNode<WebViewWidget>(); }

WebViewWidget::WebViewWidget() = default;

WebViewWidget::~WebViewWidget() = default;

void WebViewWidget::loadURL(const std::string& url) {
    url_ = url;
    Engine::get().trace().emit("web", {{"op", std::string("load")}, {"url", url}});
    if (panelText_) panelText_->setString(url_);
    layoutPanel();
    if (backend_) backend_->loadURL(url);
}

// False means the file was not found; true says only that a load was asked for. If no absolute
// path can be worked out, the found path is used as it is.
bool WebViewWidget::loadFile(const std::string& resourcePath) {
    const std::string found = Engine::get().files().fullPathForFilename(resourcePath);
    if (found.empty()) return false;
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(found, ec);
    loadURL(fileUrl(ec ? found : absolute.lexically_normal().string()));
    return true;
}

void WebViewWidget::reload() {
    if (url_.empty()) return;
    Engine::get().trace().emit("web", {{"op", std::string("reload")}, {"url", url_}});
    if (backend_) backend_->reload();
}

void WebViewWidget::setScalesPageToFit(bool fit) {
    fit_ = fit;
    if (backend_) backend_->setScalesPageToFit(fit);
}

void WebViewWidget::setPanelFont(const std::string& fontFile, float size) {
    // The old label goes first, so an empty font name, or a font that gives no label, leaves the
    // panel without text.
    if (panelText_) {
        removeChild(panelText_);
        panelText_ = nullptr;
    }
    if (fontFile.empty()) return;
    auto label = Label::createWithTTF(url_, fontFile, size, {}, TextHAlign::Center, TextVAlign::Center);
    if (!label) return;
    label->setTextColor(kPanelText);
    // A plain pointer that does not own the label; the child list does, so it must be cleared
    // whenever the label is removed.
    panelText_ = label.get();
    addChild(label);
    layoutPanel();
}

bool WebViewWidget::showsPage() const { return backend_ && backend_->showsPage(); }

bool WebViewWidget::canShowPages() const { return backend_ && backend_->canShowPages(); }

void WebViewWidget::layoutPanel() {
    if (!panelText_) return;
    // A node 300 wide gives the text 260, leaving 20 on each side; at 40 or less the width passed
    // is 0, never negative.
    const Size s = getContentSize();
    // Long addresses wrap inside the panel rather than run off it.
    panelText_->setDimensions(s.width > 40.f ? s.width - 40.f : 0.f, 0.f);
    panelText_->setPosition(s.width * 0.5f, s.height * 0.5f);
}

void WebViewWidget::onEnter() {
    Node::onEnter();
    if (!backend_) {
        backend_ = Engine::get().webViews().create();
        if (backend_) {
            // The fit setting goes in before the address, so the load starts with it in place.
            backend_->setScalesPageToFit(fit_);
            if (!url_.empty()) backend_->loadURL(url_);
        }
    }
    layoutPanel();
    // Forced, because lastFrame_ and lastVisible_ may describe an earlier backend and a new one
    // has been told neither.
    syncFrame(true);
    scheduleUpdate();
}

void WebViewWidget::onExit() {
    unscheduleUpdate();
    // Leaving the scene ends the page at once, not when the node is freed.
    if (backend_) backend_->setVisible(false);
    // The next onEnter makes a new backend and loads url_ afresh.
    backend_.reset();
    Node::onExit();
}

void WebViewWidget::update(float /*dt*/) { syncFrame(false); }

void WebViewWidget::syncFrame(bool force) {
    // Done before the backend check, so the address also shows when there is no backend.
    if (panelText_) panelText_->setVisible(!showsPage());
    if (!backend_) return;
    const Rect frame = getWorldBoundingBox();
    const bool visible = isVisibleOnScreen();
    if (force || !(frame == lastFrame_)) backend_->setFrame(frame);
    if (force || visible != lastVisible_) backend_->setVisible(visible);
    lastFrame_ = frame;
    lastVisible_ = visible;
}

void WebViewWidget::draw(const DrawContext& ctx) {
    if (showsPage()) return;  // the browser's window covers this rectangle
    const Size s = getContentSize();
    Color4B c = kPanel;
    c.a = getDisplayedOpacity();
    ctx.renderer.fillRect(Rect{0.f, 0.f, s.width, s.height}, ctx.toPixels, c);
}

}  // namespace engine
