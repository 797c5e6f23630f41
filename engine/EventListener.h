#pragma once

#include <functional>
#include <string>

#include "engine/Event.h"
#include "engine/base/Ref.h"

namespace engine {

class Node;
class Touch;

// Base of the listener kinds. The dispatcher retains a listener while it is registered; one
// listener object can be registered once.
class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD, CUSTOM };

    Type getType() const { return _type; }

    // A disabled listener gets nothing, and loses the touches it has claimed (cancelled).
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    bool isRegistered() const { return _registered; }
    // The node of a scene-graph listener, or the owner of a fixed one (may be null).
    Node* getAssociatedNode() const { return _node; }
    int getFixedPriority() const { return _fixedPriority; }
    bool isSceneGraphPriority() const { return _sceneGraph; }

protected:
    explicit EventListener(Type type) : _type(type) {}

private:
    friend class EventDispatcher;
    Type _type;
    bool _enabled = true;
    bool _registered = false;
    bool _sceneGraph = false;
    int _fixedPriority = 0;
    Node* _node = nullptr;
    unsigned long _arrival = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    bool init() { return true; }

    // A claimant that swallows keeps the touch from every later listener.
    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    bool isSwallowTouches() const { return _swallow; }

    // Returns true to claim the touch; only claimants get moved, ended and cancelled.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}

private:
    bool _swallow = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    bool init() { return true; }

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       std::function<void(EventCustom*)> callback);
    bool init(const std::string& eventName, std::function<void(EventCustom*)> callback);

    const std::string& getEventName() const { return _eventName; }

    std::function<void(EventCustom*)> onEvent;

    EventListenerCustom() : EventListener(Type::CUSTOM) {}

private:
    std::string _eventName;
};

}  // namespace engine
