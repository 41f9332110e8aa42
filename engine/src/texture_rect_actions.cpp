/*
 * Two interval actions that animate the texture rectangle of a sprite: one adds a change to it,
 * the other leads it to a given end. Both read the starting rectangle in startWithTarget and set
 * start plus a share of the change in update, so starting must come before updating. A target that
 * is not a Sprite is left alone. Sprite::setTextureRect also sets the content size, so animating
 * width or height resizes the node.
 */
#include "engine/texture_rect_actions.h"

#include "action_step.h"
#include "engine/sprite.h"

namespace engine {

namespace {

// start + change * t per component; t == 1 lands on start + change exactly.
Rect lerpRect(const Rect& start, const Rect& change, float t) {
    // t is not clamped: a width of 100 with a change of 50 gives 125 at t 0.5 and 155 at t 1.1.
    return {start.origin.x + change.origin.x * t, start.origin.y + change.origin.y * t,
            start.size.width + change.size.width * t, start.size.height + change.size.height * t};
}

// Gives null when initWithDuration refuses, so callers of the create functions have to expect it.
// Only an action that was set up gets marked.
template <class T>
std::shared_ptr<T> made(float duration, const Rect& rect) {
    auto a = std::make_shared<T>();
    if (!a->initWithDuration(duration, rect)) return nullptr;
    detail::ActionStep::mark(*a);
    return a;
}

}  // namespace

// ---- TextureRectangleBy

std::shared_ptr<TextureRectangleBy> TextureRectangleBy::create(float duration, float x, float y, float width,
                                                               float height) {
    return made<TextureRectangleBy>(duration, Rect(x, y, width, height));
}
std::shared_ptr<TextureRectangleBy> TextureRectangleBy::create(float duration, Vec2 origin, Size size) {
    return made<TextureRectangleBy>(duration, Rect(origin, size));
}
std::shared_ptr<TextureRectangleBy> TextureRectangleBy::create(float duration, const Rect& change) {
    return made<TextureRectangleBy>(duration, change);
}

bool TextureRectangleBy::initWithDuration(float duration, const Rect& change) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    change_ = change;
    return true;
}

// Copies the duration and the change but no progress; the copy reads its own start when it is
// given a target.
ActionPtr TextureRectangleBy::clone() const { return create(duration_, change_); }

// Undoes the change from wherever the rectangle is when the reverse starts. It leads back to the
// first rectangle only if nothing else moved it in between.
ActionPtr TextureRectangleBy::reverse() const {
    return create(duration_, -change_.origin.x, -change_.origin.y, -change_.size.width, -change_.size.height);
}

void TextureRectangleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (auto* sprite = dynamic_cast<Sprite*>(target)) start_ = current_ = sprite->getTextureRect();
}

// Computed from start_ each time, not from current_, so rounding does not add up and skipped steps
// do no harm. From x 0 with a change of 64, t 0.25 gives 16.
void TextureRectangleBy::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite) return;
    current_ = lerpRect(start_, change_, t);
    sprite->setTextureRect(current_);
}

// ---- TextureRectangleTo

std::shared_ptr<TextureRectangleTo> TextureRectangleTo::create(float duration, float x, float y, float width,
                                                               float height) {
    return made<TextureRectangleTo>(duration, Rect(x, y, width, height));
}
std::shared_ptr<TextureRectangleTo> TextureRectangleTo::create(float duration, Vec2 origin, Size size) {
    return made<TextureRectangleTo>(duration, Rect(origin, size));
}
std::shared_ptr<TextureRectangleTo> TextureRectangleTo::create(float duration, const Rect& end) {
    return made<TextureRectangleTo>(duration, end);
}

bool TextureRectangleTo::initWithDuration(float duration, const Rect& end) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    end_ = end;
    return true;
}

// Takes the end but not change_, which depends on the rectangle the target has when the action
// starts.
ActionPtr TextureRectangleTo::clone() const { return create(duration_, end_); }

void TextureRectangleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (!sprite) return;
    start_ = current_ = sprite->getTextureRect();
    // Worked out anew at each start, so the same action can begin from different rectangles: from
    // x 32 to an end of 96 the change is 64.
    change_ = Rect(end_.origin.x - start_.origin.x, end_.origin.y - start_.origin.y,
                   end_.size.width - start_.size.width, end_.size.height - start_.size.height);
}

// Between the ends this is the same sum as for a relative change: from x 32 to 96, t 0.5 gives 64.
void TextureRectangleTo::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite) return;
    // The last step sets the end rectangle itself: start + (end - start) is not always end in floats.
    current_ = t == 1.f ? end_ : lerpRect(start_, change_, t);
    sprite->setTextureRect(current_);
}

}  // namespace engine
