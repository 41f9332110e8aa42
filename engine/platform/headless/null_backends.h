// Headless backends for runs without a window: a renderer that knows picture
// sizes (from the PNG header) but draws nothing, a text rasteriser that
// estimates label sizes, and platform services that do nothing. Tests and
// tools name them (headless_engine.h); the engine takes no default.
// Limitations: headless renderer: no pixels, so no screenshots, and only PNG
// pictures; headless text: sizes estimated from the character count, no
// shaping; links and host calls go nowhere (a link counts as opened); web
// views show no page.
// Dependencies: the engine core only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    explicit NullRenderer(Size frame = {1280.f, 768.f}) : frame_(frame) {}
    const char* name() const override { return "headless"; }
    // Null when the file is not a PNG whose header can be read.
    TexturePtr loadTexture(const std::string& fullPath) override;
    TexturePtr createRenderTarget(int width, int height) override;
    Size frameSize() const override { return frame_; }
    void setFrameSize(Size frame) { frame_ = frame; }
    void beginFrame(Color4B) override {}
    void setRenderTarget(const TexturePtr&) override {}
    void drawTexture(const Texture&, const Rect&, Size, const AffineTransform&, Color4B, BlendMode) override {}
    void fillRect(const Rect&, const AffineTransform&, Color4B) override {}
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
    bool drawsPixels() const override { return false; }

private:
    Size frame_;
};

// Width about 0.55 em per character of the longest line (combining marks
// take none), height 1.25 em per line; a size box, where given, wins.
class NullTextRasterizer : public TextRasterizer {
public:
    const char* name() const override { return "headless"; }
    // Null when the font file cannot be opened, as a real rasteriser would.
    TexturePtr render(const std::string& utf8, const TextStyle& style) override;
};

class NullLinkOpener : public LinkOpener {
public:
    bool open(const std::string&) override { return true; }
};

class NullAppExit : public AppExit {
public:
    void requestExit() override {}
};

class NullHostBridge : public HostBridge {
public:
    void callStaticVoid(const std::string&, const std::string&, const std::vector<std::string>&) override {}
};

class NullWebView : public WebView {
public:
    void loadURL(const std::string&) override {}
    void reload() override {}
    void setScalesPageToFit(bool) override {}
    void setFrame(const Rect&) override {}
    void setVisible(bool) override {}
    bool canShowPages() const override { return false; }
};

class NullWebViewFactory : public WebViewFactory {
public:
    std::unique_ptr<WebView> create() override { return std::make_unique<NullWebView>(); }
};

}  // namespace engine
