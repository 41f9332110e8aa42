// Runs the actions of every node, in the order the nodes first got one.
// A node's actions are paused while it is not running and resume when it is
// attached to the running scene. A node is kept alive while its actions step
// when one of them runs outside code (Action::runsOutsideCode).
//
// An action starts (startWithTarget) on its first step, so it reads its
// node's state when it begins to run, not when it was handed over. Anything
// may happen inside a step: actions added then wait for the next frame,
// actions removed then are stopped and never stepped again. Removing an
// action calls its stop(), which ends a composite in the middle of its step.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/action.h"

namespace engine {

class ActionManager {
public:
    // `paused` applies when the target has no actions yet; otherwise the
    // target keeps its current state.
    void addAction(ActionPtr action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    // Steps every unpaused action by dt; finished actions are removed.
    void update(float dt);

private:
    struct Slot {
        ActionPtr action;
        bool started = false;
        bool removed = false;
        bool fresh = false;  // added during the current update: waits a frame
    };
    struct Entry {
        Node* target = nullptr;
        std::vector<Slot> actions;
        bool paused = false;
        bool removed = false;
        bool keepTarget = false;  // some action of it runs outside code
        bool queued = false;      // in toSweep_
    };
    Entry* find(const Node* target);
    const Entry* find(const Node* target) const;
    void removeSlot(Entry& e, Slot& slot);
    void queue(Entry& e);
    // Sweeps the lists that changed; the list of targets itself only once
    // the removed make up half of it, so tearing down n nodes costs O(n).
    void compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Node*, Entry*> index_;
    std::vector<Entry*> toSweep_;  // lists with removed or fresh actions
    size_t deadEntries_ = 0;       // removed entries still in entries_
    bool updating_ = false;
};

}  // namespace engine
