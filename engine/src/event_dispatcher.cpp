/*
 * Delivers touches and keys to listeners, each tied to an owner node, starting with what is drawn
 * on top. Registry keeps two maps, listener to owner and owner to listeners, which have to change
 * together. Began offers a touch to the listeners under root_ and records the takers in claimed_;
 * the later phases go only to those, and one touch is followed at a time. Keys are not claimed and
 * reach every eligible listener. Handlers may change registrations during a dispatch, so the loops
 * walk snapshots and check each entry again.
 */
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
    // Relies on the children being sorted by z, as the first loop stops at the first one that is
    // not negative. With z of -1, 0 and 2 the order is the first child, the node, then the other
    // two.
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectInDrawingOrder(children[i].get(), out);
    out.push_back(node);
    for (; i < children.size(); ++i) collectInDrawingOrder(children[i].get(), out);
}

}  // namespace

KeyCode keyCodeFromName(const std::string& name) {
    std::string n;
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF.
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::unordered_map<std::string, KeyCode> named = {
        {"back", KeyCode::Back},       {"escape", KeyCode::Back},  {"backspace", KeyCode::Backspace},
        {"tab", KeyCode::Tab},         {"enter", KeyCode::Enter},  {"return", KeyCode::Enter},
        {"space", KeyCode::Space},     {"left", KeyCode::Left},    {"right", KeyCode::Right},
        {"up", KeyCode::Up},           {"down", KeyCode::Down},    {"f11", KeyCode::F11},
    };
    if (auto it = named.find(n); it != named.end()) return it->second;
    // Counts on the letters being consecutive in KeyCode: "c" becomes A + 2. The digits below work
    // the same way from Num0.
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (n[0] - 'a'));
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Num0) + (n[0] - '0'));
    return KeyCode::None;
}

template <class L>
bool EventDispatcher::Registry<L>::add(std::shared_ptr<L> l, Node* owner) {
    // A listener has one owner at most: adding it again fails at emplace and leaves the first
    // owner in place.
    if (!l || !owner || !owners_.emplace(l.get(), owner).second) return false;
    byOwner_[owner].push_back(std::move(l));
    return true;
}

template <class L>
void EventDispatcher::Registry<L>::remove(const L* l) {
    const auto it = owners_.find(l);
    if (it == owners_.end()) return;
    const auto own = byOwner_.find(it->second);
    // The owner's list is looked up before this erase, which invalidates `it`.
    owners_.erase(it);
    if (own == byOwner_.end()) return;
    auto& list = own->second;
    list.erase(std::find_if(list.begin(), list.end(), [l](const std::shared_ptr<L>& x) { return x.get() == l; }));
    // Empty lists are dropped, so topMostFirst can skip walking the tree when byOwner_ is empty.
    if (list.empty()) byOwner_.erase(own);
}

template <class L>
void EventDispatcher::Registry<L>::removeOwner(const Node* owner) {
    const auto own = byOwner_.find(owner);
    if (own == byOwner_.end()) return;
    // Goes first, while the list still holds the pointers that serve as keys.
    for (const auto& l : own->second) owners_.erase(l.get());
    byOwner_.erase(own);
}

template <class L>
bool EventDispatcher::Registry<L>::contains(const Entry& e) const {
    const auto it = owners_.find(e.l.get());
    // The owner is compared too, so a listener moved to another node during a dispatch no longer
    // matches its old entry.
    return it != owners_.end() && it->second == e.owner;
}

template <class L>
std::vector<typename EventDispatcher::Registry<L>::Entry> EventDispatcher::Registry<L>::topMostFirst(Node* root) const {
    std::vector<Entry> out;
    if (!root || byOwner_.empty()) return out;
    std::vector<Node*> order;
    collectInDrawingOrder(root, order);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const auto own = byOwner_.find(*it);
        if (own == byOwner_.end()) continue;
        // Within one owner, the listener added last comes first.
        for (auto l = own->second.rbegin(); l != own->second.rend(); ++l) out.push_back({*l, *it});
    }
    return out;
}

void EventDispatcher::addTouchListener(std::shared_ptr<TouchListener> l, Node* owner) {
    touch_.add(std::move(l), owner);
}

void EventDispatcher::addKeyListener(std::shared_ptr<KeyListener> l, Node* owner) { keys_.add(std::move(l), owner); }

void EventDispatcher::removeTouchListener(const TouchListener* l) {
    if (!l) return;
    touch_.remove(l);
    claimed_.erase(std::remove_if(claimed_.begin(), claimed_.end(), [l](const TouchEntry& e) { return e.l.get() == l; }),
                   claimed_.end());
}

void EventDispatcher::removeKeyListener(const KeyListener* l) {
    if (l) keys_.remove(l);
}

// Called for every node destroyed: most own no listener and cost one look-up.
void EventDispatcher::removeListenersForTarget(Node* owner) {
    touch_.removeOwner(owner);
    keys_.removeOwner(owner);
    claimed_.erase(std::remove_if(claimed_.begin(), claimed_.end(), [owner](const TouchEntry& e) { return e.owner == owner; }),
                   claimed_.end());
}

void EventDispatcher::dispatchTouch(TouchPhase phase, Vec2 location) {
    if (!enabled_) return;
    if (phase == TouchPhase::Began) {
        // A new touch while one is still down first cancels the old one at its last location, so
        // its claimants see an end.
        if (touching_) dispatchTouch(TouchPhase::Cancelled, current_.location);
        current_ = Touch{0, location, location, location};
        touching_ = true;
        claimed_.clear();
        // A listener may be removed, or its owner destroyed, by an earlier
        // handler of the same event: only one still registered is called.
        for (const auto& e : touch_.topMostFirst(root_)) {
            if (!touch_.contains(e) || !e.l->enabled || !e.owner->isRunning()) continue;
            // Holds the owner until its handler returns, even if the handler removes the node from
            // the scene.
            auto keep = e.owner->weak_from_this().lock();
            if (e.l->onTouchBegan && e.l->onTouchBegan(current_)) {
                // A handler that removed its own listener gets no further phases, but its
                // swallowing below still counts.
                if (touch_.contains(e)) claimed_.push_back(e);
                if (e.l->swallowTouches) break;
            }
        }
        return;
    }
    if (!touching_) return;
    current_.previous = current_.location;
    current_.location = location;
    // Handlers may edit claimed_, so a copy is walked. On the final phase the state is cleared
    // before any handler runs, so a touch begun inside one is not wiped afterwards.
    const auto claimed = claimed_;
    if (phase != TouchPhase::Moved) {
        touching_ = false;
        claimed_.clear();
    }
    for (const auto& e : claimed) {
        // Unlike Began, this does not ask for `enabled`: a listener switched off in mid-touch
        // still hears how it ends.
        if (!touch_.contains(e) || !e.owner->isRunning()) continue;
        auto keep = e.owner->weak_from_this().lock();
        const auto& fn = phase == TouchPhase::Moved   ? e.l->onTouchMoved
                         : phase == TouchPhase::Ended ? e.l->onTouchEnded
                                                      : e.l->onTouchCancelled;
        if (fn) fn(current_);
    }
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    if (!enabled_) return;
    // Nothing swallows a key, so the order decides only who hears it first.
    for (const auto& e : keys_.topMostFirst(root_)) {
        if (!keys_.contains(e) || !e.l->enabled || !e.owner->isRunning()) continue;
        auto keep = e.owner->weak_from_this().lock();
        const auto& fn = pressed ? e.l->onKeyPressed : e.l->onKeyReleased;
        if (fn) fn(code);
    }
}

}  // namespace engine
