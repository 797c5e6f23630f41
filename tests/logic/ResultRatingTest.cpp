/*
 * Rates a cleared board and words its time: messageNumber picks a message from the board side and
 * the milliseconds, messageKey turns a number into its text key, and clearTimeText writes the time
 * with the caller's unit words.
 */
#include <gtest/gtest.h>

#include "Classes/logic/ResultRating.h"

namespace {

// A limit belongs to the lower number: at side 10, 60000 gives 1 and 60001 gives 2. Side 12 reads
// the row of 10, since side 15 still gives 1 at 120000.
TEST(ResultRating, RowsOfTheTable) {
    struct Case {
        int side, ms, number;
    } cases[] = {
        {10, 60000, 1},
        {10, 60001, 2},
        {10, 120000, 2},
        {10, 180001, 4},
        {10, 240001, 5},
        {15, 120000, 1},
        {15, 480000, 4},
        {15, 480001, 5},
        {20, 180000, 1},
        {20, 540001, 4},
        {25, 240001, 2},
        {25, 960000, 4},
        {30, 300000, 1},
        {30, 1200000, 4},
        {30, 1200001, 5},
        {10, 0, 1},
        {30, 1, 1},
        // Outside the table: the nearest row, never a read past it.
        {5, 60001, 2},
        {0, 60000, 1},
        {-10, 240001, 5},
        {12, 60001, 2},
        {35, 1200001, 5},
        {1000, 1200000, 4},
        {35, 300000, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultRating::messageNumber(c.side, c.ms), c.number) << c.side << " " << c.ms;
    EXPECT_EQ(ResultRating::messageKey(3), "clear_msg3");
}

// Fractions of a second are cut, not rounded, so 59999 gives 59s, but less than one second shows
// as 1s. Zero parts are left out, and hours run on past 24.
TEST(ResultRating, ClearTimeText) {
    const ResultRating::Units u{"Time", "h", "m", "s"};
    struct Case {
        int ms;
        const char* text;
    } cases[] = {
        {800, "Time: 1s"},        {0, "Time: 1s"},
        {1000, "Time: 1s"},       {59999, "Time: 59s"},
        {60000, "Time: 1m"},      {61000, "Time: 1m 1s"},
        {3600000, "Time: 1h"},    {3661000, "Time: 1h 1m 1s"},
        {3601000, "Time: 1h 1s"}, {90061000, "Time: 25h 1m 1s"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResultRating::clearTimeText(c.ms, u), c.text) << c.ms;
}

}  // namespace
