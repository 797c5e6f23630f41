/*
 * Keeps the registered listeners and the touches in progress, and delivers keyboard, custom and
 * touch events in priority order. A dispatch works on a sorted, retained snapshot and checks a
 * listener again just before calling it, since callbacks may add, remove or pause listeners or end
 * touches. A touch is offered when it begins; the listeners that accept it become its claimants,
 * and the later phases go to them alone. Registration and each claim hold separate references to
 * the listener, which every path here has to balance.
 */
#include "engine/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Touch.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
// Keeps a listener's node alive while its callback runs: the callback may remove the node.
class NodeHold {
public:
    explicit NodeHold(Node* node) : _node(node) {
        if (_node) _node->retain();
    }
    // Releases the pointer taken at construction, not the listener's current one: unregister()
    // sets the listener's node to null if the callback removes it.
    ~NodeHold() {
        if (_node) _node->release();
    }
    // A copy would release the node a second time.
    NodeHold(const NodeHold&) = delete;
    NodeHold& operator=(const NodeHold&) = delete;

private:
    Node* _node;
};
}  // namespace

EventDispatcher::EventDispatcher() = default;

// Drops the claims without sending a cancel. The touches are cleared before the listeners are
// removed; otherwise unregister() would find the claims again and release them twice.
EventDispatcher::~EventDispatcher() {
    for (TouchState& t : _touches) {
        for (auto* l : t.claimants) l->release();
        t.touch->release();
    }
    _touches.clear();
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    ENGINE_ASSERT(listener && node, "listener and node must not be null");
    if (!listener || !node) return;
    ENGINE_ASSERT(!listener->_registered, "the listener has been added already");
    if (listener->_registered) return;
    listener->retain();
    listener->_registered = true;
    listener->_sceneGraph = true;
    listener->_fixedPriority = 0;
    listener->_node = node;
    // Rising arrival numbers are unique, so they settle any tie when the listeners are sorted.
    listener->_arrival = _nextArrival++;
    _listeners.push_back(listener);
}

