#pragma once

#include <cstdint>
#include <functional>

// The play screen's clock: play time banked in milliseconds while it runs, stopped by nested
// pauses (popups, videos, the app in the background) and restarted when the last one resumes.
class PlayClock {
public:
    // Microseconds of a clock that never goes back.
    using Now = std::function<int64_t()>;

    explicit PlayClock(Now now);

    // The screen has entered: the clock runs from now.
    void start();
    // Nested: the first pause banks the time run since the last (re)start.
    void pause();
    // The last resume restarts the clock; a resume without its pause is ignored.
    void resume();
    // Banks the running time without stopping (a save).
    void bank();
    // A reset: no time played, running from now.
    void reset();
    // The stored time of a restored attempt.
    void setPlayTime(int ms) { _playTime = ms; }

    int playTime() const { return _playTime; }
    int pauseCount() const { return _paused; }
    bool isRunning() const { return _paused == 0; }

private:
    Now _now;
    int64_t _start = 0;
    int _playTime = 0;
    int _paused = 0;
};
