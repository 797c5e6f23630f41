#pragma once

#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

// Runs actions per target in runAction order; targets run in the order of their first action.
// A target is retained while it has actions. A paused target's actions wait.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // One action pass; actions started during it are reached later in it.
    void update(float dt);

private:
    struct Entry {
        Action* action = nullptr;  // retained; null once removed
        bool started = false;
    };
    struct Element {
        Node* target = nullptr;  // retained while it has actions
        std::vector<Entry> actions;
        bool paused = false;
    };

    Element* find(const Node* target) const;
    void purge();

    std::vector<Element*> _elements;
    int _updateDepth = 0;
};

}  // namespace engine
