// Scene, Layer (touch and key handling), colour layer and the solid-rectangle
// draw node.
#pragma once

#include <memory>
#include <vector>

#include "engine/event_dispatcher.h"
#include "engine/node.h"

namespace engine {

// Root of a screen. Its content size is the visible size.
class Scene : public Node {
public:
    static std::shared_ptr<Scene> create();
    bool init() override;
    const char* kind() const override { return "Scene"; }
};

// A full-screen node that can listen to one touch at a time and to keys.
class Layer : public Node {
public:
    static std::shared_ptr<Layer> create();
    bool init() override;
    const char* kind() const override { return "Layer"; }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touch_ != nullptr; }
    void setSwallowsTouches(bool swallow);
    void setKeyboardEnabled(bool enabled);
    bool isKeyboardEnabled() const { return keys_ != nullptr; }

    virtual bool onTouchBegan(Touch&) { return false; }
    virtual void onTouchMoved(Touch&) {}
    virtual void onTouchEnded(Touch&) {}
    virtual void onTouchCancelled(Touch&) {}
    virtual void onKeyPressed(KeyCode) {}
    virtual void onKeyReleased(KeyCode) {}

    void onEnter() override;
    void onExit() override;

private:
    std::shared_ptr<TouchListener> touch_;
    std::shared_ptr<KeyListener> keys_;
    bool swallow_ = false;
};

class LayerColor : public Layer {
public:
    // Covers the visible area when no size is given.
    static std::shared_ptr<LayerColor> create(Color4B color);
    static std::shared_ptr<LayerColor> create(Color4B color, float width, float height);
    bool init(Color4B color, float width, float height);
    using Layer::init;
    const char* kind() const override { return "LayerColor"; }
    void draw(const DrawContext& ctx) override;

protected:
    // Its colour and opacity are the fill; children keep their own.
    bool cascadesToChildren() const override { return false; }
};

// Draws solid rectangles in its own coordinates.
class DrawNode : public Node {
public:
    static std::shared_ptr<DrawNode> create();
    const char* kind() const override { return "DrawNode"; }
    void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color);
    void clear() { rects_.clear(); }
    void draw(const DrawContext& ctx) override;

private:
    struct Item { Rect rect; Color4B color; };
    std::vector<Item> rects_;
};

}  // namespace engine
