/*
 * These actions do all their work in the one update(1) that ActionInstant::step makes after
 * marking the action done. None of them reads the progress value, and those that act on a node do
 * nothing once stop has cleared _target.
 */
#include "engine/ActionInstant.h"

#include "engine/Node.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
    return createWith<CallFunc>(std::move(function));
}

bool CallFunc::init(std::function<void()> function) {
    _function = std::move(function);
    return true;
}

void CallFunc::update(float) {
    // A copy: the function may stop this action (and so free it).
    std::function<void()> f = _function;
    // Calling an empty std::function would throw, so a null callback does nothing.
    if (f) f();
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return createWith<RemoveSelf>(cleanup);
}

bool RemoveSelf::init(bool cleanup) {
    _cleanup = cleanup;
    return true;
}

void RemoveSelf::update(float) {
    if (_target) _target->removeFromParentAndCleanup(_cleanup);
}

Show* Show::create() {
    return createWith<Show>();
}

void Show::update(float) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() {
    return createWith<Hide>();
}

void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

}  // namespace engine
