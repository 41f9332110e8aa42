// Scene-graph node: geometry, tree, running state, actions and schedules.
//
// Ownership: a parent owns its children through shared pointers; anyone may
// keep a shared pointer so that a detached node lives on; scenes keep plain
// pointers to their widgets. Nodes are only made through create functions
// (they must live in a shared pointer). Removing a node while a handler,
// action or schedule of the same frame runs is safe.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/types.h"

namespace engine {

class Action;
class Renderer;
class JsonWriter;

// What a parent hands to a child while drawing. The same context reaches the
// node's own draw(): there toPixels maps the node's local space to frame
// pixels, and parentOpacity / parentColor are the node's displayed (cascaded)
// opacity and colour, the values to draw with.
struct DrawContext {
    DrawContext(Renderer& r, const AffineTransform& m, uint8_t opacity, Color3B color)
        : renderer(r), toPixels(m), parentColor(color), parentOpacity(opacity) {}
    DrawContext(Renderer& r, const AffineTransform& m, Color4B modulate)
        : renderer(r), toPixels(m), parentColor{modulate.r, modulate.g, modulate.b}, parentOpacity(modulate.a) {}

    Renderer& renderer;
    AffineTransform toPixels;  // parent space -> frame pixels
    // Colour then opacity: side by side they read as one modulation colour.
    Color3B parentColor;
    uint8_t parentOpacity = 255;

    Color4B modulate() const { return {parentColor, parentOpacity}; }
};

class Node : public std::enable_shared_from_this<Node> {
public:
    static constexpr int kInvalidTag = -1;

    static std::shared_ptr<Node> create();
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual bool init() { return true; }

    // --- geometry (parent space, points, y up; rotation in degrees, clockwise)
    virtual void setPosition(Vec2 p) {
        position_ = p;
        localDirty_ = true;
    }
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(Vec2 a) {
        anchor_ = a;
        localDirty_ = true;
    }
    Vec2 getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s) {
        contentSize_ = s;
        localDirty_ = true;
        onContentSizeChanged();
    }
    Size getContentSize() const { return contentSize_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
        localDirty_ = true;
    }
    void setScaleX(float s) { setScale(s, scaleY_); }
    void setScaleY(float s) { setScale(scaleX_, s); }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    float getScale() const { return scaleX_; }  // meaningful when uniform
    void setRotation(float degrees) {
        rotation_ = degrees;
        rotationDirty_ = localDirty_ = true;
    }
    float getRotation() const { return rotation_; }
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Visible itself and every ancestor visible.
    bool isVisibleOnScreen() const;

    // Opacity and colour cascade to children: what is drawn is the product
    // of the node's own value and its ancestors'.
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const;
    void setColor(Color3B c) { color_ = c; }

    // --- identity
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& getName() const { return name_; }

    // --- tree. Children draw in z order; equal z keeps the order of adding.
    void addChild(std::shared_ptr<Node> child);
    void addChild(std::shared_ptr<Node> child, int localZOrder);
    void addChild(std::shared_ptr<Node> child, int localZOrder, int tag);
    void addChild(std::shared_ptr<Node> child, int localZOrder, const std::string& name);
    // `cleanup` stops the child's actions and schedules (and its subtree's) for good.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    Node* getParent() const { return parent_; }
    const std::vector<std::shared_ptr<Node>>& getChildren() const;  // in drawing order
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    std::shared_ptr<Node> sharedFromThis() { return shared_from_this(); }

    // --- transforms
    // Local -> parent: translate(position) * rotate * scale * translate(-anchor * size).
    // Kept between frames and rebuilt only after the geometry changed.
    const AffineTransform& getNodeToParentTransform() const {
        if (localDirty_) updateNodeToParentTransform();
        return local_;
    }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(Vec2 world) const { return getWorldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(Vec2 local) const { return getNodeToWorldTransform().apply(local); }
    Rect getBoundingBox() const;       // content rectangle in parent space
    Rect getWorldBoundingBox() const;  // content rectangle in world (scene) space

    // --- running state: on the running scene or not
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and schedules of the node and its subtree for good.
    virtual void cleanup();
    // A scene on its way out: the subtree's actions, timers and updates stop
    // at once (even later in the same frame) while it stays drawn; nodes added
    // under it afterwards start frozen. There is no way back.
    void freeze();
    bool isFrozen() const { return frozen_; }

    // --- actions (they wait while the node is not running)
    Action* runAction(std::shared_ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- schedules (they wait while the node is not running)
    void scheduleUpdate();  // calls update(dt) every frame
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    // interval 0 = every frame; repeat = extra runs after the first (kRepeatForever = no end).
    static constexpr unsigned kRepeatForever = 0xFFFFFFFFu;
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // --- drawing
    // Draws the subtree: children with z < 0, the node itself, then the rest.
    void visit(const DrawContext& parent);
    virtual void draw(const DrawContext& /*self*/) {}

    // --- inspection (scene dump, scripted taps)
    virtual const char* kind() const { return "Node"; }
    // Demangled dynamic class name, e.g. "MainMenu" or "engine::Sprite".
    std::string className() const;
    // Picture shown now (sprite texture, button's current normal picture), "" if none.
    virtual std::string picturePath() const { return {}; }
    // Label text, "" if none.
    virtual std::string text() const { return {}; }
    // Buttons and menu items report their enabled flag; others are enabled.
    virtual bool isEnabledForDump() const { return true; }

protected:
    // Subclasses that need to know (e.g. to re-lay themselves out).
    virtual void onContentSizeChanged() {}
    // False for nodes whose colour and opacity are their own fill only (a
    // dimming colour layer must not dim the box drawn on it).
    virtual bool cascadesToChildren() const { return true; }

private:
    void sortChildren() const;
    void updateNodeToParentTransform() const;
    DrawContext contextWithin(const DrawContext& parent) const;
    void visitChildren(const DrawContext& self, const DrawContext& forChildren);
    void detachChild(size_t index, bool cleanup);

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    int tag_ = kInvalidTag;
    std::string name_;
    int localZ_ = 0;
    unsigned orderOfArrival_ = 0;
    Node* parent_ = nullptr;
    mutable AffineTransform local_;  // node -> parent, valid while !localDirty_
    mutable float rotationCos_ = 1.f, rotationSin_ = 0.f;  // of rotation_, valid while !rotationDirty_
    mutable bool localDirty_ = true;
    mutable bool rotationDirty_ = false;
    mutable std::vector<std::shared_ptr<Node>> children_;
    mutable bool childrenDirty_ = false;
    bool running_ = false;
    bool frozen_ = false;
    unsigned nextArrival_ = 0;
};

// Makes a node of type T, calls init(args...) and returns it, or null if init fails.
template <class T, class... Args>
std::shared_ptr<T> makeNode(Args&&... args) {
    auto n = std::make_shared<T>();
    if (!n->init(std::forward<Args>(args)...)) return nullptr;
    return n;
}

}  // namespace engine
