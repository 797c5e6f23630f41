#include "engine/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace engine {

namespace {
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    float v = lerp(static_cast<float>(a), static_cast<float>(b), t);
    return static_cast<uint8_t>(std::max(0.f, std::min(255.f, std::round(v))));
}
bool retainAll(const std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions) {
        if (!a) return false;
    }
    for (FiniteTimeAction* a : actions) a->retain();
    return true;
}
void releaseAll(std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions) a->release();
    actions.clear();
}
}  // namespace

// --- DelayTime ---

DelayTime* DelayTime::create(float duration) {
    return createWith<DelayTime>(duration);
}

// --- Sequence ---

Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    return createWith<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!retainAll(actions)) return false;
    _actions = actions;
    float total = 0.f;
    for (FiniteTimeAction* a : _actions) total += a->getDuration();
    return initWithDuration(total);
}

Sequence::~Sequence() {
    releaseAll(_actions);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    // An empty sequence is finished from the start, which keeps step from reaching for a first
    // member.
    _finished = _actions.empty();
}

void Sequence::stop() {
    // Only the current member can be running: advance has stopped those before it and has not
    // started those after it.
    if (!_finished && _current < _actions.size()) _actions[_current]->stop();
    ActionInterval::stop();
}

void Sequence::advance(float dt) {
    // Each action that ends hands over to the next in the same step; the next one's first step
    // has dt 0.
    while (_current < _actions.size()) {
        FiniteTimeAction* a = _actions[_current];
        // Time left over when a member ends is dropped. If a 1 s member stands at 0.9 s and dt is
        // 0.4, it ends 0.3 s late, yet the next member still begins at 0.
        a->step(dt);
        if (!a->isDone()) return;
        a->stop();
        ++_current;
        if (_current >= _actions.size()) break;
        if (!_target) return;  // the step removed the target's actions
        _actions[_current]->startWithTarget(_target);
        dt = 0.f;
    }
    _finished = true;
}

void Sequence::step(float dt) {
    if (_finished) return;
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.f;
        // advance starts only the members that follow, so the first one has to be started here.
        _actions[0]->startWithTarget(_target);
        advance(0.f);
        return;
    }
    // The members run on dt alone, but stepToProgress derives its dt from _elapsed: at progress
    // 0.5 of a 2 s sequence with 0.4 s elapsed, it steps by 0.6 s.
    _elapsed += dt;
    advance(dt);
}

// --- Spawn ---

Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    return createWith<Spawn>(actions);
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!retainAll(actions)) return false;
    _actions = actions;
    float longest = 0.f;
    for (FiniteTimeAction* a : _actions) longest = std::max(longest, a->getDuration());
    return initWithDuration(longest);
}

Spawn::~Spawn() {
    releaseAll(_actions);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (FiniteTimeAction* a : _actions) a->startWithTarget(target);
}

void Spawn::stop() {
    for (FiniteTimeAction* a : _actions) a->stop();
    ActionInterval::stop();
}

bool Spawn::isDone() const {
    // Finished members are stopped (no target).
    return !_firstTick && std::all_of(_actions.begin(), _actions.end(),
                                      [](const FiniteTimeAction* a) { return a->getTarget() == nullptr; });
}

void Spawn::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        dt = 0.f;
    } else {
        _elapsed += dt;
    }
    for (FiniteTimeAction* a : _actions) {
        // A shorter member has ended and was stopped while longer ones go on. Stepping it again
        // would, for an instant, run its effect a second time.
        if (!a->getTarget()) continue;
        a->step(dt);
        if (a->isDone()) a->stop();
        if (!_target) return;  // the step removed the target's actions
    }
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    return createWith<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned int times) {
    if (!action) return false;
    action->retain();
    _inner = action;
    _times = times;
    return initWithDuration(action->getDuration() * static_cast<float>(times));
}

Repeat::~Repeat() {
    if (_inner) _inner->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _count = 0;
    // With zero times the Repeat is done at once and its action is never started.
    if (_times > 0) _inner->startWithTarget(target);
}

void Repeat::stop() {
    // The action has no target once its last run has ended, so it is not stopped twice.
    if (_inner->getTarget()) _inner->stop();
    ActionInterval::stop();
}

void Repeat::step(float dt) {
    if (_count >= _times) return;
    if (_firstTick) {
        _firstTick = false;
        dt = 0.f;
    }
    _elapsed += dt;
    _inner->step(dt);
    if (!_inner->isDone()) return;
    _inner->stop();
    ++_count;
    // _target is null here if the run just stepped caused this Repeat to be stopped; no new run
    // may start then.
    if (_count < _times && _target) {
        // The next run starts in the same step (its first step has dt 0).
        _inner->startWithTarget(_target);
        _inner->step(0.f);
        if (_inner->isDone()) {
            // Zero-length runs: finish one per step, never loop here.
            _inner->stop();
            // This run counts in addition to the one that ended above. For an instant with _times
            // 5, the count stands at 2, 4 and 5 after three steps.
            ++_count;
            if (_count < _times) _inner->startWithTarget(_target);
        }
    }
}

