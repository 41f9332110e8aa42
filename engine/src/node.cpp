/*
 * Implements the scene tree: parents own their children through shared pointers, while children
 * point back with a raw parent_ that is cleared when they are detached. Entering, leaving,
 * freezing and cleaning up spread from a node to its children, and pause, resume or drop its
 * actions and schedules along the way. Sorting and transforms are lazy: changes only set dirty
 * flags, and the next lookup or draw does the work. Drawing goes down from the root, each node
 * combining its parent's context with its own transform and tint.
 */
#include "engine/node.h"

#include <cxxabi.h>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <typeinfo>

#include "engine/action.h"
#include "engine/color_bytes.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

std::shared_ptr<Node> Node::create() { return makeNode<Node>(); }

Node::Node() = default;

Node::~Node() {
    // Children kept alive elsewhere must not point back at a dead parent.
    for (auto& c : children_) c->parent_ = nullptr;
    // A child we hold the last reference to gives up its own children before
    // it dies, so a chain of any depth is torn down in a loop, not by recursion.
    std::vector<std::shared_ptr<Node>> doomed(std::make_move_iterator(children_.rbegin()),
                                              std::make_move_iterator(children_.rend()));
    children_.clear();
    // The list was filled in reverse, so taking from the back handles the first child first. A use
    // count of 1 means only `c` holds the node; its children move to the list and it then dies
    // with none left. A node that is also held elsewhere keeps its subtree.
    while (!doomed.empty()) {
        std::shared_ptr<Node> c = std::move(doomed.back());
        doomed.pop_back();
        if (c.use_count() == 1 && !c->children_.empty()) {
            for (auto it = c->children_.rbegin(); it != c->children_.rend(); ++it) {
                (*it)->parent_ = nullptr;
                doomed.push_back(std::move(*it));
            }
            c->children_.clear();
        }
    }
    // The engine may already be gone when the last nodes die; with it, there is nothing left to
    // unregister from.
    if (!Engine::exists()) return;
    auto& eng = Engine::get();
    eng.actions().removeAllActionsFromTarget(this);
    eng.scheduler().unscheduleAllForTarget(this);
    eng.events().removeListenersForTarget(this);
}

bool Node::isVisibleOnScreen() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// Multiplies in the opacity of ancestors that cascade and passes over the others. At 128 inside a
// cascading parent at 128, the result is about a quarter of full opacity.
uint8_t Node::getDisplayedOpacity() const {
    uint8_t o = opacity_;
    for (const Node* p = parent_; p; p = p->parent_)
        if (p->cascadesToChildren()) o = mulByte(o, p->opacity_);
    return o;
}

// --- tree

void Node::addChild(std::shared_ptr<Node> child) {
    if (child) {
        const int z = child->localZ_;
        addChild(std::move(child), z);
    }
}

void Node::addChild(std::shared_ptr<Node> child, int localZOrder) {
    if (!child) return;
    // A node has at most one parent, so it must be removed from the old one before it is added
    // here.
    if (child.get() == this || child->parent_) {
        logWarning("addChild: node of class %s already has a parent", child->className().c_str());
        return;
    }
    child->parent_ = this;
    child->localZ_ = localZOrder;
    // Breaks ties between equal z orders, so such siblings draw in the order they were added. With
    // children at z 0 and 5, adding another at 5 needs no sort, while adding one at 3 marks the
    // list dirty.
    child->orderOfArrival_ = nextArrival_++;
    Node* raw = child.get();
    // Added behind the last child in z order: the order stands, no sort.
    if (!children_.empty() && localZOrder < children_.back()->localZ_) childrenDirty_ = true;
    children_.push_back(std::move(child));
    // A node added to a running parent has missed the parent's own entry, so it gets both entry
    // calls here. Otherwise they come when the parent enters.
    if (running_) {
        raw->onEnter();
        raw->onEnterTransitionDidFinish();
    }
}

void Node::addChild(std::shared_ptr<Node> child, int localZOrder, int tag) {
    if (!child) return;
    // Stored before the add, so that onEnter() can already rely on the tag.
    child->tag_ = tag;
    addChild(std::move(child), localZOrder);
}

void Node::addChild(std::shared_ptr<Node> child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    addChild(std::move(child), localZOrder);
}

void Node::detachChild(size_t index, bool cleanup) {
    // The child may hold the last reference to whoever called us.
    std::shared_ptr<Node> child = children_[index];
    // The exit calls and the cleanup run while parent_ is still set, so handlers can still reach
    // the rest of the tree. Without cleanup, actions and schedules stay paused and resume if the
    // node is added again.
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // onExit handlers may have reshuffled the children: find it again.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            detachChild(i, cleanup);
            return;
        }
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (tag == kInvalidTag) return;
    removeChild(getChildByTag(tag), cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) { removeChild(getChildByName(name), cleanup); }

