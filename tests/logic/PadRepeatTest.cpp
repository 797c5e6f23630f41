/*
 * Runs PadRepeat on virtual time. The fixture gives it a scheduler that queues calls in a Timeline
 * and a step callback that records the direction with the time it fired. runUntil then runs the
 * due calls in time order, including those that a running call queues. The scheduler cannot
 * cancel, so after a release the call already queued still comes up and has to end without a step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "Classes/logic/PadRepeat.h"

namespace {

using ArrowDir = PadInput::ArrowDir;

// A virtual timeline for the pad's delayed calls.
class Timeline {
public:
    // The delay counts from _now, which during a call is that call's own due time, so chained
    // delays add up exactly as scheduled.
    void schedule(float delay, std::function<void()> fn) { _pending.emplace(_now + delay, std::move(fn)); }
    void runUntil(double t) {
        // The first entry is looked up again on each pass because a call may queue another that is
        // due before t. The 1e-9 absorbs rounding in summed delays.
        while (!_pending.empty() && _pending.begin()->first <= t + 1e-9) {
            auto it = _pending.begin();
            _now = it->first;
            // The function is moved out and its entry erased before it runs, so pending() no
            // longer counts it and it can schedule freely.
            auto fn = std::move(it->second);
            _pending.erase(it);
            fn();
        }
        // Time moves to t even when nothing was due, so the next schedule() counts from there.
        _now = t;
    }
    double now() const { return _now; }
    size_t pending() const { return _pending.size(); }

private:
    double _now = 0;
    // A multimap keeps calls with the same due time side by side, as when two directions are
    // pressed at one moment.
    std::multimap<double, std::function<void()>> _pending;
};

class PadRepeatTest : public testing::Test {
protected:
    // Declared before repeat, whose callbacks use the timeline and the steps, so both are built
    // before it and destroyed after it.
    Timeline timeline;
    std::vector<std::pair<ArrowDir, double>> steps;
    PadRepeat repeat{[this](float d, std::function<void()> fn) { timeline.schedule(d, std::move(fn)); },
                     [this](ArrowDir dir) { steps.emplace_back(dir, timeline.now()); }};
};

TEST_F(PadRepeatTest, DelaysOfTheSetting) {
    EXPECT_FLOAT_EQ(PadRepeat::delayForSetting(0), 0.3f);
    EXPECT_FLOAT_EQ(PadRepeat::delayForSetting(1), 0.4f);
    EXPECT_FLOAT_EQ(PadRepeat::delayForSetting(2), 0.2f);
    // Setting 7 gets the same delay as setting 0.
    EXPECT_FLOAT_EQ(PadRepeat::delayForSetting(7), 0.3f);
}

TEST_F(PadRepeatTest, HeldDirectionRepeatsAfterTheDelayThenEveryTenth) {
    for (int setting : {0, 1, 2}) {
        SCOPED_TRACE(setting);
        steps.clear();
        const float delay = PadRepeat::delayForSetting(setting);
        repeat.setDelay(delay);
        // The timeline is not reset between settings, so times are measured from the start of each
        // round.
        const double t0 = timeline.now();
        repeat.press(ArrowDir::RIGHT);
        timeline.runUntil(t0 + delay - 0.001);
        EXPECT_TRUE(steps.empty());
        // With a delay of 0.3 the steps fall at 0.3, 0.33 and so on up to 0.6, which is one first
        // step and ten repeats. The small margin covers float rounding.
        timeline.runUntil(t0 + delay + 10 * delay * 0.1 + 0.0001);
        ASSERT_EQ(steps.size(), 11u);
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].first, ArrowDir::RIGHT);
            EXPECT_NEAR(steps[i].second - t0, delay + i * delay * 0.1, 1e-4) << i;
        }
        repeat.release(ArrowDir::RIGHT);
        // The call queued before the release runs out here. It must neither step nor queue
        // another, or pending() would not reach 0.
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
    // The first chain was due at 0.3 and the second, pressed at 0.1, is due at 0.4. At 0.35 the
    // old call has already come up while UP is held again, and it still must not step.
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
    // DOWN steps at 0.3, 0.33, 0.36 and 0.39, while LEFT is released at 0.31 after its single
    // step.
    timeline.runUntil(0.3 + 0.03 * 3 + 0.001);
    int downs = 0, lefts = 0;
    for (auto& s : steps) (s.first == ArrowDir::DOWN ? downs : lefts)++;
    EXPECT_EQ(lefts, 1);
    EXPECT_EQ(downs, 4);
}

TEST_F(PadRepeatTest, ASolveDuringAStepStopsTheChain) {
    // The step callback reaches its own PadRepeat through this pointer, which must be set before
    // the first call runs.
    PadRepeat* solvingRepeat = nullptr;
    PadRepeat solving([this](float d, std::function<void()> fn) { timeline.schedule(d, std::move(fn)); },
                      [&](ArrowDir dir) {
                          steps.emplace_back(dir, timeline.now());
                          // The release happens inside the step itself, so the chain has to notice
                          // it afterwards and not go on repeating.
                          solvingRepeat->releaseAll();
                      });
    solvingRepeat = &solving;
    solving.press(ArrowDir::RIGHT);
    timeline.runUntil(2);
    EXPECT_EQ(steps.size(), 1u);
}

}  // namespace
