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

#include <cstdint>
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
    // What a step reads; the owning pointers are kept apart, in step.
    struct Slot {
        Action* action = nullptr;
        uint8_t flags = 0;
    };
    // Slot flags. A slot that steps plainly has exactly kStarted.
    static constexpr uint8_t kStarted = 1;
    static constexpr uint8_t kRemoved = 2;
    static constexpr uint8_t kFresh = 4;  // added during the current update: waits a frame
    // Held by value in one array, referred to by index: a step may add
    // targets and move the array, so the update loop indexes again after it.
    struct Entry {
        Node* target = nullptr;
        std::vector<Slot> actions;
        std::vector<ActionPtr> owners;  // actions[k].action is owners[k]
        bool removed = false;
        bool halted = false;      // paused or removed: nothing of it steps
        bool keepTarget = false;  // some action of it runs outside code
        bool queued = false;      // in toSweep_
    };
    static constexpr size_t kNone = static_cast<size_t>(-1);
    size_t find(const Node* target) const;
    void removeSlot(size_t entry, size_t slot);
    void queue(size_t entry);
    // Sweeps the lists that changed; the list of targets itself only once
    // the removed make up half of it, so tearing down n nodes costs O(n).
    void compact();

    std::vector<Entry> entries_;
    std::unordered_map<const Node*, size_t> index_;  // live targets -> entries_
    std::vector<size_t> toSweep_;  // lists with removed or fresh actions
    size_t deadEntries_ = 0;       // removed entries still in entries_
    // Counts every change to the lists or their states, so that the update
    // loop looks at them again only after a step that changed something.
    uint32_t changes_ = 0;
    bool updating_ = false;
};

}  // namespace engine
