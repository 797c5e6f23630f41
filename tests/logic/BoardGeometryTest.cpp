/*
 * Pins the layout of a square board: the metrics looked up for each side, the lengths derived from
 * them, the mapping between cells and points, and a small shift chosen by screen and device. Rows
 * count from the top while y grows upwards, so many expectations turn the row round with side - 1
 * - row. The design table assumes a line width of 1, and a separate test covers how that width
 * follows from the scale. Device facts reach the code through callbacks, which lets the last test
 * count the calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "Classes/logic/BoardGeometry.h"

namespace {

// For side 10 the pitch is 60 + 1 = 61 and the length 10 * 61 - 1 = 609, as no line follows the
// last cell. The cursor offset is (78 - 61) / 2 = 8.5, the root height 609 + 111 = 720, and there
// is one separator fewer than there are blocks of five cells.
struct SideCase {
    int side;
    BoardGeometry::Metrics metrics;
    float pitch, length, cursorOffset, rootHeight;
    size_t separators;
};

// The design table, with the derived values for one-point lines.
const SideCase kSides[] = {
    {10, {94, 111, 60, 78, 22, 11, 5, 35}, 61, 609, 8.5f, 720, 1},
    {15, {114, 111, 38, 54, 20, 9, 3, 33}, 39, 584, 7.5f, 695, 2},
    {20, {94, 111, 30, 43, 18, 7, 1, 23}, 31, 619, 6, 730, 3},
    {25, {115, 111, 23, 28, 17, 7, 1, 16}, 24, 599, 2, 710, 4},
    {30, {169, 151, 17, 22, 17, 7, 0, 16}, 18, 539, 2, 690, 5},
};

TEST(BoardGeometry, TableForEverySide) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.side);
        BoardGeometry g(c.side, 1);
        const BoardGeometry::Metrics& m = g.metrics();
        EXPECT_TRUE(g.isValid());
        EXPECT_EQ(m.leftMargin, c.metrics.leftMargin);
        EXPECT_EQ(m.topMargin, c.metrics.topMargin);
        EXPECT_EQ(m.cell, c.metrics.cell);
        EXPECT_EQ(m.cursorFrame, c.metrics.cursorFrame);
        EXPECT_EQ(m.clueFontSize, c.metrics.clueFontSize);
        EXPECT_EQ(m.clueInset, c.metrics.clueInset);
        EXPECT_EQ(m.columnClueY, c.metrics.columnClueY);
        EXPECT_EQ(m.clueStrip, c.metrics.clueStrip);
        EXPECT_FLOAT_EQ(g.pitch(), c.pitch);
        EXPECT_FLOAT_EQ(g.boardLength(), c.length);
        EXPECT_FLOAT_EQ(g.cursorOffset(), c.cursorOffset);
        EXPECT_FLOAT_EQ(g.rootHeight(), c.rootHeight);
        EXPECT_EQ(g.rootSize(), engine::Size(720, c.rootHeight));

        auto vertical = g.verticalSeparators();
        auto horizontal = g.horizontalSeparators();
        ASSERT_EQ(vertical.size(), c.separators);
        ASSERT_EQ(horizontal.size(), c.separators);
        // The separator is two points thick and starts one point before the sixth cell's pitch
        // boundary: 5 * 61 - 1 = 304 for side 10.
        EXPECT_EQ(vertical[0], engine::Rect(5 * c.pitch - 1, 0, 2, c.length));
        EXPECT_EQ(horizontal.back(), engine::Rect(0, 5 * c.separators * c.pitch - 1, c.length, 2));

        // The top-left cell's sprite is the first of the top row, which was made last.
        EXPECT_EQ(g.cellNodeIndex(0, 0), c.side * (c.side - 1));
        // Both index checks fit (side - 1 - row) * side + column: for side 10 that is 90 at the
        // top left and 9 at the bottom right.
        EXPECT_EQ(g.cellNodeIndex(c.side - 1, c.side - 1), c.side - 1);
        EXPECT_EQ(g.cellCenter(0, c.side - 1), engine::Vec2(m.cell / 2, m.cell / 2));
        EXPECT_EQ(g.cellCenter(1, 0),
                  engine::Vec2(c.pitch + m.cell / 2, (c.side - 1) * c.pitch + m.cell / 2));

        // Side 30's column bar always reaches over the navigation bar.
        float tall = c.metrics.topMargin + c.length + 103;
        // For side 10 the long bar is 111 + 609 + 103 = 823 and the short one 720; for side 30
        // both are 151 + 539 + 103 = 793.
        EXPECT_FLOAT_EQ(g.columnBarSize(true).height, tall);
        EXPECT_FLOAT_EQ(g.columnBarSize(false).height, c.side == 30 ? tall : tall - 103);
        EXPECT_EQ(g.columnBarSize(false).width, m.cell);
        EXPECT_EQ(g.rowBarSize(), engine::Size(m.leftMargin + c.length, m.cell));
        // The anchor is the share of the bar that lies left of the grid, 94 / 703 for side 10.
        EXPECT_FLOAT_EQ(g.rowBarAnchor().x, m.leftMargin / (m.leftMargin + c.length));

        // The frame is larger than a cell, so it moves back by the offset on both axes. For side
        // 10, cell (2, 3) gives x = 122 - 8.5 = 113.5 and y = 6 * 61 - 8.5 = 357.5.
        EXPECT_EQ(g.cursorFrame(2, 3),
                  engine::Rect(2 * c.pitch - c.cursorOffset, (c.side - 4) * c.pitch - c.cursorOffset,
                               m.cursorFrame, m.cursorFrame));
        EXPECT_EQ(g.rowClueContainerPosition(0), engine::Vec2(0, c.length - m.cell / 2));
        EXPECT_EQ(g.columnClueCenter(1, 40),
                  engine::Vec2(m.leftMargin + m.cell / 2 + c.pitch, c.length + 20));
    }
    // A side that is not in the table gives metrics of -1 and an invalid object; it does not fall
    // back to a neighbouring size.
    EXPECT_FALSE(BoardGeometry(12, 1).isValid());
    EXPECT_EQ(BoardGeometry::metricsFor(12).cell, -1);
    EXPECT_EQ(BoardGeometry::metricsFor(0).leftMargin, -1);
}

TEST(BoardGeometry, LineWidth) {
    EXPECT_FLOAT_EQ(BoardGeometry::lineWidthFor(10, 1.5f), 2 / 1.5f);
    EXPECT_FLOAT_EQ(BoardGeometry::lineWidthFor(15, 1.5f), 1 / 1.5f);
    EXPECT_FLOAT_EQ(BoardGeometry::lineWidthFor(30, 2), 0.5f);
    EXPECT_FLOAT_EQ(BoardGeometry::lineWidthFor(10, 1), 2);
    // A scale of 0 must not be divided by. In the loop below, scale 0.5625 gives 1 even for side
    // 10, where dividing would give 2 / 0.5625, about 3.56.
    EXPECT_FLOAT_EQ(BoardGeometry::lineWidthFor(20, 0), 1);
    for (int side : {10, 15, 20, 25, 30})
        EXPECT_FLOAT_EQ(BoardGeometry::lineWidthFor(side, 0.5625f), 1) << side;
    // 10.4 points are 15.6 pixels at this scale. Dropping the fraction leaves 15 pixels, or 10
    // points; rounding up to 16 would give 10.67.
    EXPECT_FLOAT_EQ(BoardGeometry::convertPixelPerfect(10.4f, 1.5f), 10);
    // The line width stays fractional in the derived lengths: 15 * 38.667 - 0.667 is about 579.33.
    BoardGeometry g(15, 1 / 1.5f);
    EXPECT_FLOAT_EQ(g.pitch(), 38 + 1 / 1.5f);
    EXPECT_FLOAT_EQ(g.boardLength(), g.pitch() * 15 - 1 / 1.5f);
}

TEST(BoardGeometry, RootPositionAndCellUnderPoint) {
    BoardGeometry g(10, 1);
    // The 720-wide root is centred and its position lies 103 below the window's height: (800 -
    // 720) / 2 = 40 and 1280 - 103 = 1177.
    EXPECT_EQ(g.rootPosition({720, 1280}), engine::Vec2(0, 1177));
    EXPECT_EQ(g.rootPosition({800, 1280}), engine::Vec2(40, 1177));
    const float top = g.rootHeight() - 111;  // y of the grid's top edge
    EXPECT_EQ(g.cellAt({94, top}), (BoardGeometry::Cell{0, 0}));
    // Just outside the edge the column must be -1. Cutting (93.9 - 94) / 61 towards zero would
    // give 0 and pick a cell the point does not touch, so the division has to round down.
    EXPECT_EQ(g.cellAt({93.9f, top - 1}), (BoardGeometry::Cell{-1, 0}));
    EXPECT_EQ(g.cellAt({95, top + 0.1f}), (BoardGeometry::Cell{0, -1}));
    EXPECT_EQ(g.cellAt({94 + 61 * 9 + 1, top - 61 * 9 - 1}), (BoardGeometry::Cell{9, 9}));
    // The result is not clamped: column 10 is one past the board, so a caller has to check the
    // range before using the cell.
    EXPECT_EQ(g.cellAt({94 + 61 * 10 + 1, 0.5f}), (BoardGeometry::Cell{10, 9}));
}

struct NudgeCase {
    int width, height, side;
    const char* model;  // "samsung/SM-G720..." or a plain model
    int realWidth, realHeight;
    engine::Vec2 nudge;
    bool queries;  // whether the platform may be asked
};

const engine::Vec2 kRight(0.1f, 0), kUp(0, 0.1f), kNone(0, 0);

TEST(BoardGeometry, DeviceNudges) {
    // The side matters as much as the screen: 1440x2560 gives up, right and none for sides 20, 25
    // and 30. The manufacturer is compared with its case, since a capital first letter alone
    // removes the nudge.
    const NudgeCase cases[] = {
        {480, 800, 30, "x/y", 480, 800, kRight, false},
        {480, 800, 20, "x/y", 480, 800, kNone, true},
        {768, 1024, 25, "x/y", 768, 1024, kUp, false},
        {1536, 2048, 25, "x/y", 1536, 2048, kUp, false},
        {1080, 1920, 30, "x/y", 1080, 1920, kRight, false},
        {960, 1280, 20, "x/y", 960, 1280, kRight, false},
        {720, 1280, 20, "x/y", 720, 1280, kNone, true},
        {800, 1280, 20, "x/y", 800, 1280, kRight, true},
        {1440, 2560, 20, "x/y", 1440, 2560, kUp, true},
        {1440, 2560, 25, "x/y", 1440, 2560, kRight, true},
        {1440, 2560, 30, "x/y", 1440, 2560, kNone, true},
        {720, 1280, 20, "samsung/SM-G720N0", 720, 1280, kRight, true},
        {720, 1280, 20, "samsung/SM-G72", 720, 1280, kNone, true},
        {720, 1280, 20, "Samsung/SM-G720N0", 720, 1280, kNone, true},
        {1080, 2160, 25, "x/y", 1440, 2880, kRight, true},
        {750, 1334, 30, "x/y", 750, 1334, kRight, true},
        {750, 1334, 20, "x/y", 750, 1334, kNone, true},
        {720, 1396, 20, "x/y", 720, 1396, kRight, true},
        {720, 1480, 20, "x/y", 720, 1480, kRight, true},
        {720, 1480, 15, "x/y", 720, 1480, kNone, true},
    };
    for (const NudgeCase& c : cases) {
        int asked = 0;
        std::string text = c.model;
        std::string manufacturer = text.substr(0, text.find('/'));
        std::string model = text.substr(text.find('/') + 1);
        // The callbacks hold references to this iteration's locals, so the device must not be kept
        // beyond the loop body.
        BoardGeometry::Device d;
        d.frameWidth = c.width;
        d.frameHeight = c.height;
        d.manufacturer = [&] {
            ++asked;
            return manufacturer;
        };
        d.model = [&] {
            ++asked;
            return model;
        };
        d.realWidth = [&] {
            ++asked;
            return c.realWidth;
        };
        d.realHeight = [&] {
            ++asked;
            return c.realHeight;
        };
        EXPECT_EQ(BoardGeometry::deviceNudge(c.side, d), c.nudge)
            << c.width << "x" << c.height << " side " << c.side << " " << c.model;
        // A row with queries set permits the calls but does not demand one; the other rows must be
        // decided by frame size and side alone.
        if (!c.queries) {
            EXPECT_EQ(asked, 0) << c.width << "x" << c.height;
        }
    }
}

}  // namespace
