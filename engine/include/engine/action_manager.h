// Runs the actions of every node, in the order the nodes first got one.
// A node's actions are paused while it is not running and resume when it is
// attached to the running scene. Nodes are kept alive while their actions step.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/action.h"

namespace engine {

class ActionManager {
public:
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
    struct Entry {
        Node* target = nullptr;
        std::vector<ActionPtr> actions;
        bool paused = false;
        bool removed = false;
    };
    Entry* find(const Node* target);
    const Entry* find(const Node* target) const;
    void compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Node*, Entry*> index_;
    bool updating_ = false;
};

}  // namespace engine
