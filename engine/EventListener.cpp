/*
 * Switches listeners on and off, with the dispatcher ending touch claims on the way off, and holds
 * the factories of the three concrete listener kinds.
 */
#include "engine/EventListener.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"

namespace engine {

void EventListener::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    // Must change before the dispatcher is called, since that call looks for claimants that are
    // already inactive.
    _enabled = enabled;
    if (!enabled && _registered) {
        Director::getInstance()->getEventDispatcher()->cancelClaimsOfInactiveListeners();
    }
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createWith<EventListenerTouchOneByOne>();
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return createWith<EventListenerKeyboard>();
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
    return createWith<EventListenerCustom>(eventName, std::move(callback));
}

// Cannot fail; an empty callback is stored as it is.
bool EventListenerCustom::init(const std::string& eventName, std::function<void(EventCustom*)> callback) {
    _eventName = eventName;
    onEvent = std::move(callback);
    return true;
}

}  // namespace engine
