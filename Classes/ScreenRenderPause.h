#pragma once

#include "Classes/logic/RenderPause.h"

namespace engine {
class Node;
}

// The render pause as a puzzle screen runs it: the count of `RenderPause`, the two 1/60 s delays
// run on the screen before the director's flag goes up, and the flag lowered at once when the
// last reason ends. The play screen and the puzzle maker each own one.
class ScreenRenderPause {
public:
    explicit ScreenRenderPause(engine::Node* screen) : _screen(screen) {}

    // The label names the caller's reason; it is for reading the code, nothing uses it.
    void pause(const char* label);
    void resume(const char* label);
    // Leaving: no pending raise fires any more. `outright` (going back) lowers the flag whatever
    // the count; otherwise (the screen's exit) only when a reason was still counted.
    // `dropCount` leaves the count at 0.
    void leave(bool outright, bool dropCount = false);
    // The screen entered (again): a fresh count.
    void reset() { _state.reset(); }
    // A reason whose end may come after the screen has been left and entered again (a popup or
    // an overlay that outlives a pushed screen): the mark lets that end count only during the
    // same stay, so a stale end cannot leave a reason counted that nothing will end.
    int resumeForStay(const char* label) {
        resume(label);
        return _state.stay();
    }
    void pauseForStay(int mark, const char* label) {
        if (mark == _state.stay()) pause(label);
    }

    int count() const { return _state.count(); }

private:
    void delayLambda(int token);
    void applyLambda(int token);

    engine::Node* _screen;
    RenderPause _state;
};
