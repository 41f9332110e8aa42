// Per-node action lists, stepped once a frame. Removal only marks; the
// lists that changed are swept after the frame (or at once when no update is
// running), so a step may add, remove or destroy anything without
// invalidating the loop. The lists live by value in one array; anything that
// can run outside code (a step, a start, a stop) may add targets and move
// that array, so entries are named by index across such calls.
#include "engine/action_manager.h"

#include <algorithm>

#include "action_step.h"
#include "engine/node.h"

namespace engine {

size_t ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? kNone : it->second;
}

void ActionManager::queue(size_t entry) {
    Entry& e = entries_[entry];
    if (e.queued) return;
    e.queued = true;
    toSweep_.push_back(entry);
}

void ActionManager::addAction(ActionPtr action, Node* target, bool paused) {
    if (!action || !target) return;
    size_t entry = find(target);
    if (entry == kNone) {
        entry = entries_.size();
        entries_.emplace_back();
        entries_.back().target = target;
        entries_.back().halted = paused;
        index_[target] = entry;
    }
    ++changes_;
    Entry& e = entries_[entry];
    if (action->runsOutsideCode()) e.keepTarget = true;
    Slot slot;
    slot.action = action.get();
    slot.flags = updating_ ? kFresh : 0;
    e.actions.push_back(slot);
    e.owners.push_back(std::move(action));
    if (updating_) queue(entry);
}

void ActionManager::removeSlot(size_t entry, size_t slot) {
    Slot& s = entries_[entry].actions[slot];
    if (s.flags & kRemoved) return;
    ++changes_;
    s.flags |= kRemoved;
    const bool started = (s.flags & kStarted) != 0;
    // Kept alive across stop(): it may release the last other owner.
    const ActionPtr action = entries_[entry].owners[slot];
    queue(entry);
    if (started && action->isRunning()) action->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    auto removeFrom = [&](size_t entry) {
        const auto& list = entries_[entry].actions;
        for (size_t k = 0; k < list.size(); ++k) {
            if (!(list[k].flags & kRemoved) && list[k].action == action) {
                removeSlot(entry, k);
                compact();
                return true;
            }
        }
        return false;
    };
    // A started action knows its node: look there first.
    if (const size_t e = find(action->getOriginalTarget()); e != kNone && removeFrom(e)) return;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].removed && removeFrom(i)) return;
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    const size_t entry = find(target);
    if (entry == kNone) return;
    const auto& list = entries_[entry].actions;
    for (size_t k = 0; k < list.size(); ++k) {
        if (!(list[k].flags & kRemoved) && list[k].action->getTag() == tag) {
            removeSlot(entry, k);
            break;
        }
    }
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    const size_t entry = find(target);
    if (entry == kNone) return;
    // Unlisted first: a new node at the same address, or new actions added
    // by a stop() below, start a fresh list with their own paused state.
    index_.erase(target);
    ++changes_;
    entries_[entry].removed = true;
    entries_[entry].halted = true;
    ++deadEntries_;
    queue(entry);
    // Indexed afresh each time: a stop() may add to the list or move it.
    for (size_t k = 0; k < entries_[entry].actions.size(); ++k) removeSlot(entry, k);
    compact();
}

void ActionManager::pauseTarget(Node* target) {
    if (const size_t e = find(target); e != kNone) {
        ++changes_;
        entries_[e].halted = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (const size_t e = find(target); e != kNone) {
        ++changes_;
        entries_[e].halted = entries_[e].removed;
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const size_t e = find(target);
    if (e == kNone) return nullptr;
    for (const auto& slot : entries_[e].actions)
        if (!(slot.flags & kRemoved) && slot.action->getTag() == tag) return slot.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const size_t e = find(target);
    if (e == kNone) return 0;
    const auto& list = entries_[e].actions;
    return static_cast<size_t>(std::count_if(list.begin(), list.end(), [](const Slot& s) { return !(s.flags & kRemoved); }));
}

void ActionManager::update(float dt) {
    if (updating_) return;  // no nested frames
    updating_ = true;
    // Targets that get their first action during this frame wait for the next.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry* e = &entries_[i];
        if (e->halted) continue;
        // The node must outlive its own actions' steps even if one of them
        // drops its last owner. Only actions that run outside code can; a
        // node never owned by a shared pointer has nothing to keep.
        std::shared_ptr<Node> keep;
        if (e->keepTarget) keep = e->target->weak_from_this().lock();
        // Held across steps that change nothing (changes_ tells), looked up
        // again after any other.
        Slot* slots = e->actions.data();
        size_t n = e->actions.size();
        const auto lookAgain = [&] {
            e = &entries_[i];
            slots = e->actions.data();
            n = e->actions.size();
        };
        for (size_t k = 0; k < n; ++k) {
            // The slot owns it until the sweep after this update, whatever a step removes.
            Action* const action = slots[k].action;
            const uint32_t before = changes_;
            if (slots[k].flags != kStarted) {
                if (slots[k].flags != 0) continue;  // removed, or added during this update
                slots[k].flags = kStarted;
                action->startWithTarget(e->target);
                if (changes_ != before) {
                    lookAgain();
                    if (slots[k].flags & kRemoved) {
                        if (e->halted) break;
                        continue;
                    }
                }
            }
            // The engine's own kinds tell done-ness from the step itself;
            // any other is asked only if the step did not remove it.
            const bool known = detail::ActionStep::known(*action);
            bool done = known ? detail::ActionStep::stepKnown(*action, dt) : (action->step(dt), false);
            if (changes_ != before) {
                lookAgain();  // anything may have moved or changed
                if (slots[k].flags & kRemoved) {
                    if (e->halted) break;
                    continue;
                }
            }
            if (!known) done = action->isDone();
            if (done) {
                removeSlot(i, k);  // its stop() may change anything
                lookAgain();
            }
            if (changes_ != before && e->halted) break;
        }
    }
    updating_ = false;
    compact();
}

void ActionManager::compact() {
    // Most frames remove nothing: no walk over any list then.
    if (updating_ || toSweep_.empty()) return;
    // Dropped actions die only after the bookkeeping is done: their
    // destructors may free nodes, whose clean-up comes back here.
    std::vector<ActionPtr> dropped;
    std::vector<size_t> sweep;
    sweep.swap(toSweep_);
    for (const size_t entry : sweep) {
        Entry& e = entries_[entry];
        e.queued = false;
        size_t kept = 0;
        for (size_t k = 0; k < e.actions.size(); ++k) {
            if (e.actions[k].flags & kRemoved) {
                dropped.push_back(std::move(e.owners[k]));
                continue;
            }
            if (kept != k) {
                e.actions[kept] = e.actions[k];
                e.owners[kept] = std::move(e.owners[k]);
            }
            e.actions[kept].flags &= static_cast<uint8_t>(~kFresh);
            ++kept;
        }
        e.actions.resize(kept);
        e.owners.resize(kept);
        if (!e.removed && e.actions.empty()) {
            index_.erase(e.target);
            e.removed = true;
            e.halted = true;
            ++deadEntries_;
        }
    }
    if (deadEntries_ * 2 >= entries_.size()) {
        // Every removed list is empty by now (swept above), so dropping them
        // runs no destructor of an action; the live ones move down.
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; }),
                       entries_.end());
        for (size_t i = 0; i < entries_.size(); ++i) index_[entries_[i].target] = i;
        deadEntries_ = 0;
    }
}

}  // namespace engine
