#pragma once

// Tells a tap from a drag on a touch target inside something that scrolls. Only horizontal
// movement counts: a touch that moves straight down is still a tap.
class TapTracker {
public:
    // A drag once the summed horizontal travel passes `slop` (moving back and forth adds up).
    static TapTracker byTravel(float slop);
    // A drag once the horizontal offset from the start goes below `left` or above `right`.
    static TapTracker byOffset(float left, float right);

    TapTracker() = default;

    void began(float x);
    // `onTarget` false: the touch has left its target, which makes a drag too.
    void moved(float x, bool onTarget = true);

    bool isTap() const { return !_dragged; }
    // The summed horizontal travel since the touch began.
    float travel() const { return _travel; }

private:
    enum class Mode { TRAVEL, OFFSET };

    Mode _mode = Mode::TRAVEL;
    float _slop = 0.f;
    float _left = 0.f;
    float _right = 0.f;
    float _start = 0.f;
    float _last = 0.f;
    float _travel = 0.f;
    bool _dragged = false;
};
