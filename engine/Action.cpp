#include "engine/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) {
    _target = target;
    _originalTarget = target;
}

void Action::stop() {
    _target = nullptr;
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    _done = true;
    update(1.f);
}

bool ActionInterval::initWithDuration(float duration) {
    _duration = duration < 0.f ? 0.f : duration;
    _elapsed = 0.f;
    _firstTick = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.f;
    _firstTick = true;
}

bool ActionInterval::isDone() const {
    return _elapsed >= _duration - kDoneEpsilon;
}

void ActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.f;
    } else {
        _elapsed += dt;
    }
    float t = 1.f;
    if (!isDone()) t = std::max(0.f, std::min(1.f, _elapsed / _duration));
    update(t);
}

void ActionInterval::stepToProgress(float t) {
    t = std::max(0.f, std::min(1.f, t));
    if (_firstTick) step(0.f);
    if (!_target || isDone()) return;
    if (t < 1.f) {
        float dt = t * _duration - _elapsed;
        if (dt > 0.f) step(dt);
        return;
    }
    // The end: a member that started late (a hand-over drops the overshoot of the step) still
    // finishes now. Each step ends at least one member, so this stops.
    for (int guard = 0; guard < 100000 && _target && !isDone(); ++guard) {
        step(std::max(_duration - _elapsed, 0.f) + _duration + 1.f);
    }
}

}  // namespace engine
