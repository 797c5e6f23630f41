/*
 * Computes where the parts of the board go, from a table of sizes for each side and the width of
 * the grid lines. Rows count from the top while y grows upwards, so most methods flip the row with
 * _side - 1 - row. Cell centres, separators and cursor frames are measured from the grid's bottom
 * left corner; clue centres and cellAt also take the margins into account.
 */
#include "Classes/logic/BoardGeometry.h"

#include <cmath>
#include <cstdlib>

BoardGeometry::Metrics BoardGeometry::metricsFor(int side) {
    switch (side) {
        case 10:
            return {94, 111, 60, 78, 22, 11, 5, 35};
        case 15:
            return {114, 111, 38, 54, 20, 9, 3, 33};
        case 20:
            return {94, 111, 30, 43, 18, 7, 1, 23};
        case 25:
            return {115, 111, 23, 28, 17, 7, 1, 16};
        case 30:
            return {169, 151, 17, 22, 17, 7, 0, 16};
        default:
            return {};
    }
}

// At ratio 2.5 the 10-cell board gets (2 + 1) / 2.5 = 1.2 points, three device pixels, and other
// sides get 0.4 points, one pixel. A zero, negative or NaN ratio gives 1.
float BoardGeometry::lineWidthFor(int side, float ratio) {
    if (!(ratio > 0)) return 1;
    // Below the design height one device pixel is more than a point, and the board would grow
    // past the frame's right edge.
    if (ratio < 1) return 1;
    // The 10-cell board's lines are at least two device pixels wide on dense screens.
    if (side == 10) return (std::floor(ratio) + 1) / ratio;
    return 1 / ratio;
}

// Rounds down to a whole device pixel: 10.3 at ratio 2 becomes 20 / 2 = 10.
float BoardGeometry::convertPixelPerfect(float v, float ratio) {
    if (!(ratio > 0)) return v;
    return std::floor(v * ratio) / ratio;
}

// The first match wins, so the order of the tests matters. A 1440 by 2048 frame with side 25
// returns up from the height test and never reaches the width test that would return right. A
// height that matches with another side falls through to the tests below.
engine::Vec2 BoardGeometry::deviceNudge(int side, const Device& d) {
    const engine::Vec2 right(0.1f, 0), up(0, 0.1f), none(0, 0);
    const int w = d.frameWidth, h = d.frameHeight;
    if (h == 800 || h == 1920) {
        if (side == 30) return right;
    } else if (h == 1024 || h == 2048) {
        if (side == 25) return up;
    } else if (h == 1280) {
        if (w == 960 && side == 20) return right;
    }
    // The device functions may be empty, so each is tested before its call, and the side comes
    // first so that they are called only when needed. The model is matched by its first seven
    // characters.
    if (side == 20 && d.manufacturer && d.manufacturer() == "samsung" && d.model &&
        d.model().compare(0, 7, "SM-G720") == 0)
        return right;
    if (side == 25 && d.realWidth && d.realHeight && d.realWidth() == 1440 && d.realHeight() == 2880)
        return right;
    if (h == 1334 && w == 750) return side == 30 ? right : none;
    if (w == 1440) return side == 25 ? right : side == 20 ? up : none;
    if (w == 800 && h == 1280 && side == 20) return right;
    if (w == 720 && (h == 1396 || h == 1480) && side == 20) return right;
    return none;
}

BoardGeometry::BoardGeometry(int side, float lineWidth)
    : _side(side), _lineWidth(lineWidth), _metrics(metricsFor(side)) {}

engine::Vec2 BoardGeometry::rootPosition(const engine::Size& visible) const {
    return {(visible.width - kDesignWidth) / 2, visible.height - kNavigationBar};
}

// On a 10-cell board row 0 lies nine pitches up and row 9 lies at the bottom.
engine::Vec2 BoardGeometry::cellCenter(int column, int row) const {
    return {column * pitch() + _metrics.cell / 2, (_side - 1 - row) * pitch() + _metrics.cell / 2};
}

// Side 15 gives lines at 5 and 10 and none at the board's edges. Each reaches one line width to
// either side of its multiple of the pitch.
std::vector<engine::Rect> BoardGeometry::verticalSeparators() const {
    std::vector<engine::Rect> out;
    for (int i = 5; i < _side; i += 5)
        out.emplace_back(i * pitch() - _lineWidth, 0, 2 * _lineWidth, boardLength());
    return out;
}

std::vector<engine::Rect> BoardGeometry::horizontalSeparators() const {
    std::vector<engine::Rect> out;
    for (int i = 5; i < _side; i += 5)
        out.emplace_back(0, i * pitch() - _lineWidth, boardLength(), 2 * _lineWidth);
    return out;
}

engine::Size BoardGeometry::columnBarSize(bool columnCluesOverflow) const {
    float height = _metrics.topMargin + boardLength();
    if (_side == 30 || columnCluesOverflow) height += kNavigationBar;
    return {_metrics.cell, height};
}

engine::Size BoardGeometry::rowBarSize() const {
    return {_metrics.leftMargin + boardLength(), _metrics.cell};
}

// The anchor is a fraction of the bar's width and falls where the left margin ends and the cells
// begin.
engine::Vec2 BoardGeometry::rowBarAnchor() const {
    return {_metrics.leftMargin / (_metrics.leftMargin + boardLength()), 0};
}

engine::Rect BoardGeometry::cursorFrame(int column, int row) const {
    return {column * pitch() - cursorOffset(), (_side - 1 - row) * pitch() - cursorOffset(),
            _metrics.cursorFrame, _metrics.cursorFrame};
}

// The drag may run in any direction, so max and min pick the left column and the lower row. From
// column 2, row 3 to column 5, row 1, dc is 3 and dr is -2: the frame starts at column 2 and row 3
// and grows by three pitches across and two up.
engine::Rect BoardGeometry::selectionFrame(const Cell& start, const Cell& end) const {
    const int dc = end.column - start.column, dr = end.row - start.row;
    return {(end.column - std::max(dc, 0)) * pitch() - cursorOffset(),
            (_side - 1 - end.row + std::min(dr, 0)) * pitch() - cursorOffset(),
            _metrics.cursorFrame + std::abs(dc) * pitch(), _metrics.cursorFrame + std::abs(dr) * pitch()};
}

engine::Vec2 BoardGeometry::rowClueContainerPosition(int row) const {
    return {0, boardLength() - _metrics.cell / 2 - row * pitch()};
}

// Half the height above the board's top edge, so a clue of that height rests on the edge.
engine::Vec2 BoardGeometry::columnClueCenter(int column, float height) const {
    return {_metrics.leftMargin + _metrics.cell / 2 + column * pitch(), boardLength() + height / 2};
}

// floor keeps a point just outside the board from counting as the first cell: -0.5 becomes -1,
// where a plain cast would give 0. The result is not limited to the board, so callers must check
// it before using it as an index.
BoardGeometry::Cell BoardGeometry::cellAt(const engine::Vec2& p) const {
    return {static_cast<int>(std::floor((p.x - _metrics.leftMargin) / pitch())),
            static_cast<int>(std::floor((rootHeight() - p.y - _metrics.topMargin) / pitch()))};
}
