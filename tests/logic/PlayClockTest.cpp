/*
 * Checks PlayClock against a microsecond counter that the tests move by hand. Play time is kept in
 * whole milliseconds and brought up to date by bank() or pause(), and nested pauses are counted so
 * that only the last resume sets the clock running again.
 */
#include <gtest/gtest.h>

#include "Classes/logic/PlayClock.h"

namespace {

class PlayClockTest : public testing::Test {
protected:
    // Not zero, so a clock that wrongly counted from 0 would show 1000 ms too much.
    int64_t nowUs = 1000000;
    PlayClock clock{[this] { return nowUs; }};
    void advanceMs(int ms) { nowUs += ms * 1000LL; }
};

TEST_F(PlayClockTest, NestedPausesBankOnceAndResumeAtTheLast) {
    clock.start();
    advanceMs(1500);
    clock.pause();  // a popup
    EXPECT_EQ(clock.playTime(), 1500);
    advanceMs(700);
    clock.pause();  // the app goes to the background under it
    advanceMs(10000);
    clock.resume();  // foreground: the popup is still up
    EXPECT_FALSE(clock.isRunning());
    advanceMs(300);
    clock.resume();  // popup closed
    EXPECT_TRUE(clock.isRunning());
    EXPECT_EQ(clock.playTime(), 1500);
    advanceMs(250);
    clock.bank();
    EXPECT_EQ(clock.playTime(), 1750);
    EXPECT_TRUE(clock.isRunning());
    advanceMs(100);
    clock.pause();
    EXPECT_EQ(clock.playTime(), 1850);
}

TEST_F(PlayClockTest, WholeMillisecondsTruncated) {
    clock.start();
    nowUs += 999;
    clock.bank();
    EXPECT_EQ(clock.playTime(), 0);
    nowUs += 1999;
    clock.bank();
    // The part below a millisecond is dropped at each bank: 999 gives 0 and 1999 gives 1, although
    // together they are 2998 microseconds.
    EXPECT_EQ(clock.playTime(), 1);
}

TEST_F(PlayClockTest, UnpairedResumeLosesNoTime) {
    clock.setPlayTime(5000);
    clock.start();
    clock.resume();
    // The count stays at 0 instead of going negative, so the pause that follows takes effect and
    // banks the 400 ms.
    EXPECT_EQ(clock.pauseCount(), 0);
    advanceMs(400);
    clock.pause();
    EXPECT_EQ(clock.playTime(), 5400);
}

TEST_F(PlayClockTest, ResetRestartsAtZero) {
    clock.setPlayTime(9000);
    clock.start();
    advanceMs(300);
    clock.reset();
    // The clock keeps running through the reset without a new start(). The 300 ms not yet banked
    // are gone and only these 200 count.
    advanceMs(200);
    clock.bank();
    EXPECT_EQ(clock.playTime(), 200);
}

}  // namespace