// Goes from the back, so removing a child shifts no others. The size is read again each time
// because exit handlers may change the list.
void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (!parent_) return;
    // The parent may hold the last reference, so this one keeps the node alive until the call
    // returns.
    auto keep = weak_from_this().lock();
    parent_->removeChild(this, cleanup);
}

// Only marks the parent's list; several changes in a row cost one sort, at the next lookup or
// draw.
void Node::setLocalZOrder(int z) {
    if (localZ_ == z) return;
    localZ_ = z;
    if (parent_) parent_->childrenDirty_ = true;
}

void Node::sortChildren() const {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const auto& a, const auto& b) {
        if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenDirty_ = false;
}

// The reference is to the live list: adding or removing children while looping over it invalidates
// the iterators. The members here that call handlers loop over a copy instead.
const std::vector<std::shared_ptr<Node>>& Node::getChildren() const {
    sortChildren();
    return children_;
}

// Where several children share a tag, the first in z order is returned. kInvalidTag finds nothing,
// even if children carry it.
Node* Node::getChildByTag(int tag) const {
    if (tag == kInvalidTag) return nullptr;
    for (const auto& c : getChildren())
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (const auto& c : getChildren())
        if (c->name_ == name) return c.get();
    return nullptr;
}

// --- transforms

void Node::updateNodeToParentTransform() const {
    // Sine and cosine are cached apart from the matrix, so a move or a change of scale does not
    // compute them again.
    if (rotationDirty_) {
        // Clockwise degrees in a y-up space.
        float cs = 1.f, sn = 0.f;
        if (rotation_ != 0.f) {
            // Only a whole number of quarter turns needs the exact values
            // below; any other angle skips the remainder.
            const float quarters = rotation_ / 90.f;
            // The 1 stands for "not a quarter turn" and leads to the general branch. An angle of
            // 450 is 5 quarters and leaves 90; 45 is half a quarter and gives 1; 360 leaves 0 and
            // keeps the identity values set above.
            const float turn = quarters == std::trunc(quarters) ? std::fmod(rotation_, 360.f) : 1.f;
            // Quarter turns exactly, so that boxes and taps land on whole points.
            if (turn == 90.f || turn == -270.f) {
                cs = 0.f;
                sn = 1.f;
            } else if (turn == 180.f || turn == -180.f) {
                cs = -1.f;
                sn = 0.f;
            } else if (turn == 270.f || turn == -90.f) {
                cs = 0.f;
                sn = -1.f;
            } else if (turn != 0.f) {
                const float radians = rotation_ * std::numbers::pi_v<float> / 180.f;
                cs = std::cos(radians);
                sn = std::sin(radians);
            }
        }
        rotationCos_ = cs;
        rotationSin_ = sn;
        rotationDirty_ = false;
    }
    const float cs = rotationCos_, sn = rotationSin_;
    AffineTransform& t = local_;
    // The minus sign on b makes positive angles clockwise: at 90 degrees and scale 1, the point
    // (1, 0) turns to (0, -1).
    t.a = cs * scaleX_;
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    // The translation is chosen so that the anchor point lands exactly on position_. For a size of
    // 100 by 50, a centred anchor, scale 2 and position (200, 100), the anchor offset is (50, 25)
    // and the translation becomes (100, 50).
    const float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    localDirty_ = false;
}

// Each ancestor is multiplied on from the left, so a point passes through this node's transform
// first and the root's last.
AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect({Vec2{}, contentSize_});
}

Rect Node::getWorldBoundingBox() const {
    return getNodeToWorldTransform().applyToRect({Vec2{}, contentSize_});
}

// --- running state

void Node::onEnter() {
    running_ = true;
    // A node entering under a frozen parent becomes frozen too, so its actions and schedules are
    // not resumed below.
    if (parent_ && parent_->frozen_) frozen_ = true;
    if (Engine::exists() && !frozen_) {
        Engine::get().scheduler().resumeTarget(this);
        Engine::get().actions().resumeTarget(this);
    }
    // Handlers may add or remove children, so the loop runs over a copy, which also keeps them
    // alive. The checks skip a child that was moved away or has already entered through
    // addChild().
    const auto children = children_;
    for (const auto& c : children)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    const auto children = children_;
    for (const auto& c : children)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    const auto children = children_;
    for (const auto& c : children)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    // Cleared before the children exit, so actions or schedules that their handlers start on this
    // node begin paused.
    running_ = false;
    if (Engine::exists()) {
        Engine::get().scheduler().pauseTarget(this);
        Engine::get().actions().pauseTarget(this);
    }
    const auto children = children_;
    for (const auto& c : children)
        if (c->parent_ == this && c->running_) c->onExit();
}

// Pauses actions and schedules down the whole subtree but leaves running_ set, so the nodes are
// still drawn.
void Node::freeze() {
    frozen_ = true;
    if (Engine::exists()) {
        Engine::get().scheduler().pauseTarget(this);
        Engine::get().actions().pauseTarget(this);
    }
    const auto children = children_;
    for (const auto& c : children)
        if (c->parent_ == this) c->freeze();
}

