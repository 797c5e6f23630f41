#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Timing, the same for every action: the first step comes at the first action update reached
// after runAction, with dt 0 (the action starts there); each later step adds that pass's dt. An
// interval action is done when elapsed >= duration - 1e-4 s, and its last step applies t = 1.
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;
    static constexpr float kDoneEpsilon = 1e-4f;

    // Called at the action's first step.
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual bool isDone() const { return true; }
    // Advances by dt (0 at the first step after start).
    virtual void step(float dt) = 0;
    // Applies progress t in [0, 1].
    virtual void update(float /*t*/) {}

    Node* getTarget() const { return _target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* target) { _originalTarget = target; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }

protected:
    Action() = default;

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = kInvalidTag;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

protected:
    float _duration = 0.f;
};

// Done after its single step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return _done; }
    void step(float dt) override;

protected:
    bool _done = false;
};

class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    float getElapsed() const { return _elapsed; }

protected:
    // For actions that work by step (sequences, spawns, repeats): update(t) steps them on to
    // t x duration of their own time, so a wrapper such as an ease can drive them. Never steps
    // back: progress that goes down again waits until it is passed.
    void stepToProgress(float t);

    float _elapsed = 0.f;
    bool _firstTick = true;
};

}  // namespace engine
