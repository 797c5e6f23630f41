#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Node.h"
#include "engine/base/Log.h"

namespace engine {

ActionManager::ActionManager() = default;

// removeAllActions stops and releases the actions; the loop then frees any element still listed.
ActionManager::~ActionManager() {
    removeAllActions();
    for (Element* e : _elements) delete e;
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    for (Element* e : _elements) {
        if (e->target == target) return e;
    }
    return nullptr;
}

// The paused argument is ignored for a target that is already listed, which keeps its current
// state. A duplicate action is turned away before its reference is taken, so the counts stay
// balanced.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    ENGINE_ASSERT(action && target, "action and target must not be null");
    if (!action || !target) return;
    Element* e = find(target);
    if (!e) {
        e = new Element();
        e->target = target;
        e->paused = paused;
        target->retain();
        _elements.push_back(e);
    } else if (!e->target) {
        // Emptied earlier in this pass: bring it back.
        e->target = target;
        e->paused = paused;
        target->retain();
    }
    for (const Entry& entry : e->actions) {
        ENGINE_ASSERT(entry.action != action, "action already running");
        if (entry.action == action) return;
    }
    action->retain();
    action->setOriginalTarget(target);
    e->actions.push_back(Entry{action, false});
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (Element* e : _elements) {
        for (Entry& entry : e->actions) {
            if (entry.action == action) {
                Action* a = entry.action;
                // Cleared before stop, so code run by stop no longer finds the action here and a
                // second removal of it does nothing.
                entry.action = nullptr;
                if (entry.started) a->stop();
                a->release();
                purge();
                return;
            }
        }
    }
}

// Removes only the first match in run order; later actions with the same tag stay.
void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (Entry& entry : e->actions) {
        if (entry.action && entry.action->getTag() == tag) {
            removeAction(entry.action);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e || !e->target) return;
    // Stopping may run code that adds actions; take the list first.
    std::vector<Entry> entries;
    entries.swap(e->actions);
    e->actions.resize(entries.size());  // keep indices valid for a pass in progress
    for (Entry& entry : entries) {
        if (!entry.action) continue;
        if (entry.started) entry.action->stop();
        entry.action->release();
    }
    purge();
}

void ActionManager::removeAllActions() {
    // The targets are copied first because each removal may purge and so change _elements under
    // the loop.
    std::vector<Node*> targets;
    for (Element* e : _elements) {
        if (e->target) targets.push_back(e->target);
    }
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (const Entry& entry : e->actions) {
        if (entry.action && entry.action->getTag() == tag) return entry.action;
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    if (!e) return 0;
    // Removed entries stay in the list as null until purge, so its size would count too many
    // during a pass.
    return static_cast<std::size_t>(std::count_if(e->actions.begin(), e->actions.end(),
                                                  [](const Entry& x) { return x.action != nullptr; }));
}

// The flag lives on the element, so pausing a target that has no actions is not remembered.
void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* e = find(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    ++_updateDepth;
    // Index loops: targets and actions added during the pass are reached later in it.
    for (std::size_t i = 0; i < _elements.size(); ++i) {
        Element* e = _elements[i];
        if (!e->target || e->paused) continue;
        for (std::size_t j = 0; j < e->actions.size(); ++j) {
            // Checked again before each action because the previous one may have paused the
            // target.
            if (e->paused || !e->target) break;
            Action* a = e->actions[j].action;
            if (!a) continue;
            // This extra reference keeps the action alive when its own step removes it.
            a->retain();
            if (!e->actions[j].started) {
                // Set before the start call, so a removal made from inside it still calls stop.
                e->actions[j].started = true;
                a->startWithTarget(e->target);
                // The first pass steps by zero, so this frame's dt is not charged to an action
                // that has only just started.
                a->step(0.f);
            } else {
                a->step(dt);
            }
            // The step may have removed it (or every action of the target).
            if (j < e->actions.size() && e->actions[j].action == a && a->isDone()) {
                e->actions[j].action = nullptr;
                a->stop();
                a->release();
            }
            a->release();
        }
    }
    --_updateDepth;
    purge();
}

void ActionManager::purge() {
    // Erasing now would shift entries and free elements that update still indexes.
    if (_updateDepth > 0) return;
    for (Element* e : _elements) {
        e->actions.erase(std::remove_if(e->actions.begin(), e->actions.end(),
                                        [](const Entry& x) { return x.action == nullptr; }),
                         e->actions.end());
    }
    std::vector<Node*> freed;
    auto it = std::remove_if(_elements.begin(), _elements.end(), [&freed](Element* e) {
        if (!e->actions.empty() && e->target) return false;
        if (e->target) freed.push_back(e->target);
        // remove_if applies the predicate once per element, so each is deleted once; the stale
        // pointers at the tail are erased unread.
        delete e;
        return true;
    });
    _elements.erase(it, _elements.end());
    // Released last: a target freed here may remove actions of its own in its destructor.
    for (Node* n : freed) n->release();
}

}  // namespace engine
