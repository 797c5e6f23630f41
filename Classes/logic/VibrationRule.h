#pragma once

#include <cstdint>

// When the play screen vibrates and for how long.
class VibrationRule {
public:
    // "vibration_intensity": 0 normal 1 ms, 1 medium 3 ms, anything else 10 ms.
    static int64_t durationMs(int intensity);
    // Off with vibration off, and in touch mode unless "vibration_in_touch" is on.
    static bool shouldVibrate(bool vibration, bool padMode, bool vibrationInTouch);
};
