#include "Classes/logic/RenderPause.h"

bool RenderPause::pause(bool batterySaving) {
    const bool wasZero = _count == 0;
    ++_count;
    if (!wasZero || !batterySaving || _leaving) return false;
    ++_token;
    return true;
}

bool RenderPause::resume() {
    --_count;
    if (_count != 0) return false;
    // A raise still waiting on its delays must not fire over a touch that came in between.
    ++_token;
    return true;
}

bool RenderPause::raiseDue(int token) const {
    return !_leaving && token == _token && _count > 0;
}

void RenderPause::leave(bool dropCount) {
    if (dropCount) _count = 0;
    _leaving = true;
    ++_token;
    ++_stay;
}

void RenderPause::reset() {
    _count = 0;
    _leaving = false;
    ++_token;
    ++_stay;
}