// Drops actions and schedules for the whole subtree. Event listeners are not touched here; the
// destructor removes those.
void Node::cleanup() {
    if (Engine::exists()) {
        Engine::get().actions().removeAllActionsFromTarget(this);
        Engine::get().scheduler().unscheduleAllForTarget(this);
    }
    const auto children = children_;
    for (const auto& c : children) c->cleanup();
}

// --- actions

Action* Node::runAction(std::shared_ptr<Action> action) {
    if (!action) return nullptr;
    Action* raw = action.get();
    // An action started on a node that is not running or is frozen is added paused; onEnter()
    // resumes it. The raw pointer is taken earlier because the move empties `action`.
    Engine::get().actions().addAction(std::move(action), this, !running_ || frozen_);
    return raw;
}

void Node::stopAllActions() { Engine::get().actions().removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) {
    if (action) Engine::get().actions().removeAction(action);
}

void Node::stopActionByTag(int tag) { Engine::get().actions().removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return Engine::get().actions().getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const {
    return Engine::get().actions().getNumberOfRunningActionsInTarget(this);
}

// --- schedules

// The node outlives its own call-backs, even one that drops its last owner.
void Node::scheduleUpdate() {
    // The call-back holds only a weak reference, since a strong one would keep the node alive
    // through its own schedule. It is locked for the length of each call.
    Engine::get().scheduler().scheduleUpdate(
        [this, self = weak_from_this()](float dt) {
            const auto keep = self.lock();
            update(dt);
        },
        this, 0, !running_ || frozen_);
}

void Node::unscheduleUpdate() { Engine::get().scheduler().unscheduleUpdate(this); }

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, kRepeatForever, 0.f, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    if (!callback) return;
    Engine::get().scheduler().schedule(
        [self = weak_from_this(), cb = std::move(callback)](float dt) {
            const auto keep = self.lock();
            cb(dt);
        },
        this, interval, repeat, delay, !running_ || frozen_, key);
}

// A repeat count of 0 asks for no further calls after the first, so only the delay matters and the
// interval is left at zero.
void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    schedule(std::move(callback), 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { Engine::get().scheduler().unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const {
    return Engine::get().scheduler().isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks() { Engine::get().scheduler().unscheduleAllForTarget(this); }

// --- drawing

// The context a node draws itself with: its transform to frame pixels (the
// parent's times its own, the one product every caller computes this way)
// and its displayed colour and opacity.
inline DrawContext Node::contextWithin(const DrawContext& parent) const {
    // local_ is used directly below, so it must be brought up to date first.
    if (localDirty_) updateNodeToParentTransform();
    // Full opacity and white change nothing: most nodes skip the products.
    Color4B tint = parent.modulate();
    if (opacity_ != 255) tint.a = mulByte(tint.a, opacity_);
    if (!(color_ == Color3B{255, 255, 255})) {
        tint.r = mulByte(tint.r, color_.r);
        tint.g = mulByte(tint.g, color_.g);
        tint.b = mulByte(tint.b, color_.b);
    }
    return DrawContext{parent.renderer, parent.toPixels * local_, tint};
}

// A hidden node hides its whole subtree, since the children are reached only from here.
void Node::visit(const DrawContext& parent) {
    if (!visible_) return;
    const DrawContext self = contextWithin(parent);
    if (children_.empty()) {
        draw(self);
        return;
    }
    if (cascadesToChildren()) {
        visitChildren(self, self);
    } else {
        // Children of a node that does not cascade still move with it, but take the tint that came
        // from above it instead of its own.
        visitChildren(self, DrawContext{parent.renderer, self.toPixels, parent.parentOpacity, parent.parentColor});
    }
}

// Children with negative z are drawn behind this node, then the node itself, then the rest. With z
// orders -1, 0 and 2, the node is drawn second. Sorting first is what lets a single index split
// the list.
void Node::visitChildren(const DrawContext& self, const DrawContext& forChildren) {
    sortChildren();
    // A leaf (most nodes) is drawn right here, as its own visit would.
    const auto visitChild = [&forChildren](Node& c) {
        if (!c.children_.empty()) {
            c.visit(forChildren);
        } else if (c.visible_) {
            c.draw(c.contextWithin(forChildren));
        }
    };
    // By index: drawing never changes the tree, but stay in bounds if it does.
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) visitChild(*children_[i]);
    draw(self);
    for (; i < children_.size(); ++i) visitChild(*children_[i]);
}

// --- inspection

std::string Node::className() const {
    // typeid on `*this` gives the most derived class. The readable name comes in malloc'd memory,
    // hence std::free as the deleter; if decoding fails, the raw name is returned.
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

}  // namespace engine
