// The rewarded gate's interval.
#include <gtest/gtest.h>

#include "Classes/logic/RewardedGate.h"

namespace {

TEST(RewardedGateTest, LargeBoardsWaitOncePerInterval) {
    const int64_t now = 1800000000;
    const struct {
        int side;
        int minSize;
        int interval;
        int64_t last;
        bool due;
    } cases[] = {
        {25, 30, 3600, 0, false},  // below the minimum side
        {30, 30, 3600, 0, true},   // never rewarded
        {30, 30, 3600, now - 3599, false},
        {30, 30, 3600, now - 3600, true},
        {20, 20, 0, now, true},           // no interval: every time
        {30, 30, 3600, now + 10, false},  // a stored time ahead of the clock
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.due, RewardedGate::isDue(c.side, c.minSize, c.interval, c.last, now))
            << c.side << " " << c.last;
}

TEST(RewardedGateTest, AStoredTimeThatIsNotADecimalNumberReadsAsZero) {
    EXPECT_EQ(1800000000, RewardedGate::parseTime("1800000000"));
    for (const char* text : {"", "-5", "12x", " 12", "99999999999999999999999", "1e9"})
        EXPECT_EQ(0, RewardedGate::parseTime(text)) << text;
}

}  // namespace
