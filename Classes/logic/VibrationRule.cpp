/*
 * Maps the vibration settings to a pulse length and a yes or no answer, without keeping any state.
 */
#include "Classes/logic/VibrationRule.h"

int64_t VibrationRule::durationMs(int intensity) {
    switch (intensity) {
        case 0:
            return 1;
        case 1:
            return 3;
        default:
            return 10;
    }
}

bool VibrationRule::shouldVibrate(bool vibration, bool padMode, bool vibrationInTouch) {
    if (!vibration) return false;
    return padMode || vibrationInTouch;
}
