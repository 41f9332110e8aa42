/*
 * Provides screen-sized containers, input hooks for them, and two nodes that fill rectangles. A
 * layer's listeners exist from the moment input is enabled, but are registered only while the
 * layer runs: onEnter() adds them and onExit() takes them out, keeping the objects for the next
 * entry. The filled layer stores its fill as the node's own colour and opacity, so the usual
 * tinting of the draw context applies to it.
 */
#include "engine/layer.h"

#include <algorithm>

#include "engine/color_bytes.h"
#include "engine/engine.h"
#include "engine/renderer.h"

namespace engine {

namespace {

// Zero when no engine exists, so scenes and layers can still be built without one.
Size visibleSize() { return Engine::exists() ? Engine::get().director().getVisibleSize() : Size{}; }

Color4B modulate(Color4B c, const DrawContext& ctx) { return modulateColor(c, ctx.parentColor, ctx.parentOpacity); }

}  // namespace

// --- Scene

std::shared_ptr<Scene> Scene::create() { return makeNode<Scene>(); }

bool Scene::init() {
    if (!Node::init()) return false;
    setContentSize(visibleSize());
    return true;
}

// --- Layer

std::shared_ptr<Layer> Layer::create() { return makeNode<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(visibleSize());
    return true;
}

// Works before or after the layer enters: a running layer registers the new listener here, any
// other leaves that to onEnter(). The listener's call-backs hold a raw `this`, so it must not be
// called once the layer is gone.
void Layer::setTouchEnabled(bool enabled) {
    if (enabled == isTouchEnabled()) return;
    if (!enabled) {
        if (Engine::exists()) Engine::get().events().removeTouchListener(touch_.get());
        touch_.reset();
        return;
    }
    touch_ = std::make_shared<TouchListener>();
    touch_->onTouchBegan = [this](Touch& t) { return onTouchBegan(t); };
    touch_->onTouchMoved = [this](Touch& t) { onTouchMoved(t); };
    touch_->onTouchEnded = [this](Touch& t) { onTouchEnded(t); };
    touch_->onTouchCancelled = [this](Touch& t) { onTouchCancelled(t); };
    // swallow_ outlives the listener, so a choice made while touch was off takes effect here.
    touch_->swallowTouches = swallow_;
    if (isRunning()) Engine::get().events().addTouchListener(touch_, this);
}

void Layer::setSwallowsTouches(bool swallow) {
    swallow_ = swallow;
    if (touch_) touch_->swallowTouches = swallow;
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (enabled == isKeyboardEnabled()) return;
    if (!enabled) {
        if (Engine::exists()) Engine::get().events().removeKeyListener(keys_.get());
        keys_.reset();
        return;
    }
    keys_ = std::make_shared<KeyListener>();
    keys_->onKeyPressed = [this](KeyCode k) { onKeyPressed(k); };
    keys_->onKeyReleased = [this](KeyCode k) { onKeyReleased(k); };
    if (isRunning()) Engine::get().events().addKeyListener(keys_, this);
}

// Node::onEnter() comes first, so child layers register their listeners before this one does.
void Layer::onEnter() {
    Node::onEnter();
    auto& events = Engine::get().events();
    if (touch_) events.addTouchListener(touch_, this);
    if (keys_) events.addKeyListener(keys_, this);
}

void Layer::onExit() {
    auto& events = Engine::get().events();
    if (touch_) events.removeTouchListener(touch_.get());
    if (keys_) events.removeKeyListener(keys_.get());
    Node::onExit();
}

// --- LayerColor

std::shared_ptr<LayerColor> LayerColor::create(Color4B color) {
    const Size s = visibleSize();
    return create(color, s.width, s.height);
}

std::shared_ptr<LayerColor> LayerColor::create(Color4B color, float width, float height) {
    auto layer = std::make_shared<LayerColor>();
    if (!layer->init(color, width, height)) return nullptr;
    return layer;
}

// Layer::init() sets the visible size, so the requested size must be set after it or it would be
// lost.
bool LayerColor::init(Color4B color, float width, float height) {
    if (!Layer::init()) return false;
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize({width, height});
    return true;
}

// The context already includes this node's own colour and opacity; multiplying them in again would
// darken the fill twice.
void LayerColor::draw(const DrawContext& ctx) {
    const Size s = getContentSize();
    ctx.renderer.fillRect({0.f, 0.f, s.width, s.height}, ctx.toPixels,
                          Color4B{ctx.parentColor, ctx.parentOpacity});
}

// --- DrawNode

std::shared_ptr<DrawNode> DrawNode::create() { return makeNode<DrawNode>(); }

// The corners may come in any order: (30, 40) and (10, 5) give a rect at (10, 5), 20 wide and 35
// high. Rects accumulate and are drawn in the order added.
void DrawNode::drawSolidRect(Vec2 origin, Vec2 destination, Color4F color) {
    const float x0 = std::min(origin.x, destination.x), x1 = std::max(origin.x, destination.x);
    const float y0 = std::min(origin.y, destination.y), y1 = std::max(origin.y, destination.y);
    rects_.push_back({Rect{x0, y0, x1 - x0, y1 - y0}, unitToColor(color)});
}

void DrawNode::draw(const DrawContext& ctx) {
    for (const auto& item : rects_) ctx.renderer.fillRect(item.rect, ctx.toPixels, modulate(item.color, ctx));
}

}  // namespace engine
