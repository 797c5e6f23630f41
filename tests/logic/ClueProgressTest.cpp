/*
 * Feeds boards to a ClueProgress built from a solution and checks which rows and columns count as
 * done and when the whole puzzle is solved. Each update names a column and a row to recheck, with
 * -1 for every line of that direction, and the last argument says whether a run ends only with a
 * cross. Results for lines that are not rechecked stay from earlier updates, so the order of
 * updates matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Classes/logic/ClueProgress.h"
#include "Classes/logic/PuzzleSolution.h"

namespace {

class ClueProgressTest : public testing::Test {
protected:
    // Two cells on a diagonal: the swapped diagonal satisfies every clue too.
    std::shared_ptr<const PuzzleSolution> sol = PuzzleSolution::fromBoard(
        Board::fromRows({"1.........", ".1........", "..........", "..........", "..........", "..........",
                         "..........", "..........", "..........", ".........."}));
};

TEST_F(ClueProgressTest, EmptyLinesStartDone) {
    ClueProgress p(sol);
    EXPECT_FALSE(p.rowDone(0));
    EXPECT_FALSE(p.rowDone(1));
    for (int i = 2; i < 10; ++i) {
        EXPECT_TRUE(p.rowDone(i));
        EXPECT_TRUE(p.columnDone(i));
    }
    EXPECT_FALSE(p.isSolved());
    // One filled cell in an empty row opens its 0.
    Board b(10);
    // Cells are addressed column first: this is column 5, row 4, and the update below rechecks
    // just those two lines.
    b.setCell(5, 4, 1);
    p.update(b, 5, 4, false);
    EXPECT_FALSE(p.rowDone(4));
    EXPECT_EQ(p.rowState(4).numberDone, std::vector<bool>({false}));
}

// Solving is judged by the clues, not by comparing cells with the solution. Marked cells (2) count
// as filled, and the other diagonal has the same single 1 in rows and columns 0 and 1.
TEST_F(ClueProgressTest, MarksSolveAndSoDoesAnotherBoardMatchingTheClues) {
    ClueProgress p(sol);
    Board marks(10);
    marks.setCell(0, 0, 2);
    marks.setCell(1, 1, 2);
    p.update(marks, -1, -1, false);
    EXPECT_TRUE(p.isSolved());

    ClueProgress q(sol);
    Board swapped(10);
    swapped.setCell(1, 0, 1);
    swapped.setCell(0, 1, 1);
    q.update(swapped, -1, -1, true);
    EXPECT_TRUE(q.isSolved());
}

TEST_F(ClueProgressTest, UpdatesOnlyTheGivenLines) {
    ClueProgress p(sol);
    Board b(10);
    b.setCell(0, 0, 1);
    b.setCell(1, 1, 1);
    p.update(b, 0, 0, false);  // row 0 and column 0 only
    EXPECT_TRUE(p.rowDone(0));
    EXPECT_TRUE(p.columnDone(0));
    // The board already holds the second cell, but its row and column were not rechecked, so they
    // keep their starting state.
    EXPECT_FALSE(p.rowDone(1));
    EXPECT_FALSE(p.columnDone(1));
    EXPECT_FALSE(p.isSolved());
    // Column 0 is not rechecked here; it is still done from the first update.
    p.update(b, 1, -1, false);  // column 1, every row
    EXPECT_TRUE(p.isSolved());
}

TEST_F(ClueProgressTest, EndsWithXChangesPartialNumbers) {
    auto wide = PuzzleSolution::fromBoard(
        Board::fromRows({"11.111....", "..........", "..........", "..........", "..........", "..........",
                         "..........", "..........", "..........", ".........."}));
    ClueProgress p(wide);
    Board b(10);
    b.setCell(0, 0, 1);
    b.setCell(1, 0, 1);
    p.update(b, -1, -1, false);
    // The clue is 2 3. The empty cell after the two filled ones closes the run, so the 2 is done.
    EXPECT_EQ(p.rowState(0).numberDone, std::vector<bool>({true, false}));
    // Now only a cross closes a run, so the same board opens the 2 again: a done number is not
    // final.
    p.update(b, -1, -1, true);
    EXPECT_EQ(p.rowState(0).numberDone, std::vector<bool>({false, false}));
}

}  // namespace
