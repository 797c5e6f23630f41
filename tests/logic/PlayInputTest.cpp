/*
 * Tests the rules under play input without a screen: the play clock, the result message and time
 * text, the repeat of a held direction, the key and pad maps, and when to vibrate. Time is
 * simulated throughout. The clock reads a microsecond counter that the tests move forward, and the
 * repeats are queued on a virtual timeline that runs them in order of their due time. The
 * remaining rules are plain functions or small state holders checked from tables.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Classes/PadInput.h"
#include "Classes/PadRepeat.h"
#include "Classes/PlayClock.h"
#include "Classes/ResultRating.h"
#include "Classes/VibrationRule.h"

namespace {

using ArrowDir = PadInput::ArrowDir;
using CursorType = Board::CursorType;
using Cell = BoardGeometry::Cell;

class PlayClockTest : public testing::Test {
protected:
    // The clock is given microseconds but reports milliseconds. The lambda reads this member on
    // each call, so changing it moves the clock's time.
    int64_t nowUs = 1000000;
    PlayClock clock{[this] { return nowUs; }};
    // The LL factor makes the product 64-bit before it is added.
    void advanceMs(int ms) { nowUs += ms * 1000LL; }
};

TEST_F(PlayClockTest, NestedPausesBankOnceAndResumeAtTheLast) {
    clock.start();
    advanceMs(1500);
    clock.pause();  // a popup
    // The first pause banks the 1500 ms run so far. The second only raises the pause count, so it
    // takes two resumes to run again, and the 700, 10000 and 300 ms in between are not counted.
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
    // bank() adds the time run so far and leaves the clock running, unlike pause(): 1500 + 250 =
    // 1750.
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
    // Each bank drops its own fraction: 999 us gives 0 and 1999 us gives 1. Carrying the remainder
    // over would give 2, since 2998 us have passed.
    EXPECT_EQ(clock.playTime(), 1);
}

TEST_F(PlayClockTest, UnpairedResumeLosesNoTime) {
    clock.setPlayTime(5000);
    clock.start();
    // A resume without a pause must not push the count below zero or restart the running span; the
    // 400 ms that follow are added to 5000 in full.
    clock.resume();
    EXPECT_EQ(clock.pauseCount(), 0);
    advanceMs(400);
    clock.pause();
    EXPECT_EQ(clock.playTime(), 5400);
}

TEST_F(PlayClockTest, ResetRestartsAtZero) {
    clock.setPlayTime(9000);
    clock.start();
    advanceMs(300);
    // The 300 ms not yet banked are dropped along with the 9000, and the clock goes on running
    // from this moment.
    clock.reset();
    advanceMs(200);
    clock.bank();
    EXPECT_EQ(clock.playTime(), 200);
}

TEST(ResultRating, RowsOfTheTable) {
    // A time equal to a limit still gets the better message: at side 10, 60000 ms gives 1 and
    // 60001 gives 2. Side 12 uses the row of 10, since 60001 ms would still give 1 in the row of
    // 15. Sides below 10 use the first row and sides above 30 the last.
    struct Case {
        int side, ms, number;
    } cases[] = {
        {10, 60000, 1},   {10, 60001, 2},   {10, 120000, 2},  {10, 180001, 4},   {10, 240001, 5},
        {15, 120000, 1},  {15, 480000, 4},  {15, 480001, 5},  {20, 180000, 1},   {20, 540001, 4},
        {25, 240001, 2},  {25, 960000, 4},  {30, 300000, 1},  {30, 1200000, 4},  {30, 1200001, 5},
        {10, 0, 1},       {30, 1, 1},
        // Outside the table: the nearest row, never a read past it.
        {5, 60001, 2},    {0, 60000, 1},    {-10, 240001, 5}, {12, 60001, 2},    {35, 1200001, 5},
        {1000, 1200000, 4}, {35, 300000, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ResultRating::messageNumber(c.side, c.ms), c.number) << c.side << " " << c.ms;
    EXPECT_EQ(ResultRating::messageKey(3), "clear_msg3");
}

TEST(ResultRating, ClearTimeText) {
    const ResultRating::Units u{"Time", "h", "m", "s"};
    // Seconds are truncated, with one second as the least shown. Units that are zero are left out,
    // so 3601000 ms is "1h 1s". Hours are not turned into days: 90061 s = 25 * 3600 + 60 + 1.
    struct Case {
        int ms;
        const char* text;
    } cases[] = {
        {800, "Time: 1s"},         {0, "Time: 1s"},           {1000, "Time: 1s"},
        {59999, "Time: 59s"},      {60000, "Time: 1m"},       {61000, "Time: 1m 1s"},
        {3600000, "Time: 1h"},     {3661000, "Time: 1h 1m 1s"}, {3601000, "Time: 1h 1s"},
        {90061000, "Time: 25h 1m 1s"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResultRating::clearTimeText(c.ms, u), c.text) << c.ms;
}

// A virtual timeline for the pad's delayed calls.
class Timeline {
public:
    // The key is the absolute due time, counted from the current virtual time. A multimap keeps
    // calls due at the same moment in the order they were added.
    void schedule(float delay, std::function<void()> fn) { _pending.emplace(_now + delay, std::move(fn)); }
    void runUntil(double t) {
        // The small tolerance lets a call due exactly at t run even when summed delays end
        // slightly above it.
        while (!_pending.empty() && _pending.begin()->first <= t + 1e-9) {
            auto it = _pending.begin();
            // Time is set to the call's own due moment, not to t, so a repeat that schedules its
            // successor inside fn counts from there and the chain does not drift.
            _now = it->first;
            auto fn = std::move(it->second);
            // The entry is removed before fn runs, so the loop and pending() see only calls still
            // waiting, including those fn adds.
            _pending.erase(it);
            fn();
        }
        _now = t;
    }
    double now() const { return _now; }
    size_t pending() const { return _pending.size(); }

private:
    double _now = 0;
    std::multimap<double, std::function<void()>> _pending;
};

class PadRepeatTest : public testing::Test {
protected:
    Timeline timeline;
    std::vector<std::pair<ArrowDir, double>> steps;
    // Both callbacks use timeline and steps, which are declared first and so outlive repeat.
    PadRepeat repeat{[this](float d, std::function<void()> fn) { timeline.schedule(d, std::move(fn)); },
                     [this](ArrowDir dir) { steps.emplace_back(dir, timeline.now()); }};
};

TEST_F(PadRepeatTest, DelaysOfTheSetting) {
    EXPECT_FLOAT_EQ(PadRepeat::delayForSetting(0), 0.3f);
    EXPECT_FLOAT_EQ(PadRepeat::delayForSetting(1), 0.4f);
    EXPECT_FLOAT_EQ(PadRepeat::delayForSetting(2), 0.2f);
    // A setting outside the known three falls back to the delay of setting 0.
    EXPECT_FLOAT_EQ(PadRepeat::delayForSetting(7), 0.3f);
}

TEST_F(PadRepeatTest, HeldDirectionRepeatsAfterTheDelayThenEveryTenth) {
    for (int setting : {0, 1, 2}) {
        SCOPED_TRACE(setting);
        steps.clear();
        const float delay = PadRepeat::delayForSetting(setting);
        repeat.setDelay(delay);
        const double t0 = timeline.now();
        repeat.press(ArrowDir::RIGHT);
        timeline.runUntil(t0 + delay - 0.001);
        EXPECT_TRUE(steps.empty());
        // Repeats follow at a tenth of the delay, so this reaches twice the delay. With 0.3 s the
        // steps fall at 0.30, 0.33 and so on up to 0.60, eleven in all. The extra 0.0001 absorbs
        // float rounding.
        timeline.runUntil(t0 + delay + 10 * delay * 0.1 + 0.0001);
        ASSERT_EQ(steps.size(), 11u);
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].first, ArrowDir::RIGHT);
            EXPECT_NEAR(steps[i].second - t0, delay + i * delay * 0.1, 1e-4) << i;
        }
        repeat.release(ArrowDir::RIGHT);
        // Running on lets the call left over from the release come due: it adds no step and
        // schedules nothing, so the next setting starts with an empty timeline.
        timeline.runUntil(timeline.now() + 2);
        EXPECT_EQ(steps.size(), 11u);
        EXPECT_EQ(timeline.pending(), 0u);
    }
}

TEST_F(PadRepeatTest, ReleaseBeforeTheFirstRepeatStopsIt) {
    repeat.press(ArrowDir::UP);
    timeline.runUntil(0.1);
    repeat.release(ArrowDir::UP);
    // Pressed again at once: only the new chain runs.
    repeat.press(ArrowDir::UP);
    // The call of the first press came due at 0.3 and was ignored. The second press, made at 0.1,
    // first repeats at 0.4.
    timeline.runUntil(0.35);
    EXPECT_TRUE(steps.empty());
    timeline.runUntil(0.4 + 0.0001);
    EXPECT_EQ(steps.size(), 1u);
    repeat.releaseAll();
    timeline.runUntil(1);
    EXPECT_EQ(steps.size(), 1u);
}

TEST_F(PadRepeatTest, DirectionsRepeatApart) {
    repeat.press(ArrowDir::LEFT);
    repeat.press(ArrowDir::DOWN);
    timeline.runUntil(0.31);
    repeat.release(ArrowDir::LEFT);
    // Both directions step at 0.30. LEFT is released at 0.31, before its next step at 0.33, while
    // DOWN goes on at 0.33, 0.36 and 0.39 and reaches four.
    timeline.runUntil(0.3 + 0.03 * 3 + 0.001);
    int downs = 0, lefts = 0;
    for (auto& s : steps) (s.first == ArrowDir::DOWN ? downs : lefts)++;
    EXPECT_EQ(lefts, 1);
    EXPECT_EQ(downs, 4);
}

TEST_F(PadRepeatTest, ASolveDuringAStepStopsTheChain) {
    // The step callback needs the object it is being passed to, so it goes through a pointer that
    // is set once the object exists and before the first press.
    PadRepeat* solvingRepeat = nullptr;
    PadRepeat solving([this](float d, std::function<void()> fn) { timeline.schedule(d, std::move(fn)); },
                      [&](ArrowDir dir) {
                          steps.emplace_back(dir, timeline.now());
                          solvingRepeat->releaseAll();
                      });
    solvingRepeat = &solving;
    solving.press(ArrowDir::RIGHT);
    timeline.runUntil(2);
    // releaseAll() is called from inside the step, so the chain has to check that the direction is
    // still held before it schedules the next one.
    EXPECT_EQ(steps.size(), 1u);
}

TEST(PadInput, KeyboardMap) {
    // Several codes may lead to the same action. A code gives a direction or a tool, never both in
    // these rows, and one that gives neither is reported as not handled.
    struct Case {
        int code;
        ArrowDir dir;
        CursorType tool;
    } cases[] = {
        {23, ArrowDir::LEFT, CursorType::NONE},   {36, ArrowDir::LEFT, CursorType::NONE},
        {24, ArrowDir::RIGHT, CursorType::NONE},  {38, ArrowDir::RIGHT, CursorType::NONE},
        {25, ArrowDir::UP, CursorType::NONE},     {34, ArrowDir::UP, CursorType::NONE},
        {26, ArrowDir::DOWN, CursorType::NONE},   {40, ArrowDir::DOWN, CursorType::NONE},
        {32, ArrowDir::NONE, CursorType::FILL},   {161, ArrowDir::NONE, CursorType::FILL},
        {117, ArrowDir::NONE, CursorType::MARK},  {7, ArrowDir::NONE, CursorType::X},
        {6, ArrowDir::NONE, CursorType::NONE},    {0, ArrowDir::NONE, CursorType::NONE},
        {35, ArrowDir::NONE, CursorType::NONE},   {37, ArrowDir::NONE, CursorType::NONE},
    };
    for (const Case& c : cases) {
        PadInput::KeyAction a = PadInput::mapKey(c.code);
        EXPECT_EQ(a.direction, c.dir) << c.code;
        EXPECT_EQ(a.tool, c.tool) << c.code;
        EXPECT_EQ(a.handled(), c.dir != ArrowDir::NONE || c.tool != CursorType::NONE) << c.code;
    }
}

TEST(PadInput, KeyPairing) {
    PadInput keys;
    // A release without its press does not count.
    EXPECT_FALSE(keys.release(24));
    EXPECT_TRUE(keys.press(24));
    // The keyboard's own repeat presses are ignored.
    EXPECT_FALSE(keys.press(24));
    EXPECT_FALSE(keys.press(24));
    EXPECT_TRUE(keys.isDown(24));
    EXPECT_TRUE(keys.release(24));
    EXPECT_FALSE(keys.release(24));
    EXPECT_TRUE(keys.press(161));
    EXPECT_TRUE(keys.press(23));
    // The codes come back in ascending order, not in the order pressed: 161 went down before 23.
    // They count as up from here on, so a late release is refused and a new press is accepted.
    EXPECT_EQ(keys.releaseAll(), std::vector<int>({23, 161}));
    EXPECT_FALSE(keys.release(161));
    EXPECT_TRUE(keys.press(161));
}

TEST(PadInput, DirectionUnderAPoint) {
    // Directions are taken around the middle at (163.5, 163.5), with y growing upwards, and the
    // larger offset wins. (200, 250) is 36.5 across and 86.5 up, so UP; (335, 0) is 171.5 across
    // and 163.5 down, so RIGHT. The middle and the exact diagonals give no direction.
    struct Case {
        float x, y;
        ArrowDir dir;
    } cases[] = {
        {163.5f, 300, ArrowDir::UP},    {300, 163.5f, ArrowDir::RIGHT}, {163.5f, 10, ArrowDir::DOWN},
        {10, 163.5f, ArrowDir::LEFT},   {163.5f, 163.5f, ArrowDir::NONE}, {263.5f, 263.5f, ArrowDir::NONE},
        {63.5f, 63.5f, ArrowDir::NONE}, {200, 250, ArrowDir::UP},       {335, 0, ArrowDir::RIGHT},
    };
    for (const Case& c : cases) EXPECT_EQ(PadInput::directionAt({c.x, c.y}), c.dir) << c.x << "," << c.y;
}

TEST(PadInput, CursorStepsWrapAround) {
    // (-1, -1) means no cursor yet. Rows count downwards, so UP lowers the row and wraps from 0 to
    // the last one, size - 1.
    EXPECT_EQ(PadInput::step({-1, -1}, ArrowDir::RIGHT, 10), (Cell{0, 0}));
    EXPECT_EQ(PadInput::step({3, 0}, ArrowDir::UP, 10), (Cell{3, 9}));
    EXPECT_EQ(PadInput::step({9, 4}, ArrowDir::RIGHT, 10), (Cell{0, 4}));
    EXPECT_EQ(PadInput::step({0, 4}, ArrowDir::LEFT, 15), (Cell{14, 4}));
    EXPECT_EQ(PadInput::step({2, 29}, ArrowDir::DOWN, 30), (Cell{2, 0}));
    EXPECT_EQ(PadInput::step({2, 5}, ArrowDir::DOWN, 30), (Cell{2, 6}));
}

TEST(VibrationRule, Decisions) {
    EXPECT_EQ(VibrationRule::durationMs(0), 1);
    EXPECT_EQ(VibrationRule::durationMs(1), 3);
    EXPECT_EQ(VibrationRule::durationMs(2), 10);
    // A value outside the settings gets the same duration as setting 2.
    EXPECT_EQ(VibrationRule::durationMs(-1), 10);
    // With vibration on, either the pad or a touch in progress is enough. With it off, neither
    // matters.
    struct Case {
        bool vibration, pad, inTouch, expected;
    } cases[] = {
        {false, true, true, false}, {false, false, true, false}, {true, true, false, true},
        {true, false, false, false}, {true, false, true, true},  {true, true, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VibrationRule::shouldVibrate(c.vibration, c.pad, c.inTouch), c.expected)
            << c.vibration << c.pad << c.inTouch;
}

}  // namespace
