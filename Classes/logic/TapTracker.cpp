/*
 * Tells a tap from a drag along x; began must reset the state before moved adds to it.
 */
#include "Classes/logic/TapTracker.h"

#include <cmath>

TapTracker TapTracker::byTravel(float slop) {
    TapTracker t;
    t._mode = Mode::TRAVEL;
    t._slop = slop;
    return t;
}

TapTracker TapTracker::byOffset(float left, float right) {
    TapTracker t;
    t._mode = Mode::OFFSET;
    t._left = left;
    t._right = right;
    return t;
}

void TapTracker::began(float x) {
    _start = _last = x;
    _travel = 0.f;
    _dragged = false;
}

void TapTracker::moved(float x, bool onTarget) {
    // Steps add up without sign: 6 right and 6 back make 12, past a slop of 10.
    _travel += std::fabs(x - _last);
    _last = x;
    // Once a drag, the touch stays one.
    if (_dragged) return;
    if (_mode == Mode::TRAVEL) {
        _dragged = _travel > _slop || !onTarget;
    } else {
        // Measured from the start, so coming back costs nothing.
        const float dx = x - _start;
        _dragged = !onTarget || dx < _left || dx > _right;
    }
}
