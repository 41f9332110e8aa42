// The engine's Renderer on SDL2's 2D renderer: the software renderer for
// headless runs and CI, the accelerated one on the desktop. Pictures are
// decoded with SDL2_image.
//
// A sprite whose transform is a rotation with uniform scale (with or without
// mirroring) goes through SDL_RenderCopyExF, the only fast rotated path of
// the software renderer; SDL_RenderGeometry is kept for transforms that shear
// (a non-uniform scale under a rotation).
//
// Limitations: software renderer: premultiplied blending falls back to plain
// alpha and pictures scale by the nearest pixel; an accelerated frame can be
// read back only when it was kept before it was presented (keepNextFrame).
// Dependencies: SDL2 and SDL2_image.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/renderer.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;
struct SDL_Window;

namespace engine {

// Shared between a renderer and its textures, so that a texture that outlives
// its renderer does not touch the destroyed SDL renderer.
struct SdlRenderContext {
    SDL_Renderer* renderer = nullptr;
};

class SdlTexture final : public Texture {
public:
    SdlTexture(std::shared_ptr<SdlRenderContext> context, SDL_Texture* handle, int width, int height,
               std::string path);
    ~SdlTexture() override;
    // Null for an empty picture (a label without text).
    SDL_Texture* handle() const { return handle_; }
    // The picture in 32 x 32 texel tiles, one memory page each, for drawing
    // it turned: a turned row of the frame walks across the picture's rows,
    // and row by row each texel would be a page of its own. Made on first use.
    static constexpr int kTile = 32;
    std::vector<uint32_t>& tiles() const { return tiles_; }
    // With the tiles: per 8 x 8 texels, 1 where every one is see-through,
    // so that a turned picture's empty parts cost no read of the picture.
    static constexpr int kClearBlock = 8;
    std::vector<uint8_t>& clearBlocks() const { return clearBlocks_; }

private:
    std::shared_ptr<SdlRenderContext> context_;
    SDL_Texture* handle_;
    mutable std::vector<uint32_t> tiles_;
    mutable std::vector<uint8_t> clearBlocks_;
};

class SdlRenderer final : public Renderer {
public:
    // Takes ownership of `renderer` (and of `surface`, the off-screen frame, when given).
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface = nullptr);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // A software renderer drawing into a frame in memory; needs no window.
    static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height);
    // A renderer for `window`: accelerated unless `software`, never the other
    // one. Null (with a log line) when that one cannot be made.
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window, bool software, bool vsync);

    // "software" or "accelerated", as SDL made it.
    const char* name() const override { return software_ ? "software" : "accelerated"; }
    TexturePtr loadTexture(const std::string& fullPath) override;
    std::unique_ptr<DecodedPicture> decodePicture(const std::string& fullPath) override;
    TexturePtr textureFromDecoded(std::unique_ptr<DecodedPicture> picture, const std::string& fullPath) override;
    // Cleared to transparent black each time it is made the target.
    TexturePtr createRenderTarget(int width, int height) override;
    Size frameSize() const override;
    void beginFrame(Color4B clear) override;
    void setRenderTarget(const TexturePtr& target) override;
    void drawTexture(const Texture& tex, const Rect& src, Size local, const AffineTransform& toPixels,
                     Color4B modulate, BlendMode blend) override;
    void fillRect(const Rect& local, const AffineTransform& toPixels, Color4B color) override;
    void endFrame() override;
    void keepNextFrame() override { keepNext_ = true; }
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    bool drawsPixels() const override { return true; }

    // Turns a decoded picture into a texture (the surface stays the caller's).
    // Safe on the main thread only, as every call but decodePicture.
    TexturePtr createTexture(SDL_Surface* surface, std::string path);
    // Fixes the frame size; a window of another size shows it scaled to fit.
    void setLogicalSize(int width, int height);
    SDL_Renderer* handle() const { return context_->renderer; }
    bool isSoftware() const { return software_; }

    // Draw calls by path since the renderer was made (tests, benchmarks).
    struct Counters {
        unsigned long copies = 0, rotatedCopies = 0, geometry = 0, fills = 0;
        unsigned long turnedInPlace = 0;  // of the rotated copies, those drawn by drawTurnedInPlace
        unsigned long filledInPlace = 0;  // of the fills, the blended ones drawn by fillBlendedInPlace
        unsigned long copiedInPlace = 0;  // of the copies, the unblended ones drawn by copyOpaqueInPlace
        unsigned long blendedInPlace = 0;  // of the copies, the alpha-blended ones drawn by copyBlendedInPlace
    };
    const Counters& counters() const { return counters_; }

private:
    TexturePtr makeTexture(SDL_Surface* surface, bool opaque, const std::string& path);
    SDL_Texture* softwareTexture(SDL_Surface* surface);
    // The frame's own pixels, where drawing into them gives what SDL would
    // (the software renderer, no target, clip or scaling, 32-bit xRGB); else null.
    SDL_Surface* directFrame();
    // Flushes what SDL has queued and locks `t`'s texels and the frame for our own drawing.
    bool lockInPlace(SDL_Texture* t, SDL_Surface* frame, void*& texels, int& pitch);
    static void unlockInPlace(SDL_Texture* t, SDL_Surface* frame);
    bool fillBlendedInPlace(const SDL_Rect& r, Color4B color);
    bool copyOpaqueInPlace(SDL_Texture* t, const SDL_Rect& src, int x, int y);
    bool copyBlendedInPlace(SDL_Texture* t, const SDL_Rect& src, int x, int y, Color4B mod);
    bool copyBlendedScaledInPlace(SDL_Texture* t, const SDL_Rect& src, const SDL_Rect& dst, Color4B mod);
    bool drawTurnedInPlace(const SdlTexture& tex, const SDL_Rect& src, Vec2 o, Vec2 u, Vec2 v, uint8_t alpha);
    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    void applyBlend(SDL_Texture* t, BlendMode blend);

    std::shared_ptr<SdlRenderContext> context_;
    SDL_Surface* surface_;
    SDL_Window* window_ = nullptr;  // whose surface a software renderer draws into
    bool software_ = false;
    bool premultipliedSupported_ = true;
    int logicalW_ = 0, logicalH_ = 0;
    bool keepNext_ = false;
    std::vector<uint8_t> kept_;
    int keptW_ = 0, keptH_ = 0;
    Counters counters_;
};

// Writes a frame read back with readPixels as a PNG, opaque whatever the
// frame's alpha says (a screen has no transparency). The runners' screenshots.
bool saveOpaquePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h);

}  // namespace engine
