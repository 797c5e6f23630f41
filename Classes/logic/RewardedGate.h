#pragma once

#include <cstdint>
#include <string>

// Whether a large puzzle waits for a rewarded video: boards at least the minimum side, when the
// last earned reward is at least the interval ago. Engine-free.
struct RewardedGate {
    // The stored "rewarded_view_time": decimal Unix seconds; anything else reads as 0.
    static int64_t parseTime(const std::string& text);
    // now - last is taken as a signed 32-bit difference.
    static bool isDue(int side, int minSize, int intervalSec, int64_t lastRewardTime, int64_t now);
};
