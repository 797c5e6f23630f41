#include <gtest/gtest.h>

#include <vector>

#include "Classes/logic/TapTracker.h"

namespace {

// x positions of the moves after a touch began at 100; onTarget false marks a move off the target.
struct Move {
    float x;
    bool onTarget = true;
};

TEST(TapTracker, TapsAndDrags) {
    // The strip's rule: summed travel; the browser panel's: a window around the start.
    const TapTracker travel = TapTracker::byTravel(20.f);
    const TapTracker window = TapTracker::byOffset(-5.f, 10.f);
    const struct {
        const char* name;
        const TapTracker& rule;
        std::vector<Move> moves;
        bool tap;
    } cases[] = {
        {"travel: no move", travel, {}, true},
        {"travel: 20 points is still a tap", travel, {{110}, {120}}, true},
        {"travel: 21 points is a drag", travel, {{121}}, false},
        {"travel: back and forth adds up", travel, {{110}, {100}, {111}}, false},
        {"travel: to the left as well", travel, {{79}}, false},
        {"window: no move", window, {}, true},
        {"window: 5 left, 10 right stay taps", window, {{95}, {110}}, true},
        {"window: 6 to the left", window, {{94}}, false},
        {"window: 11 to the right", window, {{111}}, false},
        {"window: back inside does not undo a drag", window, {{120}, {100}}, false},
        {"window: leaving the panel", window, {{101, false}}, false},
        // Far travel inside the window is no drag.
        {"window: wobbling", window, {{95}, {110}, {95}, {110}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TapTracker t = c.rule;
        t.began(100.f);
        for (const Move& m : c.moves) t.moved(m.x, m.onTarget);
        EXPECT_EQ(t.isTap(), c.tap);
    }
}

TEST(TapTracker, BeganStartsOver) {
    TapTracker t = TapTracker::byOffset(-5.f, 10.f);
    t.began(0.f);
    t.moved(50.f);
    ASSERT_FALSE(t.isTap());
    t.began(50.f);
    EXPECT_TRUE(t.isTap());
    EXPECT_EQ(t.travel(), 0.f);
}

}  // namespace
