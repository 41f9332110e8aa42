#include "engine/layer.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/renderer.h"

namespace engine {

namespace {

Size visibleSize() { return Engine::exists() ? Engine::get().director().getVisibleSize() : Size{}; }

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

uint8_t multiply(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((static_cast<unsigned>(a) * b + 127u) / 255u);
}

Color4B modulate(Color4B c, const DrawContext& ctx) {
    return {multiply(c.r, ctx.parentColor.r), multiply(c.g, ctx.parentColor.g), multiply(c.b, ctx.parentColor.b),
            multiply(c.a, ctx.parentOpacity)};
}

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

bool LayerColor::init(Color4B color, float width, float height) {
    if (!Layer::init()) return false;
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize({width, height});
    return true;
}

void LayerColor::draw(const DrawContext& ctx) {
    const Size s = getContentSize();
    ctx.renderer.fillRect({0.f, 0.f, s.width, s.height}, ctx.toPixels,
                          Color4B{ctx.parentColor, ctx.parentOpacity});
}

// --- DrawNode

std::shared_ptr<DrawNode> DrawNode::create() { return makeNode<DrawNode>(); }

void DrawNode::drawSolidRect(Vec2 origin, Vec2 destination, Color4F color) {
    const float x0 = std::min(origin.x, destination.x), x1 = std::max(origin.x, destination.x);
    const float y0 = std::min(origin.y, destination.y), y1 = std::max(origin.y, destination.y);
    rects_.push_back({Rect{x0, y0, x1 - x0, y1 - y0},
                      Color4B{toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)}});
}

void DrawNode::draw(const DrawContext& ctx) {
    for (const auto& item : rects_) ctx.renderer.fillRect(item.rect, ctx.toPixels, modulate(item.color, ctx));
}

}  // namespace engine
