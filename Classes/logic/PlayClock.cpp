/*
 * Banks elapsed time on the outermost pause and takes a new starting point on the matching resume;
 * a counter tracks the nesting.
 */
#include "Classes/logic/PlayClock.h"

#include "engine/base/Log.h"

PlayClock::PlayClock(Now now) : _now(std::move(now)) {
    // A null clock is accepted only here; the methods that read the time call _now unchecked.
    _start = _now ? _now() : 0;
}

void PlayClock::start() {
    _start = _now();
}

void PlayClock::pause() {
    if (_paused++ == 0) {
        int64_t now = _now();
        // Microseconds become whole milliseconds: 1234567 adds 1234, and the rest is dropped.
        _playTime += static_cast<int>((now - _start) / 1000);
        _start = now;
    }
    engine::log("pause() _paused: %d _playTime: %d msec", _paused, _playTime);
}

void PlayClock::resume() {
    // An unpaired resume would leave the count below zero and lose the next pause's time.
    if (_paused <= 0) {
        ENGINE_ASSERT(false, "_paused > 0");
        return;
    }
    if (--_paused == 0) _start = _now();
    engine::log("resume() _paused: %d", _paused);
}

void PlayClock::bank() {
    // While already paused this only moves the count up and down again, so nothing is banked twice
    // and the clock stays stopped.
    pause();
    resume();
}

void PlayClock::reset() {
    _playTime = 0;
    _start = _now();
}
