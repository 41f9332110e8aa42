#include "engine/event_dispatcher.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>

#include "engine/node.h"

namespace engine {

namespace {

// Appends `node`'s subtree in drawing order: children with z < 0, the node, the rest.
void collectInDrawingOrder(Node* node, std::vector<Node*>& out) {
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectInDrawingOrder(children[i].get(), out);
    out.push_back(node);
    for (; i < children.size(); ++i) collectInDrawingOrder(children[i].get(), out);
}

// Entries of `entries` whose owner is in `root`'s tree, top-most first.
template <class Entry>
std::vector<Entry> topMostFirst(const std::vector<Entry>& entries, Node* root) {
    std::vector<Entry> out;
    if (!root || entries.empty()) return out;
    std::unordered_multimap<const Node*, const Entry*> byOwner;
    for (const auto& e : entries) byOwner.emplace(e.owner, &e);
    std::vector<Node*> order;
    collectInDrawingOrder(root, order);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto [first, last] = byOwner.equal_range(*it);
        std::vector<const Entry*> own;
        for (auto e = first; e != last; ++e) own.push_back(e->second);
        // Of one owner, the listener added last is asked first.
        std::sort(own.begin(), own.end(), [](const Entry* a, const Entry* b) { return a > b; });
        for (const Entry* e : own) out.push_back(*e);
    }
    return out;
}

}  // namespace

KeyCode keyCodeFromName(const std::string& name) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::unordered_map<std::string, KeyCode> named = {
        {"back", KeyCode::Back},       {"escape", KeyCode::Back},  {"backspace", KeyCode::Backspace},
        {"tab", KeyCode::Tab},         {"enter", KeyCode::Enter},  {"return", KeyCode::Enter},
        {"space", KeyCode::Space},     {"left", KeyCode::Left},    {"right", KeyCode::Right},
        {"up", KeyCode::Up},           {"down", KeyCode::Down},    {"f11", KeyCode::F11},
    };
    if (auto it = named.find(n); it != named.end()) return it->second;
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (n[0] - 'a'));
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Num0) + (n[0] - '0'));
    return KeyCode::None;
}

void EventDispatcher::addTouchListener(std::shared_ptr<TouchListener> l, Node* owner) {
    if (!l || !owner) return;
    for (const auto& e : touch_)
        if (e.l == l) return;
    touch_.push_back({std::move(l), owner});
}

void EventDispatcher::addKeyListener(std::shared_ptr<KeyListener> l, Node* owner) {
    if (!l || !owner) return;
    for (const auto& e : keys_)
        if (e.l == l) return;
    keys_.push_back({std::move(l), owner});
}

void EventDispatcher::removeTouchListener(const TouchListener* l) {
    if (!l) return;
    auto same = [l](const TouchEntry& e) { return e.l.get() == l; };
    touch_.erase(std::remove_if(touch_.begin(), touch_.end(), same), touch_.end());
    claimed_.erase(std::remove_if(claimed_.begin(), claimed_.end(), same), claimed_.end());
}

void EventDispatcher::removeKeyListener(const KeyListener* l) {
    if (!l) return;
    keys_.erase(std::remove_if(keys_.begin(), keys_.end(), [l](const KeyEntry& e) { return e.l.get() == l; }),
                keys_.end());
}

void EventDispatcher::removeListenersForTarget(Node* owner) {
    auto ownTouch = [owner](const TouchEntry& e) { return e.owner == owner; };
    touch_.erase(std::remove_if(touch_.begin(), touch_.end(), ownTouch), touch_.end());
    claimed_.erase(std::remove_if(claimed_.begin(), claimed_.end(), ownTouch), claimed_.end());
    keys_.erase(std::remove_if(keys_.begin(), keys_.end(), [owner](const KeyEntry& e) { return e.owner == owner; }),
                keys_.end());
}

std::vector<EventDispatcher::TouchEntry> EventDispatcher::orderedTouchListeners() const {
    return topMostFirst(touch_, root_);
}

namespace {

// A listener may be removed, or its owner destroyed, by an earlier handler
// of the same event: only a listener still registered is called.
template <class Entry>
bool stillRegistered(const std::vector<Entry>& entries, const Entry& e) {
    for (const auto& x : entries)
        if (x.l == e.l && x.owner == e.owner) return true;
    return false;
}

}  // namespace

void EventDispatcher::dispatchTouch(TouchPhase phase, Vec2 location) {
    if (!enabled_) return;
    if (phase == TouchPhase::Began) {
        if (touching_) dispatchTouch(TouchPhase::Cancelled, current_.location);
        current_ = Touch{0, location, location, location};
        touching_ = true;
        claimed_.clear();
        for (const auto& e : orderedTouchListeners()) {
            if (!stillRegistered(touch_, e) || !e.l->enabled || !e.owner->isRunning()) continue;
            auto keep = e.owner->weak_from_this().lock();
            if (e.l->onTouchBegan && e.l->onTouchBegan(current_)) {
                if (stillRegistered(touch_, e)) claimed_.push_back(e);
                if (e.l->swallowTouches) break;
            }
        }
        return;
    }
    if (!touching_) return;
    current_.previous = current_.location;
    current_.location = location;
    const auto claimed = claimed_;
    if (phase != TouchPhase::Moved) {
        touching_ = false;
        claimed_.clear();
    }
    for (const auto& e : claimed) {
        if (!stillRegistered(touch_, e) || !e.owner->isRunning()) continue;
        auto keep = e.owner->weak_from_this().lock();
        const auto& fn = phase == TouchPhase::Moved   ? e.l->onTouchMoved
                         : phase == TouchPhase::Ended ? e.l->onTouchEnded
                                                      : e.l->onTouchCancelled;
        if (fn) fn(current_);
    }
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    if (!enabled_) return;
    for (const auto& e : topMostFirst(keys_, root_)) {
        if (!stillRegistered(keys_, e) || !e.l->enabled || !e.owner->isRunning()) continue;
        auto keep = e.owner->weak_from_this().lock();
        const auto& fn = pressed ? e.l->onKeyPressed : e.l->onKeyReleased;
        if (fn) fn(code);
    }
}

}  // namespace engine
