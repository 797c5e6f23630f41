/*
 * Plays touches on a 10 by 10 board and checks what they select, highlight and paint. A touch runs
 * through began, moved and then ended or a cancel; ended returns the paints, and the fixture puts
 * them on the board through CellRule. Between these calls the tests read the cursor, the highlight
 * and the pending click. The geometry turns cells into the positions that the touch state
 * receives.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Classes/logic/CellRule.h"
#include "Classes/logic/TouchPaintState.h"

namespace {

using CursorType = Board::CursorType;
using Cell = BoardGeometry::Cell;
using Paint = TouchPaintState::Paint;

class TouchPaintTest : public testing::Test {
protected:
    // Must be declared before the touch state, which is built from it; members are initialised in
    // the order of their declaration.
    BoardGeometry geometry{10, 1};
    TouchPaintState touch{geometry};
    Board board{10};
    CursorType tool = CursorType::FILL;
    bool overwrite = false;

    // Centre of a cell in root coordinates (column -1 lies on the row clues, row -1 on the
    // column clues).
    engine::Vec2 at(int column, int row) const {
        // Root y grows upwards while rows count down from the top, so the row offset is subtracted
        // from the height.
        const auto& m = geometry.metrics();
        return {m.leftMargin + column * geometry.pitch() + m.cell / 2,
                geometry.rootHeight() - m.topMargin - row * geometry.pitch() - m.cell / 2};
    }

    // A whole stroke through the given cells; the release paints through the cell rule.
    std::vector<Paint> stroke(const std::vector<Cell>& cells, int id = 0) {
        // Needs at least one cell. With a single cell the loop is skipped and the stroke is a tap.
        EXPECT_TRUE(touch.began(id, at(cells.front().column, cells.front().row)));
        for (size_t i = 1; i < cells.size(); ++i) touch.moved(id, at(cells[i].column, cells[i].row));
        std::vector<Paint> paints =
            touch.ended(id, at(cells.back().column, cells.back().row), board, tool, overwrite);
        apply(paints);
        return paints;
    }

    // Uses the fixture's current overwrite setting, the same one that stroke hands to ended, so a
    // test sets it before the stroke.
    void apply(const std::vector<Paint>& paints) {
        for (const Paint& p : paints) CellRule::apply(board, p.column, p.row, p.type, p.toggle, overwrite);
    }

    // Replaces the whole row: cells past the end of the text become empty. The text is parsed as
    // the top row of a scratch board and copied from there.
    void setRow(int row, const char* cells) {
        std::vector<std::string> rows(10);
        rows[0] = cells;
        Board one = Board::fromRows(rows);
        for (int c = 0; c < 10; ++c) board.setCell(c, row, one.cell(c, 0));
    }
    // Each line of the board's text is ten cells and a line break, so row 2 starts at character
    // 22.
    std::string row(int r) const {
        std::string s = board.toString();
        return s.substr(r * 11, 10);
    }
};

// A tap gives one paint with toggle set, which is why the same tap empties the cell again.
// takeClick clears the click as it reports it. After the release the highlight is gone, but the
// cursor stays on the last cell.
TEST_F(TouchPaintTest, TapPaintsAndSecondTapEmpties) {
    EXPECT_EQ(stroke({{3, 4}}), (std::vector<Paint>{{3, 4, CursorType::FILL, true}}));
    EXPECT_EQ(board.cell(3, 4), 1);
    EXPECT_TRUE(touch.takeClick());
    EXPECT_FALSE(touch.takeClick());
    stroke({{3, 4}});
    EXPECT_EQ(board.cell(3, 4), 0);
    EXPECT_FALSE(touch.highlight().frame);
    EXPECT_FALSE(touch.highlight().columnBar);
    EXPECT_FALSE(touch.isTracking());
    EXPECT_EQ(touch.cursor(), (Cell{3, 4}));
}

// Without overwrite, a cross tapped on a filled cell only empties it; with it, the cell goes
// straight from 1 to 3.
TEST_F(TouchPaintTest, CrossOnAFilledCellByTheOverwriteSetting) {
    board.setCell(2, 2, 1);
    tool = CursorType::X;
    stroke({{2, 2}});
    EXPECT_EQ(board.cell(2, 2), 0);
    board.setCell(2, 2, 1);
    overwrite = true;
    stroke({{2, 2}});
    EXPECT_EQ(board.cell(2, 2), 3);
}

// The cells under the drag decide what it does. While at least one is empty, the empty ones are
// filled and the filled one stays; when all are filled, the same drag erases them.
TEST_F(TouchPaintTest, HorizontalDragFillsEmptyCellsOrErases) {
    setRow(0, ".1.");
    stroke({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(row(0), "###.......");
    stroke({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(row(0), "..........");
}

// With no empty cell in the run and overwrite off, the fill tool empties its own cells and leaves
// the cross alone.
TEST_F(TouchPaintTest, DragWithoutEmptyCellsKeepsOrRepaintsOtherValues) {
    setRow(1, "1x1");
    stroke({{2, 1}, {1, 1}, {0, 1}});  // right to left: the run is ordered
    EXPECT_EQ(row(1), ".x........");
    setRow(1, "1x1");
    // With the setting the tool goes over every cell: filled cells empty, the cross is filled.
    overwrite = true;
    stroke({{0, 1}, {1, 1}, {2, 1}});
    EXPECT_EQ(row(1), ".#........");
}

// The frame spans the run while the finger is down: four cells are 78 for the first plus 3 steps
// of 61. Row 5 is the lowest of the run, four rows above the bottom one, which gives the origin.
TEST_F(TouchPaintTest, VerticalDragAndItsFrame) {
    ASSERT_TRUE(touch.began(0, at(4, 2)));
    touch.moved(0, at(4, 3));
    // Jumps over row 4, as a fast finger does; the run still includes it, so four paints come
    // back.
    touch.moved(0, at(4, 5));
    const auto& h = touch.highlight();
    EXPECT_TRUE(h.frame);
    EXPECT_EQ(h.frameRect, geometry.selectionFrame({4, 2}, {4, 5}));
    EXPECT_FLOAT_EQ(h.frameRect.size.height, 78 + 3 * 61);
    EXPECT_FLOAT_EQ(h.frameRect.origin.y, (9 - 5) * 61 - 8.5f);
    EXPECT_EQ(h.columnBarPosition, engine::Vec2(4 * 61, 0));
    EXPECT_EQ(h.rowBarPosition, engine::Vec2(0, (9 - 5) * 61));
    auto paints = touch.ended(0, at(4, 5), board, tool, overwrite);
    apply(paints);
    ASSERT_EQ(paints.size(), 4u);
    for (int r = 2; r <= 5; ++r) EXPECT_EQ(board.cell(4, r), 1);
    EXPECT_EQ(board.cell(4, 6), 0);
}

// The first straight step off the start cell fixes the line. From then on only the position along
// that line counts: with the finger at column 7, row 6, the run ends at column 7 of row 2.
TEST_F(TouchPaintTest, DragKeepsItsLineAroundACorner) {
    ASSERT_TRUE(touch.began(0, at(2, 2)));
    // A diagonal step straight from the start falls back to the start cell.
    touch.moved(0, at(3, 3));
    EXPECT_EQ(touch.cursor(), (Cell{2, 2}));
    EXPECT_EQ(touch.highlight().frameRect, geometry.cursorFrame(2, 2));
    // This step makes the run horizontal; the diagonal one before it had settled nothing.
    touch.moved(0, at(3, 2));
    touch.moved(0, at(5, 2));
    // Turning the corner: the finger goes down, the run stays on row 2.
    touch.moved(0, at(5, 4));
    EXPECT_EQ(touch.cursor(), (Cell{5, 2}));
    EXPECT_EQ(touch.end(), (Cell{5, 2}));
    // The bars follow the finger.
    EXPECT_EQ(touch.highlight().rowBarPosition, geometry.rowBarPosition(4));
    touch.moved(0, at(7, 6));
    EXPECT_EQ(touch.cursor(), (Cell{7, 2}));
    apply(touch.ended(0, at(7, 6), board, tool, overwrite));
    EXPECT_EQ(row(2), "..######..");
    for (int r = 3; r < 10; ++r) EXPECT_EQ(row(r), "..........");
}

// Leaving the grid hides the bars but keeps the last run, and a release out there still paints it,
// here columns 6 to 9.
TEST_F(TouchPaintTest, DragOffTheBoardKeepsTheSelection) {
    ASSERT_TRUE(touch.began(0, at(6, 8)));
    touch.moved(0, at(7, 8));
    touch.moved(0, at(9, 8));
    // Past the right edge and then below the grid: elsewhere, bars hidden, selection kept.
    touch.moved(0, at(11, 8));
    EXPECT_FALSE(touch.highlight().columnBar);
    EXPECT_FALSE(touch.highlight().rowBar);
    EXPECT_TRUE(touch.highlight().frame);
    engine::Vec2 below(at(9, 8).x, -40);
    touch.moved(0, below);
    apply(touch.ended(0, below, board, tool, overwrite));
    EXPECT_EQ(row(8), "......####");
}

// On the row clues the finger has a row but no column, so only the row bar shows. The run stays as
// it was at column 0.
TEST_F(TouchPaintTest, DragOntoAClueKeepsTheSelectionAndPaints) {
    ASSERT_TRUE(touch.began(0, at(2, 0)));
    touch.moved(0, at(0, 0));
    touch.moved(0, at(-1, 0));  // row clues
    EXPECT_TRUE(touch.highlight().rowBar);
    EXPECT_FALSE(touch.highlight().columnBar);
    apply(touch.ended(0, at(-1, 0), board, tool, overwrite));
    EXPECT_EQ(row(0), "###.......");
}

// A touch on the clues is claimed, so it can light a bar, but its release returns no paints. Each
// touch ends before the next begins, because only one is followed at a time.
TEST_F(TouchPaintTest, CluesHighlightAndPaintNothing) {
    ASSERT_TRUE(touch.began(0, at(-1, 3)));
    EXPECT_TRUE(touch.highlight().rowBar);
    EXPECT_EQ(touch.highlight().rowBarPosition, geometry.rowBarPosition(3));
    EXPECT_FALSE(touch.highlight().columnBar);
    EXPECT_TRUE(touch.ended(0, at(-1, 3), board, tool, overwrite).empty());

    ASSERT_TRUE(touch.began(1, at(6, -1)));
    EXPECT_TRUE(touch.highlight().columnBar);
    EXPECT_FALSE(touch.highlight().rowBar);
    EXPECT_TRUE(touch.ended(1, at(6, -1), board, tool, overwrite).empty());

    // The empty corner above the row clues is claimed too.
    ASSERT_TRUE(touch.began(2, at(-1, -1)));
    EXPECT_FALSE(touch.highlight().columnBar);
    EXPECT_TRUE(touch.ended(2, at(-1, -1), board, tool, overwrite).empty());
    EXPECT_TRUE(board.isEmpty());
}

// The run begins where the finger first meets the grid. Here the first move lands on column 1, so
// column 0 is neither the start nor painted.
TEST_F(TouchPaintTest, DragFromTheRowCluesStartsAtTheFirstGridCell) {
    ASSERT_TRUE(touch.began(0, at(-1, 5)));
    touch.moved(0, at(1, 5));
    touch.moved(0, at(3, 5));
    EXPECT_EQ(touch.start(), (Cell{1, 5}));
    apply(touch.ended(0, at(3, 5), board, tool, overwrite));
    EXPECT_EQ(row(5), ".###......");
}

// A refused touch leaves nothing behind: id 0 can begin again right after two refusals. While it
// is followed, moves and releases of id 1 change nothing and do not end it.
TEST_F(TouchPaintTest, OutsideTheRootAndSecondFingerAreNotClaimed) {
    EXPECT_FALSE(touch.began(0, {-1, 10}));
    EXPECT_FALSE(touch.began(0, {10, geometry.rootHeight() + 1}));
    ASSERT_TRUE(touch.began(0, at(1, 1)));
    EXPECT_FALSE(touch.began(1, at(5, 5)));
    touch.moved(1, at(5, 5));
    EXPECT_TRUE(touch.ended(1, at(5, 5), board, tool, overwrite).empty());
    EXPECT_TRUE(touch.isTracking());
    apply(touch.ended(0, at(1, 1), board, tool, overwrite));
    EXPECT_EQ(board.cell(1, 1), 1);
    EXPECT_EQ(board.cell(5, 5), 0);
}

// Both ways of cancelling drop the run and the followed id, so a late release with that id paints
// nothing. cancelled names its touch, while cancel takes no id and ends whichever is followed.
TEST_F(TouchPaintTest, CancelledTouchPaintsNothing) {
    ASSERT_TRUE(touch.began(0, at(1, 1)));
    touch.moved(0, at(4, 1));
    touch.cancelled(0, at(4, 1));
    EXPECT_FALSE(touch.isTracking());
    EXPECT_FALSE(touch.highlight().frame);
    EXPECT_FALSE(touch.highlight().rowBar);
    // A release arriving after the cancel is not the followed touch any more.
    EXPECT_TRUE(touch.ended(0, at(4, 1), board, tool, overwrite).empty());
    EXPECT_TRUE(board.isEmpty());

    // Input paused under a held drag.
    ASSERT_TRUE(touch.began(3, at(2, 2)));
    touch.moved(3, at(2, 6));
    touch.cancel();
    EXPECT_TRUE(touch.ended(3, at(2, 6), board, tool, overwrite).empty());
    EXPECT_TRUE(board.isEmpty());
    // The next touch works as usual.
    stroke({{0, 0}}, 4);
    EXPECT_EQ(board.cell(0, 0), 1);
}

// A click becomes due when a touch begins on a cell or its cursor reaches another one. Staying on
// the cell or falling back to the start cell gives none.
TEST_F(TouchPaintTest, ClicksOnlyOnNewCells) {
    ASSERT_TRUE(touch.began(0, at(0, 0)));
    EXPECT_TRUE(touch.takeClick());
    touch.moved(0, at(0, 0));
    EXPECT_FALSE(touch.takeClick());
    touch.moved(0, at(1, 1));  // diagonal from the start: back on the start cell
    EXPECT_FALSE(touch.takeClick());
    touch.moved(0, at(1, 0));
    EXPECT_TRUE(touch.takeClick());
    touch.cancel();
}

}  // namespace
