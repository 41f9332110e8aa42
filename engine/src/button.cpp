/*
 * Turns touches into clicks and draws the picture that fits the button's state. The constructor
 * wires one touch listener to the four touch methods, and that listener is registered only between
 * onEnter and onExit. A touch accepted in touchBegan sets tracking_, which the later touch methods
 * rely on, and highlighted_, which draw reads together with enabled_. The click handler runs from
 * touchEnded alone.
 */
#include "engine/button.h"

#include "engine/engine.h"
#include "engine/sprite.h"
#include "widget_support.h"

namespace engine {

std::shared_ptr<Button> Button::create(const std::string& normal, const std::string& pressed,
                                       const std::string& disabled) {
    auto b = makeNode<Button>();
    b->initWithPictures(normal, pressed, disabled);
    return b;
}

Button::Button() {
    setAnchorPoint({0.5f, 0.5f});
    listener_ = std::make_shared<TouchListener>();
    listener_->swallowTouches = true;
    // These callbacks hold a bare this, so the listener must not fire once the button is gone;
    // onExit takes it out of the event system.
    listener_->onTouchBegan = [this](Touch& t) { return touchBegan(t); };
    listener_->onTouchMoved = [this](Touch& t) { touchMoved(t); };
    listener_->onTouchEnded = [this](Touch& t) { touchEnded(t); };
    listener_->onTouchCancelled = [this](Touch& t) { touchCancelled(t); };
}

Button::~Button() = default;

bool Button::init() { return Node::init(); }

bool Button::initWithPictures(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    loadTextures(normal, pressed, disabled);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    loadTextureNormal(normal);
    loadTexturePressed(pressed);
    loadTextureDisabled(disabled);
}

void Button::loadTextureNormal(const std::string& path) { pictures_.set(StatePictures::Normal, path, *this); }

void Button::loadTexturePressed(const std::string& path) { pictures_.set(StatePictures::Pressed, path, *this); }

void Button::loadTextureDisabled(const std::string& path) { pictures_.set(StatePictures::Disabled, path, *this); }

void Button::setEnabled(bool enabled) {
    enabled_ = enabled;
    // tracking_ stays set, so a button enabled again during the same touch can still light up and
    // click.
    if (!enabled) highlighted_ = false;
}

void Button::setSwallowTouches(bool swallow) { listener_->swallowTouches = swallow; }

bool Button::hitTest(Vec2 scenePoint) const { return detail::hitsContent(*this, scenePoint); }

bool Button::canTakeTouches() const { return enabled_ && isRunning() && isVisibleOnScreen(); }

bool Button::touchBegan(Touch& t) {
    if (!canTakeTouches() || !hitTest(t.getLocation())) return false;
    tracking_ = true;
    highlighted_ = true;
    return true;
}

void Button::touchMoved(Touch& t) {
    if (!tracking_) return;
    // Sliding off drops the highlight but not the touch, so sliding back on restores it.
    highlighted_ = canTakeTouches() && hitTest(t.getLocation());
}

void Button::touchEnded(Touch& t) {
    if (!tracking_) return;
    // Both flags are cleared before any early return and before the handler runs, which therefore
    // sees a released button.
    tracking_ = false;
    highlighted_ = false;
    if (!canTakeTouches() || !hitTest(t.getLocation()) || !click_) return;
    // The handler may remove this button or replace its handler.
    auto keep = weak_from_this().lock();
    auto cb = click_;
    cb(this);
}

void Button::touchCancelled(Touch&) {
    tracking_ = false;
    highlighted_ = false;
}

void Button::onEnter() {
    Node::onEnter();
    Engine::get().events().addTouchListener(listener_, this);
}

void Button::onExit() {
    Engine::get().events().removeTouchListener(listener_.get());
    // A press still held when the button leaves is forgotten, so it cannot click after a later
    // onEnter.
    tracking_ = false;
    highlighted_ = false;
    Node::onExit();
}

void Button::draw(const DrawContext& ctx) {
    const Size s = getContentSize();
    Rect dest{0.f, 0.f, s.width, s.height};
    const Texture* tex = pictures_.shown(enabled_, highlighted_);
    if (enabled_ && highlighted_ && !pictures_.has(StatePictures::Pressed)) {
        // No pressed picture: grow about the middle while held.
        const float f = 1.f + zoom_;
        // With width 100 and zoom_ 0.1, f is 1.1: x becomes -5 and the width 110, spilling 5 over
        // each side. The content size itself stays unchanged.
        dest = {s.width * (1.f - f) * 0.5f, s.height * (1.f - f) * 0.5f, s.width * f, s.height * f};
    }
    if (!tex) return;
    Sprite::drawPicture(ctx, *tex, {Vec2{}, tex->size()}, dest, flippedX_, flippedY_, BlendMode::Alpha);
}

}  // namespace engine
