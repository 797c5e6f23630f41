/*
 * Checks the rules of the package strip: whether the names it shows are still the listed ones in
 * any order, which packages come first, and how a list of such yes-or-no flags becomes an order of
 * indices.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/logic/PackageStrip.h"

namespace {

using Names = std::vector<std::string>;

TEST(PackageStrip, SameSet) {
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
    // Equal sizes are not enough: in the last case both lists hold three names and differ in one.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.listed.size() << " listed, " << c.shown.size() << " shown");
        EXPECT_EQ(PackageStrip::showsSameSet(c.listed, c.shown), c.same);
    }
}

TEST(PackageStrip, UnfinishedAndUserPuzzlesFirstInListOrder) {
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
    // User puzzles come first whatever their counts, even at 3 of 3 or with none.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.userPuzzles << " " << c.cleared << "/" << c.count);
        EXPECT_EQ(PackageStrip::comesFirst(c.userPuzzles, c.cleared, c.count), c.first);
    }

    EXPECT_EQ(PackageStrip::order({}), std::vector<std::size_t>{});
    // The result holds positions in the input. Flagged ones lead, and each group keeps its own
    // order: 1, 3, 4, then 0, 2.
    EXPECT_EQ(PackageStrip::order({false, true, false, true, true}),
              (std::vector<std::size_t>{1, 3, 4, 0, 2}));
    EXPECT_EQ(PackageStrip::order({false, false}), (std::vector<std::size_t>{0, 1}));
}

}  // namespace
