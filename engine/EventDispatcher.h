#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/EventListener.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Node;
class Touch;

// The one dispatcher of the director.
//
// Order for each event: fixed priorities < 0 ascending, then scene-graph listeners front-most node
// first, then fixed priorities > 0 ascending. Ties (equal priority or the same node) go newest
// first. Listeners added during a dispatch take part from the next one; a listener removed during
// a dispatch gets nothing further.
//
// A listener is active when it is enabled, its scene-graph node (if any) is running, and no node
// on the path from its node (bound node or fixed owner) to the root has a pause count above 0.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0. An owner's clean-up removes the listener, and pausing the owner's
    // subtree pauses it.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority, Node* owner = nullptr);
    // Fixed priority 1.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);

    void removeEventListener(EventListener* listener);
    // Listeners bound to or owned by the node (and its descendants when recursive).
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    // Counted per node: a subtree is live again only when every pause has been resumed. A resume
    // never takes a count below 0. Non-recursive calls count for the node's own listeners only.
    void pauseEventListenersForTarget(Node* node, bool recursive = true);
    void resumeEventListenersForTarget(Node* node, bool recursive = true);

    bool isListenerActive(const EventListener* listener) const;
    std::size_t getListenerCount() const { return _listeners.size(); }

    // The dispatcher as a whole.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    // Touch and key events are dropped while blocked (the director blocks them during transitions).
    void setInputBlocked(bool blocked) { _inputBlocked = blocked; }
    bool isInputBlocked() const { return _inputBlocked; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // Touch entry points (design units). Unknown ids on move/end/cancel are ignored.
    void dispatchTouchBegan(int id, const Vec2& location);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id);
    // Every touch in progress ends as cancelled for its claimants.
    void cancelAllTouches();
    bool isTouchInProgress(int id) const;
    std::size_t getTouchesInProgress() const { return _touches.size(); }

    // Claimants that have become inactive get onTouchCancelled for their touches at once.
    void cancelClaimsOfInactiveListeners();

private:
    struct TouchState {
        Touch* touch = nullptr;
        std::vector<EventListenerTouchOneByOne*> claimants;  // retained
    };

    std::vector<EventListener*> sortedListeners(EventListener::Type type,
                                                const std::string* customName) const;
    void dispatchTouchPhase(int id, const Vec2* location, EventTouch::EventCode code);
    void unregister(EventListener* listener);
    // onTouchCancelled of one claimant whose claim has ended.
    void sendCancelled(Touch* touch, EventListenerTouchOneByOne* listener);
    static bool subtreePaused(const Node* node);

    std::vector<EventListener*> _listeners;  // retained, in arrival order
    std::vector<TouchState> _touches;
    unsigned long _nextArrival = 1;
    bool _enabled = true;
    bool _inputBlocked = false;
};

}  // namespace engine
