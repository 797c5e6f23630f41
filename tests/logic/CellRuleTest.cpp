#include <gtest/gtest.h>

#include "Classes/logic/BoardHistory.h"
#include "Classes/logic/CellRule.h"

namespace {

using CursorType = Board::CursorType;

struct RuleTable {
    bool overwrite;
    bool toggle;
    // [cell value][tool]: the value afterwards and whether a new overlay was made.
    int value[4][4];
    bool painted[4][4];
};

// Rows: cell value 0..3; columns: tool NONE, FILL, MARK, X.
const RuleTable kTables[] = {
    {false,
     true,
     {{0, 1, 2, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
     {{false, true, true, true},
      {false, false, false, false},
      {false, false, false, false},
      {false, false, false, false}}},
    {false,
     false,
     {{0, 1, 2, 3}, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}},
     {{false, true, true, true},
      {false, false, false, false},
      {false, false, false, false},
      {false, false, false, false}}},
    {true,
     true,
     {{0, 1, 2, 3}, {0, 0, 2, 3}, {0, 1, 0, 3}, {0, 1, 2, 0}},
     {{false, true, true, true},
      {false, false, true, true},
      {false, true, false, true},
      {false, true, true, false}}},
    {true,
     false,
     {{0, 1, 2, 3}, {1, 1, 2, 3}, {2, 1, 2, 3}, {3, 1, 2, 3}},
     {{false, true, true, true},
      {false, false, true, true},
      {false, true, false, true},
      {false, true, true, false}}},
};

TEST(CellRule, EveryTransition) {
    for (const RuleTable& t : kTables) {
        for (int v = 0; v < 4; ++v) {
            for (int tool = 0; tool < 4; ++tool) {
                CellRule::Outcome o = CellRule::fill(v, static_cast<CursorType>(tool), t.toggle, t.overwrite);
                SCOPED_TRACE(testing::Message() << "overwrite=" << t.overwrite << " toggle=" << t.toggle
                                                << " value=" << v << " tool=" << tool);
                EXPECT_EQ(o.value, t.value[v][tool]);
                EXPECT_EQ(o.overlayAdded, t.painted[v][tool]);
                // The old overlay goes exactly when a painted cell changes.
                EXPECT_EQ(o.overlayRemoved, v != 0 && o.value != v);
            }
        }
    }
}

TEST(CellRule, ApplyWritesTheBoard) {
    Board b(10);
    EXPECT_TRUE(CellRule::apply(b, 3, 4, CursorType::FILL, true, false).overlayAdded);
    EXPECT_EQ(b.cell(3, 4), 1);
    // X over a filled cell: replaced with the setting on, emptied with it off.
    Board on = b, off = b;
    EXPECT_TRUE(CellRule::apply(on, 3, 4, CursorType::X, true, true).overlayAdded);
    EXPECT_EQ(on.cell(3, 4), 3);
    EXPECT_FALSE(CellRule::apply(off, 3, 4, CursorType::X, true, false).overlayAdded);
    EXPECT_EQ(off.cell(3, 4), 0);
}

TEST(CellRule, RestoreTakesTheSnapshotValueWhateverTheSetting) {
    for (int from = 0; from < 4; ++from) {
        for (int to = 0; to < 4; ++to) {
            CellRule::Outcome o = CellRule::restore(from, to);
            EXPECT_EQ(o.value, to);
            EXPECT_EQ(o.overlayAdded, from != to && to != 0);
            EXPECT_EQ(o.overlayRemoved, from != to && from != 0);
        }
    }
}

TEST(CellRule, UndoAfterAnOverwriteRestoresTheSnapshot) {
    // Filled, then crossed over with the overwrite setting on; the setting is off again at undo.
    Board b(10);
    BoardHistory h;
    h.restart(b);
    CellRule::apply(b, 0, 0, CursorType::FILL, true, true);
    h.push(b);
    CellRule::apply(b, 0, 0, CursorType::X, true, true);
    h.push(b);
    ASSERT_EQ(b.cell(0, 0), 3);
    Board::Snapshot snap = h.undo();
    for (const Board::CellChange& ch : b.differences(*snap)) {
        b.setCell(ch.column, ch.row, CellRule::restore(b.cell(ch.column, ch.row), ch.value).value);
    }
    EXPECT_TRUE(b.equals(*snap));
    EXPECT_EQ(b.cell(0, 0), 1);
    // Painting the snapshot's value with a toggle, with the setting off, would have emptied it.
    EXPECT_EQ(CellRule::fill(3, CursorType::FILL, true, false).value, 0);
}

// A held pad tool moved along row 0: press on the first cell, then one step a cell.
Board padStroke(Board b, CursorType tool, bool overwrite) {
    int before = b.cell(0, 0);
    bool painted = CellRule::apply(b, 0, 0, tool, true, overwrite).overlayAdded;
    int erase = CellRule::eraseValueAfterPress(before, painted);
    for (int c = 1; c < b.side(); ++c) {
        std::optional<bool> toggle = CellRule::strokeToggle(b.cell(c, 0), erase);
        if (toggle) CellRule::apply(b, c, 0, tool, *toggle, overwrite);
    }
    return b;
}

TEST(CellRule, PadStrokes) {
    struct Case {
        const char* before;
        CursorType tool;
        bool overwrite;
        const char* after;
    } cases[] = {
        // Painting from an empty cell fills empty cells; others stay, or are repainted with the setting.
        {"..1?x.....", CursorType::FILL, false, "111?x11111"},
        {"..1?x.....", CursorType::FILL, true, "1111111111"},
        // Erasing from a filled cell empties filled cells and passes over marks and crosses.
        {"1.1?x11...", CursorType::FILL, false, "...?x....."},
        // Crossing a filled cell with the setting off erases filled cells with the X tool.
        {"1.1?x1....", CursorType::X, false, "...?x....."},
        // With the setting on the same press replaces, so the stroke paints crosses.
        {"1.1?x1....", CursorType::X, true, "xxxxxxxxxx"},
    };
    for (const Case& c : cases) {
        Board b = Board::fromRows({c.before, "", "", "", "", "", "", "", "", ""});
        Board expected = Board::fromRows({c.after, "", "", "", "", "", "", "", "", ""});
        EXPECT_EQ(padStroke(b, c.tool, c.overwrite), expected)
            << c.before << " -> " << padStroke(b, c.tool, c.overwrite).toString();
    }
    // A painting press resets the erase value even after an erasing stroke.
    EXPECT_EQ(CellRule::eraseValueAfterPress(1, true), 0);
    EXPECT_EQ(CellRule::eraseValueAfterPress(3, false), 3);
}

}  // namespace