// Negative priorities run before the scene-graph listeners and positive ones after them. The owner
// may be null; if given, it ties the listener to that node for pausing and for removal by target,
// but the node need not be running.
void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority, Node* owner) {
    ENGINE_ASSERT(listener != nullptr, "listener must not be null");
    if (!listener) return;
    ENGINE_ASSERT(priority != 0, "0 is the scene-graph priority; use another fixed priority");
    if (priority == 0) return;
    ENGINE_ASSERT(!listener->_registered, "the listener has been added already");
    if (listener->_registered) return;
    listener->retain();
    listener->_registered = true;
    listener->_sceneGraph = false;
    listener->_fixedPriority = priority;
    listener->_node = owner;
    listener->_arrival = _nextArrival++;
    _listeners.push_back(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void(EventCustom*)> callback) {
    EventListenerCustom* l = EventListenerCustom::create(eventName, std::move(callback));
    // Priority 1 places it after the scene-graph listeners for the same event; 0 would be refused.
    addEventListenerWithFixedPriority(l, 1);
    return l;
}

// The caller must already have taken the listener out of _listeners. The registration's reference
// is released last, so the listener outlives the clearing of its fields.
void EventDispatcher::unregister(EventListener* listener) {
    // Its claims end silently: a removed listener gets nothing further.
    for (TouchState& t : _touches) {
        auto it = std::find(t.claimants.begin(), t.claimants.end(), listener);
        if (it != t.claimants.end()) {
            t.claimants.erase(it);
            listener->release();
        }
    }
    listener->_registered = false;
    listener->_node = nullptr;
    listener->release();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    // An unknown or already removed listener is ignored, so removing twice does no harm.
    if (it == _listeners.end()) return;
    _listeners.erase(it);
    unregister(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // Collected first, because removeEventListener() erases from the list being walked.
    std::vector<EventListener*> doomed;
    for (EventListener* l : _listeners) {
        // This also matches fixed-priority listeners that have the node as owner.
        if (l->_node == node) doomed.push_back(l);
    }
    for (EventListener* l : doomed) removeEventListener(l);
    if (recursive) {
        for (Node* c : node->getChildren()) removeEventListenersForTarget(c, true);
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    std::vector<EventListener*> doomed;
    for (EventListener* l : _listeners) {
        if (l->getType() == EventListener::Type::CUSTOM &&
            static_cast<EventListenerCustom*>(l)->getEventName() == eventName) {
            doomed.push_back(l);
        }
    }
    for (EventListener* l : doomed) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all;
    // The member list is empty before the first release, so nothing reached from a release sees a
    // half-removed list.
    all.swap(_listeners);
    for (EventListener* l : all) unregister(l);
}

// Pauses nest and use two counters: a recursive pause covers the whole subtree, the other only the
// node itself. Claims held by listeners that this silences are cancelled at once rather than at
// the next touch phase.
void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    if (recursive) {
        ++node->_listenerPauseCount;
    } else {
        ++node->_listenerSelfPauseCount;
    }
    cancelClaimsOfInactiveListeners();
}

// Must be called with the same recursive value as the pause it undoes. After two recursive pauses,
// one resume leaves the count at 1 and the subtree still paused. Cancelled claims are not
// restored; the listener has to wait for a new touch.
void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    int& count = recursive ? node->_listenerPauseCount : node->_listenerSelfPauseCount;
    if (count > 0) --count;
}

// A recursive pause is stored only on the node where it was made and found by walking up the
// parents, so children added later are covered too. A parent's self-pause does not affect its
// children.
bool EventDispatcher::subtreePaused(const Node* node) {
    if (!node) return false;
    if (node->_listenerSelfPauseCount > 0) return true;
    for (const Node* n = node; n; n = n->getParent()) {
        if (n->_listenerPauseCount > 0) return true;
    }
    return false;
}

bool EventDispatcher::isListenerActive(const EventListener* listener) const {
    if (!listener || !listener->_registered || !listener->_enabled) return false;
    // Only scene-graph listeners need a running node; a fixed-priority listener works without one.
    if (listener->_sceneGraph && (!listener->_node || !listener->_node->isRunning())) return false;
    return !subtreePaused(listener->_node);
}

// Returns unretained pointers, so callers retain them all before the first callback. Example
// order: fixed -5, fixed -1, scene-graph nodes from front to back, fixed 1, fixed 10.
std::vector<EventListener*> EventDispatcher::sortedListeners(EventListener::Type type,
                                                             const std::string* customName) const {
    std::vector<EventListener*> result;
    bool anySceneGraph = false;
    for (EventListener* l : _listeners) {
        if (l->getType() != type) continue;
        if (customName && static_cast<EventListenerCustom*>(l)->getEventName() != *customName) {
            continue;
        }
        anySceneGraph = anySceneGraph || l->_sceneGraph;
        result.push_back(l);
    }
    // Drawing order of the running scene: the front-most node has the highest index.
    std::unordered_map<const Node*, std::size_t> drawIndex;
    if (anySceneGraph) {
        if (Scene* scene = Director::getInstance()->getRunningScene()) {
            std::vector<Node*> order;
            scene->collectInDrawOrder(order);
            // Indices start at 1 so that 0 can mean a node outside the running scene's draw order;
            // such listeners come last among the scene-graph ones.
            for (std::size_t i = 0; i < order.size(); ++i) drawIndex[order[i]] = i + 1;
        }
    }
    // Bands: 0 for negative fixed priorities, 1 for the scene graph, 2 for positive fixed
    // priorities.
    auto band = [](const EventListener* l) { return l->_sceneGraph ? 1 : (l->_fixedPriority < 0 ? 0 : 2); };
    auto indexOf = [&drawIndex](const EventListener* l) -> std::size_t {
        auto it = drawIndex.find(l->_node);
        return it == drawIndex.end() ? 0 : it->second;
    };
    std::sort(result.begin(), result.end(), [&](const EventListener* a, const EventListener* b) {
        int ba = band(a), bb = band(b);
        if (ba != bb) return ba < bb;
        if (ba == 1) {
            std::size_t ia = indexOf(a), ib = indexOf(b);
            if (ia != ib) return ia > ib;
        } else if (a->_fixedPriority != b->_fixedPriority) {
            return a->_fixedPriority < b->_fixedPriority;
        }
        return a->_arrival > b->_arrival;  // newest first
    });
    return result;
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event || !_enabled) return;
    if (event->getType() == Event::Type::TOUCH) return;  // touches go through the touch entries
    const std::string* name = nullptr;
    EventListener::Type type = EventListener::Type::CUSTOM;
    if (event->getType() == Event::Type::KEYBOARD) {
        // Blocking input stops keys and touches, while custom events still go through.
        if (_inputBlocked) return;
        type = EventListener::Type::KEYBOARD;
    } else {
        name = &static_cast<EventCustom*>(event)->getEventName();
    }
    std::vector<EventListener*> listeners = sortedListeners(type, name);
    // The references keep the snapshot valid if a callback removes listeners. Removed ones fail
    // the active check below, and ones added meanwhile wait for the next event.
    for (EventListener* l : listeners) l->retain();
    for (EventListener* l : listeners) {
        if (event->isStopped()) break;
        if (!isListenerActive(l)) continue;
        event->_currentTarget = l->_sceneGraph ? l->_node : nullptr;
        NodeHold hold(l->_node);
        if (type == EventListener::Type::KEYBOARD) {
            auto* k = static_cast<EventListenerKeyboard*>(l);
            auto* e = static_cast<EventKeyboard*>(event);
            // The handler is copied so that it survives if the callback replaces it or drops the
            // listener.
            auto cb = e->isPressed() ? k->onKeyPressed : k->onKeyReleased;
            if (cb) cb(e->getKeyCode(), event);
        } else {
            auto* c = static_cast<EventListenerCustom*>(l);
            auto cb = c->onEvent;
            if (cb) cb(static_cast<EventCustom*>(event));
        }
    }
    event->_currentTarget = nullptr;
    for (EventListener* l : listeners) l->release();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

bool EventDispatcher::isTouchInProgress(int id) const {
    return std::any_of(_touches.begin(), _touches.end(),
                       [id](const TouchState& t) { return t.touch->getId() == id; });
}

// Offers a new touch to the listeners in order until a claimant swallows it or the event is
// stopped. Without swallowing, several listeners can claim the same touch. The touch stays in
// _touches even if nobody claims it, so its id counts as in progress until it ends or is
// cancelled.
void EventDispatcher::dispatchTouchBegan(int id, const Vec2& location) {
    if (!_enabled || _inputBlocked) return;
    if (isTouchInProgress(id)) return;  // a second down for the same finger
    Touch* touch = new Touch(id, location);
    _touches.push_back(TouchState{touch, {}});

    EventTouch event(EventTouch::EventCode::BEGAN);
    event.setTouches({touch});
    std::vector<EventListener*> listeners = sortedListeners(EventListener::Type::TOUCH_ONE_BY_ONE, nullptr);
    for (EventListener* l : listeners) l->retain();
    // The first reference belongs to the _touches entry; this one keeps the touch valid here if a
    // callback cancels it.
    touch->retain();
    for (EventListener* l : listeners) {
        if (event.isStopped()) break;
        if (!isListenerActive(l)) continue;
        auto* t = static_cast<EventListenerTouchOneByOne*>(l);
        auto began = t->onTouchBegan;
        event._currentTarget = l->_sceneGraph ? l->_node : nullptr;
        NodeHold hold(l->_node);
        // A listener without a began handler never claims.
        bool claimed = began ? began(touch, &event) : false;
        if (!claimed) continue;
        // The touch may have been cancelled from inside the callback: the claim ends at once,
        // so the claimant never waits for an end that will not come.
        auto it = std::find_if(_touches.begin(), _touches.end(),
                               [touch](const TouchState& s) { return s.touch == touch; });
        // The entry is looked up again because a nested began or cancel can move or erase elements
        // of the vector. This listener was not yet a claimant when the touch was cancelled, so it
        // is told directly.
        if (it == _touches.end()) {
            sendCancelled(touch, t);
            break;
        }
        // A listener that removed itself in its began gets no claim, though it can still swallow
        // the touch below.
        if (l->_registered) {
            l->retain();
            // Recorded before the active check, because a pause made inside began could not yet
            // find this claim to cancel.
            it->claimants.push_back(t);
            // Paused or disabled by its own began (a modal opened): cancelled like any claimant.
            if (!isListenerActive(l)) cancelClaimsOfInactiveListeners();
        }
        if (t->isSwallowTouches()) break;
    }
    touch->release();
    for (EventListener* l : listeners) l->release();
}

// Delivers a moved, ended or cancelled phase to the claimants in the order they claimed. An
// unknown id is ignored, which also covers a touch already cancelled.
void EventDispatcher::dispatchTouchPhase(int id, const Vec2* location, EventTouch::EventCode code) {
    auto it = std::find_if(_touches.begin(), _touches.end(),
                           [id](const TouchState& t) { return t.touch->getId() == id; });
    if (it == _touches.end()) return;
    Touch* touch = it->touch;
    // A copy, since callbacks may change the entry's claimants.
    std::vector<EventListenerTouchOneByOne*> claimants = it->claimants;
    bool finishing = code != EventTouch::EventCode::MOVED;
    // Erasing first means callbacks already see the touch as over, and the same id may begin
    // again. The entry's references pass to this function, which is why only a move needs to
    // retain; the releases at the end serve both cases.
    if (finishing) _touches.erase(it);  // the claim ends here; we hold the references now
    // A cancel has no location, so the touch keeps its last one.
    if (location) touch->moveTo(*location);
    if (!finishing) {
        for (auto* l : claimants) l->retain();
        touch->retain();
    }

    EventTouch event(code);
    event.setTouches({touch});
    for (auto* l : claimants) {
        if (event.isStopped()) break;
        if (!l->_registered || !isListenerActive(l)) continue;
        // Still a claimant? (A moved callback may have cancelled the touch.)
        if (!finishing && !isTouchInProgress(id)) break;
        std::function<void(Touch*, Event*)> cb;
        if (code == EventTouch::EventCode::MOVED)
            cb = l->onTouchMoved;
        else if (code == EventTouch::EventCode::ENDED)
            cb = l->onTouchEnded;
        else
            cb = l->onTouchCancelled;
        event._currentTarget = l->_sceneGraph ? l->_node : nullptr;
        NodeHold hold(l->_node);
        if (cb) cb(touch, &event);
    }
    for (auto* l : claimants) l->release();
    touch->release();
}

void EventDispatcher::dispatchTouchMoved(int id, const Vec2& location) {
    if (!_enabled || _inputBlocked) return;
    dispatchTouchPhase(id, &location, EventTouch::EventCode::MOVED);
}

void EventDispatcher::dispatchTouchEnded(int id, const Vec2& location) {
    if (!_enabled || _inputBlocked) return;
    dispatchTouchPhase(id, &location, EventTouch::EventCode::ENDED);
}

// Not gated by the enabled or blocked flags, so claims can still be ended while input is off.
void EventDispatcher::dispatchTouchCancelled(int id) {
    dispatchTouchPhase(id, nullptr, EventTouch::EventCode::CANCELLED);
}

void EventDispatcher::cancelAllTouches() {
    // Ids are copied because each cancel erases its entry; one that a callback has already
    // cancelled is skipped.
    std::vector<int> ids;
    for (const TouchState& t : _touches) ids.push_back(t.touch->getId());
    for (int id : ids) dispatchTouchCancelled(id);
}

// Does not ask whether the listener is active, since it is used for listeners that have just been
// paused or disabled. Removed ones still get nothing.
void EventDispatcher::sendCancelled(Touch* touch, EventListenerTouchOneByOne* listener) {
    auto cb = listener->onTouchCancelled;
    if (!listener->_registered || !cb) return;
    EventTouch event(EventTouch::EventCode::CANCELLED);
    event.setTouches({touch});
    event._currentTarget = listener->_sceneGraph ? listener->_node : nullptr;
    NodeHold hold(listener->_node);
    cb(touch, &event);
}

void EventDispatcher::cancelClaimsOfInactiveListeners() {
    // Collect first: the callbacks may change the touches and listeners.
    std::vector<std::pair<Touch*, EventListenerTouchOneByOne*>> lost;
    for (TouchState& t : _touches) {
        // Only the claim is dropped: the touch stays in progress for its other claimants.
        for (auto it = t.claimants.begin(); it != t.claimants.end();) {
            if (!isListenerActive(*it)) {
                t.touch->retain();
                lost.emplace_back(t.touch, *it);  // keeps the claimant's reference
                it = t.claimants.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& [touch, l] : lost) {
        sendCancelled(touch, l);
        // Releases the claim's reference, kept until now so the listener survives its callback.
        l->release();
        touch->release();
    }
}

}  // namespace engine
