#include "engine/sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/density.h"
#include "engine/engine.h"

namespace engine {

namespace {

Size positiveSize(const Rect& r) { return {std::max(r.size.width, 0.f), std::max(r.size.height, 0.f)}; }

}  // namespace

std::shared_ptr<Sprite> Sprite::create() { return makeNode<Sprite>(); }

std::shared_ptr<Sprite> Sprite::create(const std::string& path) {
    auto s = makeNode<Sprite>();
    s->initWithFile(path);
    return s;
}

std::shared_ptr<Sprite> Sprite::create(const std::string& path, const Rect& rect) {
    auto s = create(path);
    if (s->texture_) s->setTextureRect(rect);
    return s;
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(Engine::get().spriteFrames().getSpriteFrameByName(name));
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrame(SpriteFramePtr frame) {
    auto s = makeNode<Sprite>();
    s->initWithSpriteFrame(std::move(frame));
    return s;
}

std::shared_ptr<Sprite> Sprite::createWithTexture(TexturePtr texture) {
    const Rect full = texture ? Rect{Vec2{}, texture->size()} : Rect{};
    return createWithTexture(std::move(texture), full);
}

std::shared_ptr<Sprite> Sprite::createWithTexture(TexturePtr texture, const Rect& rect) {
    auto s = makeNode<Sprite>();
    s->initWithTexture(std::move(texture), rect);
    return s;
}

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

bool Sprite::init() { return Node::init(); }

bool Sprite::initWithFile(const std::string& path) {
    TexturePtr tex = path.empty() ? nullptr : Engine::get().textures().addImage(path);
    const Rect full = tex ? Rect{Vec2{}, tex->size()} : Rect{};
    return initWithTexture(std::move(tex), full, path);
}

bool Sprite::initWithSpriteFrame(SpriteFramePtr frame) {
    if (frame) setSpriteFrame(std::move(frame));
    return true;
}

bool Sprite::initWithTexture(TexturePtr texture, const Rect& rect, const std::string& path) {
    texture_ = std::move(texture);
    path_ = path;
    frame_.reset();
    setTextureRect(texture_ ? rect : Rect{});
    return true;
}

void Sprite::setTexture(const std::string& path) { initWithFile(path); }

void Sprite::setTexture(TexturePtr texture) {
    const Rect full = texture ? Rect{Vec2{}, texture->size()} : Rect{};
    initWithTexture(std::move(texture), full);
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    placementDirty_ = true;  // a new texture comes with its rectangle
    setContentSize(positiveSize(rect));
}

void Sprite::setSpriteFrame(SpriteFramePtr frame) {
    if (!frame) return;
    texture_ = frame->texture;
    path_.clear();
    setTextureRect(texture_ ? frame->rect : Rect{});
    frame_ = std::move(frame);
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    setSpriteFrame(Engine::get().spriteFrames().getSpriteFrameByName(frameName));
}

SpriteFramePtr Sprite::getSpriteFrame() const {
    if (!texture_) return nullptr;
    if (!frame_ || frame_->texture != texture_ || !(frame_->rect == rect_))
        frame_ = std::make_shared<SpriteFrame>(SpriteFrame{texture_, rect_, {}});
    return frame_;
}

std::string Sprite::picturePath() const {
    if (!path_.empty()) return path_;
    if (frame_ && frame_->texture == texture_ && !frame_->name.empty()) return frame_->name;
    return texture_ ? texture_->path() : std::string{};
}

inline const Sprite::Placement& Sprite::placement() const {
    if (placementDirty_) updatePlacement();
    return placement_;
}

void Sprite::updatePlacement() const {
    const Size size = getContentSize();
    placement_ = place(*texture_, rect_, {0.f, 0.f, size.width, size.height});
    placementDirty_ = false;
}

void Sprite::draw(const DrawContext& ctx) {
    if (!texture_ || ctx.parentOpacity == 0) return;
    if (flippedX_ || flippedY_) {
        const Size s = getContentSize();
        drawPicture(ctx, *texture_, rect_, {0.f, 0.f, s.width, s.height}, flippedX_, flippedY_, blend_);
        return;
    }
    // Most sprites keep their picture and size from frame to frame: the
    // placement is worked out again only when one of them changed.
    const Placement& p = placement();
    if (!p.drawable) return;
    // Told apart here rather than in submit(): the common draw then stays inlined.
    if (!p.atCorner) {
        submit(ctx, *texture_, p, ctx.toPixels, blend_);
        return;
    }
    submitAt(ctx, *texture_, p, ctx.toPixels, blend_);
}

Sprite::Placement Sprite::place(const Texture& texture, const Rect& rect, const Rect& dest) {
    Placement p;
    if (rect.size.width <= 0.f || rect.size.height <= 0.f) return p;
    if (dest.size.width <= 0.f || dest.size.height <= 0.f) return p;
    // Only the part of the rectangle that lies on the picture, placed where
    // it falls inside the destination.
    const float x0 = std::max(rect.minX(), 0.f), x1 = std::min(rect.maxX(), static_cast<float>(texture.width()));
    const float y0 = std::max(rect.minY(), 0.f), y1 = std::min(rect.maxY(), static_cast<float>(texture.height()));
    if (x1 <= x0 || y1 <= y0) return p;
    const float sx = dest.size.width / rect.size.width, sy = dest.size.height / rect.size.height;
    p.src = Rect{x0, y0, x1 - x0, y1 - y0};
    const float left = dest.minX() + (x0 - rect.minX()) * sx;
    const float top = dest.maxY() - (y0 - rect.minY()) * sy;  // texture y runs down, local y up
    p.local = Size{p.src.size.width * sx, p.src.size.height * sy};
    p.offset = Vec2{left, top - p.local.height};
    p.atCorner = p.offset.x == 0.f && p.offset.y == 0.f;
    p.drawable = true;
    return p;
}

void Sprite::drawPicture(const DrawContext& ctx, const Texture& texture, const Rect& rect, const Rect& dest,
                         bool flipX, bool flipY, BlendMode blend) {
    if (ctx.parentOpacity == 0) return;
    const Placement p = place(texture, rect, dest);
    if (!p.drawable) return;
    AffineTransform toPixels = ctx.toPixels;
    if (flipX || flipY) {
        // Mirror about the destination's middle.
        AffineTransform m = AffineTransform::identity();
        if (flipX) {
            m.a = -1.f;
            m.tx = dest.minX() + dest.maxX();
        }
        if (flipY) {
            m.d = -1.f;
            m.ty = dest.minY() + dest.maxY();
        }
        toPixels = toPixels * m;
    }
    submit(ctx, texture, p, toPixels, blend);
}

void Sprite::submit(const DrawContext& ctx, const Texture& texture, const Placement& p,
                    const AffineTransform& toPixels, BlendMode blend) {
    // A whole picture sits at the corner already.
    if (!p.atCorner) {
        submitAt(ctx, texture, p, toPixels * AffineTransform::translation(p.offset.x, p.offset.y), blend);
        return;
    }
    submitAt(ctx, texture, p, toPixels, blend);
}

inline void Sprite::submitAt(const DrawContext& ctx, const Texture& texture, const Placement& p,
                             const AffineTransform& toPixels, BlendMode blend) {
    const Color4B modulate = ctx.modulate();
    // Blending an opaque picture shown as it is changes no pixel, and costs a
    // full-screen background most of its frame on a software renderer.
    if (modulate == Color4B{255, 255, 255, 255} && blend == BlendMode::Alpha && texture.isOpaque())
        blend = BlendMode::Opaque;
    if (mayBeEnlarged(toPixels)) {
        submitEnlarged(ctx.renderer, texture, p, toPixels, modulate, blend);
        return;
    }
    ctx.renderer.drawTexture(texture, p.src, p.local, toPixels, modulate, blend);
}

// Apart from the common draw, which then keeps to a few registers.
[[gnu::noinline]] void Sprite::submitEnlarged(Renderer& renderer, const Texture& texture, const Placement& p,
                                              const AffineTransform& toPixels, Color4B modulate, BlendMode blend) {
    // A picture drawn enlarged is drawn from its denser variant when there is
    // one; the rectangle above stays in the picture's own pixels, so the node's
    // size in points does not change.
    if (TexturePtr denser = denserVariant(texture, toPixels)) {
        const float kx = static_cast<float>(denser->width()) / static_cast<float>(texture.width());
        const float ky = static_cast<float>(denser->height()) / static_cast<float>(texture.height());
        const Rect dense{p.src.minX() * kx, p.src.minY() * ky, p.src.size.width * kx, p.src.size.height * ky};
        renderer.drawTexture(*denser, dense, p.local, toPixels, modulate, blend);
        return;
    }
    renderer.drawTexture(texture, p.src, p.local, toPixels, modulate, blend);
}

namespace {

// Screen pixels a point of the picture covers (the mean of both axes).
float pixelArea(const AffineTransform& toPixels) { return std::fabs(toPixels.a * toPixels.d - toPixels.b * toPixels.c); }

}  // namespace

bool Sprite::mayBeEnlarged(const AffineTransform& toPixels) {
    // Well short of the limit (most draws): no root needed to know.
    constexpr float kClearlyBelow = kMaxMagnification * kMaxMagnification * 0.999f;
    return !(pixelArea(toPixels) < kClearlyBelow);
}

TexturePtr Sprite::denserVariant(const Texture& texture, const AffineTransform& toPixels) {
    if (!mayBeEnlarged(toPixels)) return nullptr;
    const float pixelsPerPoint = std::sqrt(pixelArea(toPixels));
    if (pixelsPerPoint <= kMaxMagnification || texture.path().empty()) return nullptr;
    return Engine::get().textures().denserVariant(texture, pixelsPerPoint);
}

}  // namespace engine
