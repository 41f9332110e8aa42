// Sprite: draws one picture, or a rectangle of it, through the renderer with
// the node's displayed colour and opacity. Depends on node.h, renderer.h and
// the texture / sprite-frame caches of the current engine.
//
// The texture rectangle is in texture pixels, y down from the picture's top;
// the content size follows its size. A missing picture gives an empty sprite
// (content size 0) and the file lookup's one warning.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/sprite_frame_cache.h"

namespace engine {

class Sprite : public Node {
public:
    static std::shared_ptr<Sprite> create();  // no picture yet
    static std::shared_ptr<Sprite> create(const std::string& path);
    static std::shared_ptr<Sprite> create(const std::string& path, const Rect& rect);
    static std::shared_ptr<Sprite> createWithSpriteFrameName(const std::string& name);
    static std::shared_ptr<Sprite> createWithSpriteFrame(SpriteFramePtr frame);
    static std::shared_ptr<Sprite> createWithTexture(TexturePtr texture);
    static std::shared_ptr<Sprite> createWithTexture(TexturePtr texture, const Rect& rect);

    Sprite();
    bool init() override;
    // The initialisers behind the create functions; each returns true (an
    // unusable picture leaves the sprite empty), so subclasses can chain them.
    bool initWithFile(const std::string& path);
    bool initWithSpriteFrame(SpriteFramePtr frame);
    bool initWithTexture(TexturePtr texture, const Rect& rect, const std::string& path = {});

    // New picture, shown whole; the content size follows.
    void setTexture(const std::string& path);
    void setTexture(TexturePtr texture);
    const TexturePtr& getTexture() const { return texture_; }

    // Part of the picture drawn. Any rectangle is kept as given (negative
    // sizes included, so relative changes add up); the content size is its
    // size with negative sides as 0, and only what lies on the picture is drawn.
    void setTextureRect(const Rect& rect);
    Rect getTextureRect() const { return rect_; }

    // Shows a frame's texture and rectangle; a null frame leaves the sprite as it is.
    void setSpriteFrame(SpriteFramePtr frame);
    void setSpriteFrame(const std::string& frameName);
    // The frame shown now: the one set last, or one describing the current
    // texture and rectangle. Null when there is no texture.
    SpriteFramePtr getSpriteFrame() const;

    // Mirrors the picture inside the content rectangle; the geometry stays.
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendMode(BlendMode mode) { blend_ = mode; }
    BlendMode getBlendMode() const { return blend_; }

    void draw(const DrawContext& ctx) override;
    const char* kind() const override { return "Sprite"; }
    // Resource path asked for (even when it could not be loaded), else the
    // frame name, else the texture's path.
    std::string picturePath() const override;

    // Draws `rect` of `texture` (texture pixels, y down) stretched over the
    // local rectangle `dest` (y up), mirrored inside it as asked, with `ctx`'s
    // colour and opacity. Only the part of `rect` on the picture is drawn.
    // Shared with the other picture-drawing nodes.
    // The denser variant of `texture` to draw it with under `toPixels`, or null for itself.
    static TexturePtr denserVariant(const Texture& texture, const AffineTransform& toPixels);
    static void drawPicture(const DrawContext& ctx, const Texture& texture, const Rect& rect, const Rect& dest,
                            bool flipX, bool flipY, BlendMode blend);

protected:
    // Subclasses that override it call this one: the picture's placement follows the size.
    void onContentSizeChanged() override { placementDirty_ = true; }

private:
    // Where draw() puts the picture: the part of the rectangle on the
    // texture, its size in points and its corner. Worked out again after the
    // texture, the rectangle or the content size changed.
    struct Placement {
        Rect src;
        Size local;
        Vec2 offset;
        bool drawable = false;
        bool atCorner = true;  // offset (0, 0): the node's own transform places it
    };
    static Placement place(const Texture& texture, const Rect& rect, const Rect& dest);
    static void submit(const DrawContext& ctx, const Texture& texture, const Placement& p,
                       const AffineTransform& toPixels, BlendMode blend);
    static void submitAt(const DrawContext& ctx, const Texture& texture, const Placement& p,
                         const AffineTransform& toPixels, BlendMode blend);
    static void submitEnlarged(Renderer& renderer, const Texture& texture, const Placement& p,
                               const AffineTransform& toPixels, Color4B modulate, BlendMode blend);
    // False when `toPixels` clearly shows a point on fewer pixels than a denser variant needs.
    static bool mayBeEnlarged(const AffineTransform& toPixels);
    const Placement& placement() const;
    void updatePlacement() const;

    mutable Placement placement_;
    mutable bool placementDirty_ = true;
    TexturePtr texture_;
    Rect rect_;
    mutable SpriteFramePtr frame_;  // the frame last set or handed out
    std::string path_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendMode blend_ = BlendMode::Alpha;
};

}  // namespace engine
