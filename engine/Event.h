/*
 * Carries one touch, key press or named notification from the code that raises it to the
 * listeners. The base holds what delivery needs, a type tag, a stop flag and the current target,
 * and each subclass adds its payload. The dispatcher picks listeners by the tag, sets the target
 * before each callback and reads the stop flag between callbacks.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/base/KeyCode.h"

namespace engine {

class Node;
class Touch;

// An event being dispatched. Lives on the dispatcher's caller's stack.
class Event {
public:
    enum class Type { TOUCH, KEYBOARD, CUSTOM };

    virtual ~Event() = default;

    Type getType() const { return _type; }
    // Later listeners get nothing of this event.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    // The node of the scene-graph listener being called (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return _currentTarget; }

protected:
    // Each subclass passes its own tag, because the dispatcher downcasts with static_cast on the
    // strength of it alone.
    explicit Event(Type type) : _type(type) {}

private:
    friend class EventDispatcher;
    Type _type;
    // Nothing resets this, so a stopped event dispatched again reaches no listener.
    bool _stopped = false;
    Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

    explicit EventTouch(EventCode code) : Event(Type::TOUCH), _code(code) {}
    EventCode getEventCode() const { return _code; }
    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(std::vector<Touch*> touches) { _touches = std::move(touches); }

private:
    EventCode _code;
    // Plain pointers: whoever sends the event must keep the touches alive during the callbacks.
    std::vector<Touch*> _touches;
};

class EventKeyboard : public Event {
public:
    using KeyCode = engine::KeyCode;

    EventKeyboard(KeyCode code, bool pressed) : Event(Type::KEYBOARD), _code(code), _pressed(pressed) {}
    KeyCode getKeyCode() const { return _code; }
    bool isPressed() const { return _pressed; }

private:
    KeyCode _code;
    bool _pressed;
};

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& name) : Event(Type::CUSTOM), _name(name) {}
    const std::string& getEventName() const { return _name; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

private:
    std::string _name;
    void* _userData = nullptr;
};

}  // namespace engine
