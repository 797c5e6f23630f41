/*
 * Checks that a 10-cell board's snapshot still uses 30 values per row, and that differences are
 * listed in row order with the snapshot's values.
 */
#include <gtest/gtest.h>

#include "Classes/logic/Board.h"

namespace {

TEST(Board, SnapshotHasRowStrideThirty) {
    Board b(10);
    b.setCell(2, 1, 3);
    b.setCell(9, 9, 2);
    Board::Snapshot s = b.snapshot();
    EXPECT_EQ((*s)[1 * 30 + 2], 3);
    EXPECT_EQ((*s)[9 * 30 + 9], 2);
    EXPECT_EQ((*s)[2 * 10 + 1], 0);
    EXPECT_TRUE(b.equals(*s));
    Board empty(10);
    auto diff = empty.differences(*s);
    ASSERT_EQ(diff.size(), 2u);
    EXPECT_EQ(diff[0].column, 2);
    EXPECT_EQ(diff[0].row, 1);
    EXPECT_EQ(diff[0].value, 3);
    EXPECT_EQ(diff[1].column, 9);
}

}  // namespace
