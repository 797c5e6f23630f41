/*
 * Plays a PlaySession on a 10 x 10 puzzle through strokes, undo, redo, loading and reset, and
 * checks the Changes these calls return: the cells with their new values and the rows and columns
 * to recolour. fillRect alters the board at once, but an undo step exists only after the board is
 * saved in the history, so several fills can form one step. Whether the board still has to be
 * written is tracked apart from the history and cleared by markWritten.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/logic/PlaySession.h"

namespace {

using CursorType = Board::CursorType;
using Changes = PlaySession::Changes;

// Row 0 "11.1......", column 0 down to row 2; every other line empty.
const std::vector<std::string> kSolution = {"11.1......", "1.........", "1.........", "..........",
                                            "..........", "..........", "..........", "..........",
                                            "..........", ".........."};

struct PlaySessionTest : testing::Test {
    // The session's clock reads this in microseconds through the lambda below, so a test moves
    // time by assigning to it.
    int64_t now = 0;
    PlaySession session{PuzzleSolution::fromBoard(Board::fromRows(kSolution)), [this] { return now; }};

    // Makes the empty board snapshot 0, the state that undoing everything returns to.
    void SetUp() override { session.restartHistory(); }

    // A completed move, as the screen records one.
    Changes paint(int column, int row, CursorType type) {
        // One cell and one snapshot, so each paint is its own undo step. Tests that need a stroke
        // of several cells call fillRect themselves and save once.
        Changes c = session.fillRect(column, row, type, true);
        session.saveBoardInHistory();
        return c;
    }
};

// Writes each change as (column,row)=value, with "-" when an overlay was removed and "+" when one
// was added. An X replacing a fill at column 4, row 5 reads "(4,5)=3-+".
std::string cellsOf(const Changes& c) {
    std::string out;
    for (const PlaySession::CellChange& cell : c.cells)
        out += "(" + std::to_string(cell.column) + "," + std::to_string(cell.row) +
               ")=" + std::to_string(cell.value) + (cell.overlayRemoved ? "-" : "") +
               (cell.overlayAdded ? "+" : "");
    return out;
}

// Lets a test compare sets of lines without depending on the order in which they were collected.
std::vector<int> sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(PlaySessionTest, FillRectReportsItsCellAndLines) {
    struct Case {
        const char* name;
        int before;  // the cell's value first (0 empty)
        CursorType tool;
        bool toggle;
        bool overwrite;
        const char* cells;
        bool painted;
        bool changed;
    };
    // With toggle and no overwrite, a different tool also clears the cell: FILL on a 2 gives 0.
    // With overwrite, a different tool replaces the value at once, 1 to 3, and only the same tool
    // clears it.
    const Case cases[] = {
        {"paint an empty cell", 0, CursorType::FILL, true, false, "(4,5)=1+", true, true},
        {"no tool on an empty cell", 0, CursorType::NONE, true, false, "(4,5)=0", false, false},
        {"toggle a painted cell off", 2, CursorType::FILL, true, false, "(4,5)=0-", false, true},
        {"a stroke passes a painted cell", 2, CursorType::FILL, false, false, "(4,5)=2", false, false},
        {"overwrite replaces in one call", 1, CursorType::X, true, true, "(4,5)=3-+", true, true},
        {"overwrite keeps the same value's toggle", 3, CursorType::X, true, true, "(4,5)=0-", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaySession s(PuzzleSolution::fromBoard(Board::fromRows(kSolution)), [] { return int64_t(0); });
        if (c.before != 0) s.fillRect(4, 5, static_cast<CursorType>(c.before), true);
        // Clears the flag that painting the starting value set, so changedSinceWrite() below tells
        // only about the tested call.
        s.markWritten();
        s.setOverwriteWithoutToggle(c.overwrite);
        const Changes ch = s.fillRect(4, 5, c.tool, c.toggle);
        EXPECT_EQ(cellsOf(ch), c.cells);
        EXPECT_EQ(ch.painted, c.painted);
        EXPECT_EQ(s.changedSinceWrite(), c.changed);
        // The cell's own row and column are recoloured, whatever happened to the cell.
        EXPECT_EQ(ch.rows, std::vector<int>{5});
        EXPECT_EQ(ch.columns, std::vector<int>{4});
    }
}

TEST_F(PlaySessionTest, CluesFollowTheSteps) {
    paint(0, 0, CursorType::FILL);
    paint(1, 0, CursorType::FILL);
    // The clue of row 0 is 2, 1, so the pair alone does not complete it.
    EXPECT_FALSE(session.clues()->rowDone(0));
    paint(3, 0, CursorType::FILL);
    EXPECT_TRUE(session.clues()->rowDone(0));
    paint(0, 1, CursorType::MARK);  // marks count as filled
    paint(0, 2, CursorType::FILL);
    EXPECT_TRUE(session.isSolved());

    const Changes undone = session.undo();
    EXPECT_EQ(cellsOf(undone), "(0,2)=0-");
    // Only the lines through the cell that differs are reported, so row 0 keeps its state.
    EXPECT_EQ(undone.rows, std::vector<int>{2});
    EXPECT_EQ(undone.columns, std::vector<int>{0});
    EXPECT_FALSE(session.isSolved());
    EXPECT_FALSE(session.clues()->columnDone(0));
    EXPECT_TRUE(session.clues()->rowDone(0));
}

TEST_F(PlaySessionTest, UndoAndRedoReturnTheDifferences) {
    session.setOverwriteWithoutToggle(true);
    paint(2, 3, CursorType::FILL);
    // One stroke of three cells, one of them replacing the filled cell.
    session.fillRect(2, 3, CursorType::X, true);
    session.fillRect(3, 3, CursorType::X, true);
    session.fillRect(4, 4, CursorType::MARK, true);
    session.saveBoardInHistory();
    session.markWritten();

    // Three cells go back in one step because the stroke was saved once. Cell (2,3) goes straight
    // from 3 to 1 without passing through empty.
    const Changes undone = session.undo();
    // Rows from the top, each left to right; each cell takes the snapshot's value directly.
    EXPECT_EQ(cellsOf(undone), "(2,3)=1-+(3,3)=0-(4,4)=0-");
    EXPECT_EQ(sorted(undone.rows), (std::vector<int>{3, 4}));
    EXPECT_EQ(sorted(undone.columns), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(session.board().cell(2, 3), 1);
    EXPECT_TRUE(session.changedSinceWrite());

    const Changes redone = session.redo();
    EXPECT_EQ(cellsOf(redone), "(2,3)=3-+(3,3)=3+(4,4)=2+");
    // In these rows "x" stands for 3 and "?" for 2, and cells left out are empty.
    EXPECT_EQ(session.board(), Board::fromRows({"", "", "", "..xx", "....?", "", "", "", "", ""}));

    // At the newest snapshot and, after two undos, at the start: nothing to do.
    session.markWritten();
    // The history holds the empty board, the single fill and the stroke. Redo at index 2 finds
    // nothing, and two undos lead to index 0.
    EXPECT_TRUE(session.redo().cells.empty());
    session.undo();
    session.undo();
    EXPECT_EQ(session.history().index(), 0);
    // The two undos changed the board and set the flag again, so it is cleared before the undo
    // that must do nothing.
    session.markWritten();
    const Changes none = session.undo();
    EXPECT_TRUE(none.cells.empty());
    EXPECT_TRUE(none.rows.empty());
    EXPECT_FALSE(session.changedSinceWrite());
}

TEST_F(PlaySessionTest, LoadBoardSkipsBytesThatAreNoCellValue) {
    Board::SnapshotBytes bytes{};
    // Snapshot bytes lie 30 to a row whatever the board's side, so index 1 is column 1 of row 0.
    // The 7 and the -1 are skipped and their cells stay empty.
    bytes[0 * 30 + 1] = 2;
    bytes[1 * 30 + 0] = 7;
    bytes[2 * 30 + 2] = -1;
    const Changes ch = session.loadBoard(bytes);
    EXPECT_EQ(cellsOf(ch), "(1,0)=2+");
    EXPECT_EQ(session.board().cell(0, 1), 0);
    EXPECT_EQ(session.board().cell(2, 2), 0);
}

TEST_F(PlaySessionTest, CompletedStrokesAreRecordedOnlyWhenTheyChangedTheBoard) {
    paint(1, 1, CursorType::FILL);
    paint(2, 2, CursorType::FILL);
    session.undo();
    // No tool on an empty cell changes nothing. Saving all the same would discard the undone fill
    // at (2,2), which can still be redone.
    session.fillRect(5, 5, CursorType::NONE, true);
    EXPECT_FALSE(session.saveBoardInHistoryIfChanged());
    EXPECT_TRUE(session.history().canRedo());
    session.fillRect(5, 5, CursorType::X, true);
    EXPECT_TRUE(session.saveBoardInHistoryIfChanged());
    EXPECT_FALSE(session.history().canRedo());
    // The undo went back to index 1, and the new snapshot took the place of the undone one at
    // index 2.
    EXPECT_EQ(session.history().index(), 2);
}

TEST_F(PlaySessionTest, ResetEmptiesTheBoardAndRestartsHistoryAndClock) {
    session.clock().start();
    paint(0, 0, CursorType::FILL);
    paint(9, 9, CursorType::X);
    now = 5'000'000;
    session.clock().bank();
    ASSERT_EQ(session.clock().playTime(), 5000);
    session.markWritten();

    const Changes ch = session.reset();
    EXPECT_EQ(cellsOf(ch), "(0,0)=0-(9,9)=0-");
    EXPECT_TRUE(session.board().isEmpty());
    EXPECT_EQ(session.history().size(), 1u);
    EXPECT_EQ(session.history().index(), 0);
    EXPECT_EQ(session.clock().playTime(), 0);
    // The emptied board must still be written, although the history is back at its start.
    EXPECT_TRUE(session.changedSinceWrite());
    // The clock was running before the reset and goes on from zero, so 5 s to 7 s makes 2000 ms.
    now = 7'000'000;
    session.clock().bank();
    EXPECT_EQ(session.clock().playTime(), 2000);
}

TEST_F(PlaySessionTest, EndsWithXRechecksEveryLineOnlyWhenItChanges) {
    // The setting is off at first, so switching it off again reports no lines.
    EXPECT_TRUE(session.setEndsWithX(false).rows.empty());
    const Changes all = session.setEndsWithX(true);
    EXPECT_EQ(all.rows.size(), 10u);
    EXPECT_EQ(all.columns.size(), 10u);
    // The rule affects how lines are judged, not the cells, so all ten rows and columns are
    // reported but no cell.
    EXPECT_TRUE(all.cells.empty());
    EXPECT_TRUE(session.setEndsWithX(true).columns.empty());
}

TEST(PlaySession, WithoutAPuzzleItIsAnEmptySolvedState) {
    PlaySession s;
    EXPECT_EQ(s.size(), 0);
    // There are no clues without a puzzle, so a caller has to test the pointer before using it.
    EXPECT_EQ(s.clues(), nullptr);
    EXPECT_TRUE(s.isSolved());
    EXPECT_TRUE(s.recheck(-1, -1).rows.empty());
}

}  // namespace
