/*
 * Reads the stored reward time and compares the time since then with the interval.
 */
#include "Classes/logic/RewardedGate.h"

#include <cctype>

int64_t RewardedGate::parseTime(const std::string& text) {
    // Eighteen digits fit in int64_t, so the sum below cannot overflow.
    if (text.empty() || text.size() > 18) return 0;
    int64_t value = 0;
    for (char c : text) {
        // The cast keeps a negative char out of isdigit, where it is undefined.
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool RewardedGate::isDue(int side, int minSize, int intervalSec, int64_t lastRewardTime, int64_t now) {
    if (side < minSize) return false;
    const auto elapsed =
        static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(lastRewardTime));
    return elapsed >= intervalSec;
}
