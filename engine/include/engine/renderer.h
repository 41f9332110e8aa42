// Drawing backend interface. The core draws through it and never sees SDL;
// engine/platform/sdl implements it for real, engine/platform/headless with
// sizes only (no pixels) for fast tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/types.h"

namespace engine {

// A picture the backend can draw. Sizes are in pixels, which the engine also
// uses as points (one texture pixel = one design point).
class Texture {
public:
    Texture(int width, int height, std::string path) : width_(width), height_(height), path_(std::move(path)) {}
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // Resource path it was loaded from; empty for rasterised text and render targets.
    const std::string& path() const { return path_; }
    // True when no pixel is below full opacity (found when it is decoded): it
    // may then be drawn without blending while it is shown untinted and opaque.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }

private:
    int width_;
    int height_;
    std::string path_;
    bool opaque_ = false;
};
using TexturePtr = std::shared_ptr<Texture>;

enum class BlendMode { Alpha, Premultiplied, Additive, Opaque };

// Style of a text label; everything a rasteriser needs to turn text into a picture.
enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };
struct TextStyle {
    std::string fontPath;        // full path of the TrueType file
    float fontSize = 24.f;       // points
    Color4B color{255, 255, 255, 255};
    Color4B outlineColor{0, 0, 0, 255};
    int outlineWidth = 0;        // points; 0 = no outline
    TextHAlign hAlign = TextHAlign::Left;
    TextVAlign vAlign = TextVAlign::Top;
    Size dimensions;             // 0 x 0 = fit the text; otherwise the box it is laid out in
    bool operator==(const TextStyle&) const = default;
};

// The most a label draws, whatever text it is given: its picture is at most
// this many pixels a side, and text past this many bytes is not laid out.
// Text read from files is cut to its place's length before it gets here.
inline constexpr int kMaxTextPixels = 4096;
inline constexpr size_t kMaxTextBytes = 16384;

class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    // The backend's name, as the trace and the log report it ("sdl_ttf", "headless").
    virtual const char* name() const = 0;
    // Lays out and renders `utf8` (may hold '\n', Arabic, or both). The
    // texture's size is the label's content size. Null if the font is unusable.
    virtual TexturePtr render(const std::string& utf8, const TextStyle& style) = 0;
};

// A picture decoded to pixels that is not a texture yet (Renderer::decodePicture).
class DecodedPicture {
public:
    virtual ~DecodedPicture() = default;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // The backend's name, as the trace and the log report it ("software",
    // "accelerated", "headless").
    virtual const char* name() const = 0;

    // Decodes a picture file (full path). Null when it cannot be read.
    virtual TexturePtr loadTexture(const std::string& fullPath) = 0;
    // Decoding ahead, in two halves. The first touches no state of the
    // renderer's, so a worker thread may run it, and logs nothing; null when
    // the backend decodes no pixels or the file is bad (a later loadTexture
    // says why). The second, on the main thread, makes the texture.
    virtual std::unique_ptr<DecodedPicture> decodePicture(const std::string& /*fullPath*/) { return nullptr; }
    virtual TexturePtr textureFromDecoded(std::unique_ptr<DecodedPicture> /*picture*/,
                                          const std::string& /*fullPath*/) {
        return nullptr;
    }
    // A texture the frame can be drawn into (scene transitions).
    virtual TexturePtr createRenderTarget(int width, int height) = 0;

    // Output size in pixels.
    virtual Size frameSize() const = 0;

    virtual void beginFrame(Color4B clear) = 0;
    // Draws into `target` (null = the frame) until the next call.
    virtual void setRenderTarget(const TexturePtr& target) = 0;
    // Draws the `src` rectangle of `tex` (texture pixels, y down from the
    // picture's top) onto the local rectangle (0, 0)-(local.width, local.height)
    // (y up), mapped to frame pixels (y down) by `toPixels`. Colour and
    // opacity modulate the picture. A transform with a mirror (negative
    // determinant) flips the picture, as node flips and negative scales need.
    virtual void drawTexture(const Texture& tex, const Rect& src, Size local, const AffineTransform& toPixels,
                             Color4B modulate, BlendMode blend) = 0;
    // Fills the local rectangle, mapped like drawTexture.
    virtual void fillRect(const Rect& local, const AffineTransform& toPixels, Color4B color) = 0;
    virtual void endFrame() = 0;  // presents

    // Keeps the pixels of the next frame drawn for readPixels: a backend that
    // presents to a window may lose them at present.
    virtual void keepNextFrame() {}
    // RGBA8 pixels of the last frame drawn; false when the backend has none.
    virtual bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;

    // False for backends that only track sizes; the director then skips drawing.
    virtual bool drawsPixels() const = 0;
};

}  // namespace engine
