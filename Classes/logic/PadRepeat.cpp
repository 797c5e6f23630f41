/*
 * Repeats a held direction through a chain of one-shot delayed calls, each scheduling the next.
 * Nothing is cancelled: a release advances the direction's token, and a pending call that carries
 * an older token does nothing.
 */
#include "Classes/logic/PadRepeat.h"

float PadRepeat::delayForSetting(int padDelay) {
    switch (padDelay) {
        case 1:
            return 0.4f;
        case 2:
            return 0.2f;
        // Any other setting, not only 0, gets the normal delay.
        default:
            return 0.3f;
    }
}

PadRepeat::PadRepeat(Schedule schedule, OnRepeat onRepeat) : _state(std::make_shared<State>()) {
    _state->schedule = std::move(schedule);
    _state->onRepeat = std::move(onRepeat);
}

void PadRepeat::press(ArrowDir direction) {
    if (direction == ArrowDir::NONE) return;
    scheduleRepeat(_state, direction, _state->delay);
}

void PadRepeat::release(ArrowDir direction) {
    if (direction == ArrowDir::NONE) return;
    ++_state->tokens[static_cast<int>(direction)];
}

void PadRepeat::releaseAll() {
    // Index 0 belongs to NONE, which is never scheduled.
    for (int d = 1; d <= 4; ++d) ++_state->tokens[d];
}

int PadRepeat::token(ArrowDir direction) const {
    return _state->tokens[static_cast<int>(direction)];
}

void PadRepeat::scheduleRepeat(const std::shared_ptr<State>& state, ArrowDir direction, float delay) {
    if (!state->schedule) return;
    const int token = state->tokens[static_cast<int>(direction)];
    // The pending call holds the state weakly, so one that fires after the PadRepeat is gone finds
    // nothing and ends.
    std::weak_ptr<State> weak = state;
    state->schedule(delay, [weak, direction, token] {
        std::shared_ptr<State> s = weak.lock();
        if (!s || s->tokens[static_cast<int>(direction)] != token) return;
        if (s->onRepeat) s->onRepeat(direction);
        // The step may have released the direction (a solve).
        if (s->tokens[static_cast<int>(direction)] == token) scheduleRepeat(s, direction, s->delay * 0.1f);
    });
}
