/*
 * An ease runs its own clock through ActionInterval, whose step calls update; that passes the
 * progress through the subclass's ease() and on to the inner action's update. The inner action is
 * started and stopped together with the ease, but its step is not called here.
 */
#include "engine/ActionEase.h"

#include <cmath>

namespace engine {

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    if (!initWithDuration(action->getDuration())) return false;
    // Held until the destructor releases it; a failed init leaves _inner null.
    action->retain();
    _inner = action;
    return true;
}

ActionEase::~ActionEase() {
    if (_inner) _inner->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    if (_inner) _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // The end skips the curve, so rounding in pow or sin cannot leave the inner action short of 1.
    _inner->update(t >= 1.f ? 1.f : ease(t));
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    if (!ActionEase::initWithAction(action)) return false;
    _rate = rate;
    return true;
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    return createWith<EaseIn>(action, rate);
}
float EaseIn::ease(float t) const {
    return std::pow(t, _rate);
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    return createWith<EaseOut>(action, rate);
}
float EaseOut::ease(float t) const {
    return std::pow(t, 1.f / _rate);
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    return createWith<EaseInOut>(action, rate);
}
float EaseInOut::ease(float t) const {
    // With rate 2, 0.25 gives 0.125 and 0.75 gives 0.875.
    t *= 2.f;
    if (t < 1.f) return 0.5f * std::pow(t, _rate);
    return 1.f - 0.5f * std::pow(2.f - t, _rate);
}

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    return createWith<EaseBackOut>(action);
}
float EaseBackOut::ease(float t) const {
    const float overshoot = 1.70158f;
    t -= 1.f;
    // Exceeds 1 before the end: 0.5 gives about 1.088.
    return t * t * ((overshoot + 1.f) * t + overshoot) + 1.f;
}

EaseSineOut* EaseSineOut::create(ActionInterval* action) {
    return createWith<EaseSineOut>(action);
}
float EaseSineOut::ease(float t) const {
    return std::sin(t * static_cast<float>(M_PI) / 2.f);
}

}  // namespace engine
