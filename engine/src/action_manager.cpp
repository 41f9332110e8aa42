// Per-node action lists, stepped once a frame. Removal only marks; the
// lists that changed are swept after the frame (or at once when no update is
// running), so a step may add, remove or destroy anything without
// invalidating the loop.
#include "engine/action_manager.h"

#include <algorithm>

#include "engine/node.h"

namespace engine {

ActionManager::Entry* ActionManager::find(const Node* target) {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

const ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

void ActionManager::queue(Entry& e) {
    if (e.queued) return;
    e.queued = true;
    toSweep_.push_back(&e);
}

void ActionManager::addAction(ActionPtr action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* e = find(target);
    if (!e) {
        auto fresh = std::make_unique<Entry>();
        fresh->target = target;
        fresh->paused = paused;
        e = fresh.get();
        entries_.push_back(std::move(fresh));
        index_[target] = e;
    }
    if (action->runsOutsideCode()) e->keepTarget = true;
    Slot slot;
    slot.action = std::move(action);
    slot.fresh = updating_;
    e->actions.push_back(std::move(slot));
    if (updating_) queue(*e);
}

void ActionManager::removeSlot(Entry& e, Slot& slot) {
    if (slot.removed) return;
    slot.removed = true;
    queue(e);
    // Kept alive across stop(): it may release the last other owner.
    const ActionPtr action = slot.action;
    if (slot.started && action->isRunning()) action->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    auto removeFrom = [&](Entry& e) {
        for (size_t k = 0; k < e.actions.size(); ++k) {
            if (!e.actions[k].removed && e.actions[k].action.get() == action) {
                removeSlot(e, e.actions[k]);
                compact();
                return true;
            }
        }
        return false;
    };
    // A started action knows its node: look there first.
    if (Entry* e = find(action->getOriginalTarget()); e && removeFrom(*e)) return;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i]->removed && removeFrom(*entries_[i])) return;
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (size_t k = 0; k < e->actions.size(); ++k) {
        if (!e->actions[k].removed && e->actions[k].action->getTag() == tag) {
            removeSlot(*e, e->actions[k]);
            break;
        }
    }
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* e = find(target);
    if (!e) return;
    // Unlisted first: a new node at the same address, or new actions added
    // by a stop() below, start a fresh list with their own paused state.
    index_.erase(target);
    e->removed = true;
    ++deadEntries_;
    queue(*e);
    for (size_t k = 0; k < e->actions.size(); ++k) removeSlot(*e, e->actions[k]);
    compact();
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Entry* e = find(target);
    if (!e) return nullptr;
    for (const auto& slot : e->actions)
        if (!slot.removed && slot.action->getTag() == tag) return slot.action.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Entry* e = find(target);
    if (!e) return 0;
    return static_cast<size_t>(
        std::count_if(e->actions.begin(), e->actions.end(), [](const Slot& s) { return !s.removed; }));
}

void ActionManager::update(float dt) {
    if (updating_) return;  // no nested frames
    updating_ = true;
    // Targets that get their first action during this frame wait for the next.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry* e = entries_[i].get();
        if (e->removed || e->paused) continue;
        // The node must outlive its own actions' steps even if one of them
        // drops its last owner. Only actions that run outside code can; a
        // node never owned by a shared pointer has nothing to keep.
        std::shared_ptr<Node> keep;
        if (e->keepTarget) keep = e->target->weak_from_this().lock();
        for (size_t k = 0; k < e->actions.size(); ++k) {
            if (e->removed || e->paused) break;
            if (e->actions[k].removed || e->actions[k].fresh) continue;
            // The slot owns it until the sweep after this update, whatever a step removes.
            Action* const action = e->actions[k].action.get();
            if (!e->actions[k].started) {
                e->actions[k].started = true;
                action->startWithTarget(e->target);
                if (e->actions[k].removed) continue;
            }
            action->step(dt);
            // The vector may have grown during the step: index again.
            Slot& slot = e->actions[k];
            if (!slot.removed && action->isDone()) removeSlot(*e, slot);
        }
    }
    updating_ = false;
    compact();
}

void ActionManager::compact() {
    // Most frames remove nothing: no walk over any list then.
    if (updating_ || toSweep_.empty()) return;
    // Dropped actions and lists die only after the bookkeeping is done: their
    // destructors may free nodes, whose clean-up comes back here.
    std::vector<ActionPtr> dropped;
    std::vector<Entry*> sweep;
    sweep.swap(toSweep_);
    for (Entry* e : sweep) {
        e->queued = false;
        for (auto& slot : e->actions) {
            slot.fresh = false;
            if (slot.removed) dropped.push_back(std::move(slot.action));
        }
        e->actions.erase(
            std::remove_if(e->actions.begin(), e->actions.end(), [](const Slot& s) { return s.removed; }),
            e->actions.end());
        if (!e->removed && e->actions.empty()) {
            index_.erase(e->target);
            e->removed = true;
            ++deadEntries_;
        }
    }
    std::vector<std::unique_ptr<Entry>> deadEntries;
    if (deadEntries_ * 2 >= entries_.size()) {
        // Queued lists are all live (just swept above, or queued by nothing yet).
        for (auto& e : entries_)
            if (e->removed && !e->queued) deadEntries.push_back(std::move(e));
        entries_.erase(std::remove(entries_.begin(), entries_.end(), nullptr), entries_.end());
        deadEntries_ = 0;
        for (const auto& e : entries_)
            if (e->removed) ++deadEntries_;
    }
}

}  // namespace engine
