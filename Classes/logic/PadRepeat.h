#pragma once

#include <functional>
#include <memory>

#include "Classes/logic/PadInput.h"

// Auto-repeat of a held direction: one step at the press, the next after the pad delay, then
// every tenth of it until the direction is released. Each direction has a token that a release
// advances; a pending repeat runs only while its token is current.
class PadRepeat {
public:
    using ArrowDir = PadInput::ArrowDir;
    // Runs `call` after `delaySeconds` (the screen's delayed actions; a test's virtual clock).
    using Schedule = std::function<void(float delaySeconds, std::function<void()> call)>;
    using OnRepeat = std::function<void(ArrowDir direction)>;

    // "pad_delay": 0 normal 0.3 s, 1 slow 0.4 s, 2 fast 0.2 s.
    static float delayForSetting(int padDelay);

    PadRepeat(Schedule schedule, OnRepeat onRepeat);

    void setDelay(float seconds) { _state->delay = seconds; }
    float delay() const { return _state->delay; }

    // A direction went down (its own step is the caller's): the first repeat is scheduled.
    void press(ArrowDir direction);
    void release(ArrowDir direction);
    // Stops every pending repeat (a solve, a popup).
    void releaseAll();

    int token(ArrowDir direction) const;

private:
    struct State {
        Schedule schedule;
        OnRepeat onRepeat;
        float delay = 0.3f;
        int tokens[5] = {};
    };
    static void scheduleRepeat(const std::shared_ptr<State>& state, ArrowDir direction, float delay);

    std::shared_ptr<State> _state;
};
