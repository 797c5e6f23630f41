/*
 * Covers two independent pieces of logic behind the package strip. The first compares the listed
 * packages with the shown ones and works out the display order, putting unfinished and user puzzle
 * packages in front. The second tells a tap from a drag: began() sets the start, each moved()
 * reports a position, and isTap() gives the verdict so far. A tracker's rule is fixed when it is
 * made, by summed travel or by a window around the start, and both kinds run through one table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/PackageStrip.h"
#include "Classes/TapTracker.h"

namespace {

using Names = std::vector<std::string>;

TEST(PackageStrip, SameSet) {
    // Order does not matter, only membership. The rows of equal length with different names show
    // that comparing sizes alone is not enough.
    const struct {
        Names listed;
        Names shown;
        bool same;
    } cases[] = {
        {{}, {}, true},
        {{"a", "b"}, {"b", "a"}, true},
        {{"a", "b"}, {"a"}, false},
        {{"a"}, {"a", "b"}, false},
        {{"a", "c"}, {"a", "b"}, false},
        // A package added and another removed since the strip was built.
        {{"a", "b", "d"}, {"a", "b", "c"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.listed.size() << " listed, " << c.shown.size() << " shown");
        EXPECT_EQ(PackageStrip::showsSameSet(c.listed, c.shown), c.same);
    }
}

TEST(PackageStrip, UnfinishedAndUserPuzzlesFirstInListOrder) {
    // A package comes first while cleared is below count, or whenever it holds user puzzles, even
    // with 3 of 3 cleared. 0 of 0 is not below, so an empty ordinary package goes to the back.
    const struct {
        bool userPuzzles;
        int cleared;
        int count;
        bool first;
    } cases[] = {
        {false, 0, 10, true},   {false, 9, 10, true},
        {false, 10, 10, false}, {false, 0, 0, false},  // no puzzles counts as completed
        {true, 0, 0, true},     {true, 3, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.userPuzzles << " " << c.cleared << "/" << c.count);
        EXPECT_EQ(PackageStrip::comesFirst(c.userPuzzles, c.cleared, c.count), c.first);
    }

    EXPECT_EQ(PackageStrip::order({}), std::vector<std::size_t>{});
    // The input holds one comes-first flag per package and the result holds indexes into it. Both
    // groups keep their list order: the true flags at 1, 3 and 4, then the false ones at 0 and 2.
    EXPECT_EQ(PackageStrip::order({false, true, false, true, true}),
              (std::vector<std::size_t>{1, 3, 4, 0, 2}));
    EXPECT_EQ(PackageStrip::order({false, false}), (std::vector<std::size_t>{0, 1}));
}

// x positions of the moves after a touch began at 100; onTarget false marks a move off the target.
struct Move {
    float x;
    // The default lets a table row such as {110} give only the position.
    bool onTarget = true;
};

TEST(TapTracker, TapsAndDrags) {
    // The strip's rule: summed travel; the browser panel's: a window around the start.
    const TapTracker travel = TapTracker::byTravel(20.f);
    // The offsets are relative to the start and both ends are included: a touch begun at 100 stays
    // a tap from 95 to 110.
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
        // A copy per case: the rows share two trackers, and a drag left over from one row must not
        // reach the next.
        TapTracker t = c.rule;
        t.began(100.f);
        // By travel, the moves 110, 100, 111 add up to 10 + 10 + 11 = 31, over the limit of 20
        // although the touch ends only 11 from its start. By window, one position outside settles
        // it, so 120 followed by 100 remains a drag.
        for (const Move& m : c.moves) t.moved(m.x, m.onTarget);
        EXPECT_EQ(t.isTap(), c.tap);
    }
}

TEST(TapTracker, BeganStartsOver) {
    TapTracker t = TapTracker::byOffset(-5.f, 10.f);
    t.began(0.f);
    t.moved(50.f);
    ASSERT_FALSE(t.isTap());
    // The offset is now measured from 50, and both the drag verdict and the summed travel of the
    // earlier touch are cleared.
    t.began(50.f);
    EXPECT_TRUE(t.isTap());
    EXPECT_EQ(t.travel(), 0.f);
}

}  // namespace
