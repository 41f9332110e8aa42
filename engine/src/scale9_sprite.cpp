/*
 * Draws a picture stretched to any size while its borders keep their thickness. The cap rectangle
 * cuts the texture into three columns and three rows, and draw() fits the nine pieces to the
 * content size. initWithFile() sets the texture first, because the default insets and the starting
 * content size both come from it.
 */
#include "engine/scale9_sprite.h"

#include "engine/engine.h"
#include "engine/sprite.h"

namespace engine {

namespace {

// Splits `length` into three pieces whose ends keep their size; ends that do
// not fit shrink in proportion and leave no middle.
void split(float length, float startCap, float endCap, float out[3]) {
    // With caps of 20 and 30, a length of 100 gives 20, 50, 30. A length of 40 gives 16, 0, 24, so
    // the pieces still add up to the length.
    const float caps = startCap + endCap;
    if (caps > length && caps > 0.f) {
        out[0] = startCap * length / caps;
        out[2] = endCap * length / caps;
        out[1] = 0.f;
    } else {
        out[0] = startCap;
        out[2] = endCap;
        out[1] = length - caps;
    }
}

}  // namespace

std::shared_ptr<Scale9Sprite> Scale9Sprite::create(const std::string& path) { return create(path, Rect{}); }

std::shared_ptr<Scale9Sprite> Scale9Sprite::create(const std::string& path, const Rect& capInsets) {
    auto s = makeNode<Scale9Sprite>();
    s->initWithFile(path, capInsets);
    return s;
}

Scale9Sprite::Scale9Sprite() { setAnchorPoint({0.5f, 0.5f}); }

bool Scale9Sprite::init() { return Node::init(); }

bool Scale9Sprite::initWithFile(const std::string& path, const Rect& capInsets) {
    path_ = path;
    texture_ = path.empty() ? nullptr : Engine::get().textures().addImage(path);
    setCapInsets(capInsets);
    setContentSize(getOriginalSize());
    return true;
}

Size Scale9Sprite::getOriginalSize() const { return texture_ ? texture_->size() : Size{}; }

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    const Size o = getOriginalSize();
    // A rectangle without width or height means thirds: a 90 by 60 picture gets a middle piece of
    // 30 by 20 starting at (30, 20).
    if (capInsets.size.width <= 0.f || capInsets.size.height <= 0.f)
        insets_ = {o.width / 3.f, o.height / 3.f, o.width / 3.f, o.height / 3.f};
    else
        insets_ = capInsets;
}

void Scale9Sprite::draw(const DrawContext& ctx) {
    if (!texture_) return;
    const Size o = getOriginalSize();
    const Size s = getContentSize();
    // Picture pieces: columns left to right, rows top to bottom (picture y runs down).
    const float srcX[4] = {0.f, insets_.minX(), insets_.maxX(), o.width};
    const float srcY[4] = {0.f, insets_.minY(), insets_.maxY(), o.height};
    float w[3], h[3];
    split(s.width, srcX[1], o.width - srcX[2], w);
    split(s.height, srcY[1], o.height - srcY[2], h);
    float x = 0.f;
    for (int col = 0; col < 3; ++col) {
        // Row 0 is the top of the picture while node y runs up, so placing starts at the full
        // height and steps down.
        float top = s.height;
        for (int row = 0; row < 3; ++row) {
            const Rect src{srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]};
            const Rect dest{x, top - h[row], w[col], h[row]};
            Sprite::drawPicture(ctx, *texture_, src, dest, false, false, BlendMode::Alpha);
            top -= h[row];
        }
        x += w[col];
    }
}

}  // namespace engine
