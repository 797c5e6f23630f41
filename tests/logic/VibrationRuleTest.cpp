/*
 * Checks the vibration rule as two lookups: an integer code to a duration in milliseconds, and
 * three flags to a yes or no.
 */
#include <gtest/gtest.h>

#include "Classes/logic/VibrationRule.h"

namespace {

TEST(VibrationRule, Decisions) {
    EXPECT_EQ(VibrationRule::durationMs(0), 1);
    EXPECT_EQ(VibrationRule::durationMs(1), 3);
    EXPECT_EQ(VibrationRule::durationMs(2), 10);
    EXPECT_EQ(VibrationRule::durationMs(-1), 10);
    struct Case {
        bool vibration, pad, inTouch, expected;
    } cases[] = {
        {false, true, true, false},  {false, false, true, false}, {true, true, false, true},
        {true, false, false, false}, {true, false, true, true},   {true, true, true, true},
    };
    // With vibration on, either pad or inTouch is enough; with it off, neither helps.
    for (const Case& c : cases)
        EXPECT_EQ(VibrationRule::shouldVibrate(c.vibration, c.pad, c.inTouch), c.expected)
            << c.vibration << c.pad << c.inTouch;
}

}  // namespace
