// Single-touch and key events. Touch listeners belong to a node and are
// asked top-most first, by drawing order; a listener that claims a touch in
// began gets its moved / ended / cancelled, and a swallowing one hides it
// from the listeners below. Listeners of nodes that are not running are skipped.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/types.h"

namespace engine {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;       // scene points, origin bottom-left of the visible area
    Vec2 previous;
    Vec2 start;
    Vec2 getLocation() const { return location; }
    Vec2 getDelta() const { return location - previous; }
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchListener {
    std::function<bool(Touch&)> onTouchBegan;   // true = claim the touch
    std::function<void(Touch&)> onTouchMoved;
    std::function<void(Touch&)> onTouchEnded;
    std::function<void(Touch&)> onTouchCancelled;
    bool swallowTouches = false;
    bool enabled = true;
};

enum class KeyCode : int {
    None = 0,
    Back = 6,  // the device back key; desktop Escape maps to it
    Backspace = 7,
    Tab, Enter, Space, Left, Right, Up, Down, F11,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
};
// "back", "backspace", "enter", "a", "f11", ... ; None when unknown.
KeyCode keyCodeFromName(const std::string& name);

struct KeyListener {
    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;
    bool enabled = true;
};

class EventDispatcher {
public:
    void addTouchListener(std::shared_ptr<TouchListener> l, Node* owner);
    void addKeyListener(std::shared_ptr<KeyListener> l, Node* owner);
    void removeTouchListener(const TouchListener* l);
    void removeKeyListener(const KeyListener* l);
    void removeListenersForTarget(Node* owner);

    // Whole dispatcher off (during scene transitions).
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    // Location in scene points. One touch at a time (id 0).
    void dispatchTouch(TouchPhase phase, Vec2 location);
    void dispatchKey(KeyCode code, bool pressed);

    // The scene whose nodes receive events (set by the director).
    void setRoot(Node* root) { root_ = root; }

private:
    // Listeners of one kind, indexed by listener and by owner, so that adding,
    // removing and the clean-up of a destroyed node cost the owner's few
    // listeners, never a walk of them all.
    template <class L>
    class Registry {
    public:
        struct Entry { std::shared_ptr<L> l; Node* owner; };
        bool add(std::shared_ptr<L> l, Node* owner);
        void remove(const L* l);
        void removeOwner(const Node* owner);
        bool contains(const Entry& e) const;
        // Listeners of `root`'s tree, top-most first by drawing order; of one
        // owner, the one added last first.
        std::vector<Entry> topMostFirst(Node* root) const;

    private:
        std::unordered_map<const L*, Node*> owners_;
        std::unordered_map<const Node*, std::vector<std::shared_ptr<L>>> byOwner_;
    };
    using TouchEntry = Registry<TouchListener>::Entry;

    Registry<TouchListener> touch_;
    Registry<KeyListener> keys_;
    std::vector<TouchEntry> claimed_;
    Touch current_;
    bool touching_ = false;
    bool enabled_ = true;
    Node* root_ = nullptr;
};

}  // namespace engine