// --- RepeatForever ---

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    return createWith<RepeatForever>(action);
}

bool RepeatForever::init(FiniteTimeAction* action) {
    if (!action) return false;
    action->retain();
    _inner = action;
    return true;
}

RepeatForever::~RepeatForever() {
    if (_inner) _inner->release();
}

void RepeatForever::startWithTarget(Node* target) {
    // RepeatForever is a plain Action without a duration, so it cannot be a member of a Sequence
    // or Spawn, which add up or compare durations.
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    if (_inner->getTarget()) _inner->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    _inner->step(dt);
    // If the inner step stopped this action, _target is null and there is nothing to restart on; a
    // MoveTo, for one, reads the target as it starts.
    if (_inner->isDone() && _target) {
        // Restart in the same step; a zero-length action runs once per step.
        _inner->stop();
        _inner->startWithTarget(_target);
        // The step with dt 0 uses up the new run's first tick, so the next frame's dt already
        // moves it on. Without it, each round would lose a frame.
        if (_inner->getDuration() > 0.f) _inner->step(0.f);
    }
}

// --- MoveTo / MoveBy ---

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return createWith<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, const Vec2& position) {
    _end = position;
    _delta = position;
    return initWithDuration(duration);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
    // Worked out anew at each start from the untouched _delta, so repeated runs add up: a MoveBy
    // of 10 from x = 5 ends at 15, and the next run at 25.
    if (_relative) _end = _start + _delta;
}

void MoveTo::update(float t) {
    // Progress that arrives after stop has no node to act on and is ignored.
    if (!_target) return;
    _target->setPosition(Vec2(lerp(_start.x, _end.x, t), lerp(_start.y, _end.y, t)));
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return createWith<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, const Vec2& delta) {
    _relative = true;
    return MoveTo::init(duration, delta);
}

// --- ScaleTo / ScaleBy ---

ScaleTo* ScaleTo::create(float duration, float scale) {
    return createWith<ScaleTo>(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createWith<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    _endX = _deltaX = scaleX;
    _endY = _deltaY = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
    if (_relative) {
        // The factor applies to the scale found at each start, so repeats multiply: a ScaleBy of
        // 1.5 takes 2 to 3, then to 4.5.
        _endX = _startX * _deltaX;
        _endY = _startY * _deltaY;
    }
}

void ScaleTo::update(float t) {
    if (!_target) return;
    _target->setScale(lerp(_startX, _endX, t), lerp(_startY, _endY, t));
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    return createWith<ScaleBy>(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    return createWith<ScaleBy>(duration, scaleX, scaleY);
}

bool ScaleBy::init(float duration, float scaleX, float scaleY) {
    _relative = true;
    return ScaleTo::init(duration, scaleX, scaleY);
}

// --- RotateTo / RotateBy ---

RotateTo* RotateTo::create(float duration, float degrees) {
    return createWith<RotateTo>(duration, degrees);
}

bool RotateTo::init(float duration, float degrees) {
    _end = degrees;
    _delta = degrees;
    return initWithDuration(duration);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
    if (_relative) {
        // Returns before the shortening below, so a RotateBy of 720 makes two full turns.
        _end = _start + _delta;
        return;
    }
    // The shorter way round.
    float diff = std::fmod(_end - _start, 360.f);
    // fmod keeps the sign and leaves a difference between -360 and 360. From 350 to 10 it is -340,
    // which becomes 20, so the node turns on to 370. A difference of exactly 180 keeps its
    // direction. _end may thus lie outside 0 to 360 but is still the same angle, so a later start
    // can work from it.
    if (diff > 180.f) diff -= 360.f;
    if (diff < -180.f) diff += 360.f;
    _end = _start + diff;
}

void RotateTo::update(float t) {
    if (_target) _target->setRotation(lerp(_start, _end, t));
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return createWith<RotateBy>(duration, degrees);
}

bool RotateBy::init(float duration, float degrees) {
    _relative = true;
    return RotateTo::init(duration, degrees);
}

// --- Fades ---

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createWith<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity) {
    _to = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (_target) _target->setOpacity(lerpByte(_from, _to, t));
}

FadeIn* FadeIn::create(float duration) {
    return createWith<FadeIn>(duration);
}

FadeOut* FadeOut::create(float duration) {
    return createWith<FadeOut>(duration);
}

// --- TintTo ---

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return createWith<TintTo>(duration, Color3B(r, g, b));
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    return createWith<TintTo>(duration, color);
}

bool TintTo::init(float duration, const Color3B& color) {
    _to = color;
    return initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) return;
    _target->setColor(
        Color3B(lerpByte(_from.r, _to.r, t), lerpByte(_from.g, _to.g, t), lerpByte(_from.b, _to.b, t)));
}

}  // namespace engine
