// The hint's priority table, badges and scales.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Classes/logic/Board.h"
#include "Classes/logic/HintPicker.h"
#include "Classes/logic/PuzzleSolution.h"

namespace {

// The result can be null, which is why the callers with small drawings assert on it or pass
// drawings known to be valid.
std::shared_ptr<const PuzzleSolution> solutionOf(const std::vector<std::string>& rows) {
    return PuzzleSolution::fromBoard(Board::fromRows(rows));
}

// Pads with empty rows to the ten that the boards here need, so a case spells out just the rows
// that matter.
std::vector<std::string> rows10(std::vector<std::string> top) {
    while (top.size() < 10) top.push_back("..........");
    return top;
}

// Cell values are 0 empty, 1 filled, 2 marked and 3 crossed. Priority 0 means there is nothing to
// hint, which includes a cross on a cell the solution leaves empty. Of the five others, a lower
// number is picked first.
TEST(HintPickerTest, EachBoardAndSolutionPairHasItsPriorityAndBadge) {
    const struct {
        int board;
        int solution;
        int priority;
    } cases[] = {
        {1, 0, 1}, {3, 1, 2}, {0, 1, 3}, {2, 1, 4}, {2, 0, 5},  // the table's rows
        {1, 1, 0}, {0, 0, 0}, {3, 0, 0},                        // agreeing cells
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.priority, HintPicker::priorityOf(c.board, c.solution)) << c.board << c.solution;
    // Only priority 3, a cell still to be filled, gets the check badge; the other four point at
    // something on the board and get the notice badge.
    EXPECT_STREQ("check_small.png", HintPicker::frameName(HintPicker::badgeOf(3)));
    for (int p : {1, 2, 4, 5})
        EXPECT_STREQ("badge_notice.png", HintPicker::frameName(HintPicker::badgeOf(p))) << p;
}

TEST(HintPickerTest, TheFirstNonEmptyPriorityListIsPickedFrom) {
    // Solution: the top row filled.
    auto solution = solutionOf(rows10({"##########"}));
    ASSERT_NE(nullptr, solution);
    const struct {
        std::vector<std::string> board;
        int priority;
    } cases[] = {
        // A wrong fill beats any number of missing cells.
        {rows10({"..........", "........#."}), 1},
        {rows10({"x?........"}), 2},
        {rows10({"##?#######", ".........?"}), 4},
        {rows10({"##########", "?........."}), 5},
        {rows10({"?........."}), 3},  // missing cells come before the marked one on the solution
    };
    // The draw returns 0, so the first cell of the chosen list is taken. The priority is worked
    // out again from that cell, which proves which list it came from. In "x?........" the crossed
    // cell (2) wins over eight missing cells (3) and the marked one (4).
    for (const auto& c : cases) {
        const Board board = Board::fromRows(c.board);
        std::optional<HintPicker::Hint> hint =
            HintPicker::pick(board, *solution, nullptr, [](int) { return 0; });
        ASSERT_TRUE(hint) << c.board[0];
        EXPECT_EQ(c.priority, HintPicker::priorityOf(board.cell(hint->column, hint->row),
                                                     solution->cell(hint->column, hint->row)))
            << c.board[0];
    }
}

TEST(HintPickerTest, BadgedCellsAreNeverChosenAndTheDrawIndexesTheList) {
    auto solution = solutionOf(rows10({"#####....."}));
    const Board board(10);  // five missing cells, reading order
    // Grows by one cell a round, and the predicate holds it by reference, so each pick sees the
    // badges of the rounds before.
    std::set<std::pair<int, int>> badged;
    auto isBadged = [&badged](int c, int r) { return badged.count({c, r}) > 0; };
    for (int i = 0; i < 5; ++i) {
        // Always the last of what is left.
        std::optional<HintPicker::Hint> hint =
            HintPicker::pick(board, *solution, isBadged, [](int count) { return count - 1; });
        ASSERT_TRUE(hint);
        // Drawing the last of the remaining cells walks the columns back from 4 to 0; a badged
        // cell that stayed in the list would break this sequence.
        EXPECT_EQ(4 - i, hint->column);
        EXPECT_EQ(HintPicker::Badge::CHECK, hint->badge);
        EXPECT_FALSE(isBadged(hint->column, hint->row));
        badged.insert({hint->column, hint->row});
    }
    // With all five cells badged the list is empty. The pick and the candidate test must agree on
    // this, even though the board is still unsolved.
    EXPECT_FALSE(HintPicker::pick(board, *solution, isBadged));
    EXPECT_FALSE(HintPicker::hasCandidate(board, *solution, isBadged));
    // A solved board has nothing to hint either.
    EXPECT_FALSE(HintPicker::hasCandidate(Board::fromRows(rows10({"#####xxxxx"})), *solution, nullptr));
    // A draw outside the list cannot reach past it.
    EXPECT_TRUE(HintPicker::pick(board, *solution, nullptr, [](int count) { return count + 7; }));
}

// The steps are tested at their edges: 29 still has the scale of 25, and 30 drops to half.
TEST(HintPickerTest, BadgesShrinkOnTheLargerBoards) {
    const std::pair<int, float> cases[] = {{30, 0.5f}, {29, 0.75f}, {25, 0.75f},
                                           {20, 1.f},  {15, 1.f},   {10, 1.f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(c.second, HintPicker::badgeScale(c.first)) << c.first;
}

}  // namespace
