#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

// Sizes and positions of the play screen's board for one side, in design points of the
// 720-point-wide design. Grid positions are in the grid layer's coordinates (origin at its
// lower-left corner); touch points in the board root's.
class BoardGeometry {
public:
    struct Metrics {
        float leftMargin = -1;
        float topMargin = -1;
        float cell = -1;
        float cursorFrame = -1;
        float clueFontSize = -1;
        float clueInset = -1;
        float columnClueY = -1;
        float clueStrip = -1;
    };

    struct Cell {
        int column = -1;
        int row = -1;
        bool operator==(const Cell& o) const { return column == o.column && row == o.row; }
        bool operator!=(const Cell& o) const { return !(*this == o); }
    };

    // What the device nudge may ask the platform; asked only when the frame size leaves it open.
    struct Device {
        int frameWidth = 0;  // GL view frame, pixels
        int frameHeight = 0;
        std::function<std::string()> manufacturer;
        std::function<std::string()> model;
        std::function<int()> realWidth;  // physical display, pixels
        std::function<int()> realHeight;
    };

    static constexpr float kDesignWidth = 720;
    // The navigation bar's height above the board.
    static constexpr float kNavigationBar = 103;

    // The table row of a side; -1 everywhere for a side no board has.
    static Metrics metricsFor(int side);
    // One device pixel in points (two or more for side 10); `ratio` is the frame height over the
    // visible height. One point on frames smaller than the design (ratio < 1), for every side.
    static float lineWidthFor(int side, float ratio);
    // Whole device pixels below v.
    static float convertPixelPerfect(float v, float ratio);
    // The root's 0.1-point nudge on a few screens: (0.1, 0) right, (0, 0.1) up, else zero.
    static engine::Vec2 deviceNudge(int side, const Device& device);

    BoardGeometry() = default;
    BoardGeometry(int side, float lineWidth);

    bool isValid() const { return _metrics.cell > 0; }
    int side() const { return _side; }
    const Metrics& metrics() const { return _metrics; }
    float lineWidth() const { return _lineWidth; }

    float pitch() const { return _metrics.cell + _lineWidth; }
    // Side length L of the grid.
    float boardLength() const { return pitch() * _side - _lineWidth; }
    float cursorOffset() const { return (_metrics.cursorFrame - pitch()) / 2; }
    // The root: (720, top margin + L), placed by its top-left corner under the navigation bar.
    engine::Size rootSize() const { return {kDesignWidth, rootHeight()}; }
    float rootHeight() const { return _metrics.topMargin + boardLength(); }
    engine::Vec2 rootPosition(const engine::Size& visible) const;

    // Background sprite of a cell (row from the top), its index in the sprites made rows from
    // the bottom, and its tag (column low, row high).
    engine::Vec2 cellCenter(int column, int row) const;
    int cellNodeIndex(int column, int row) const { return column + _side * (_side - 1 - row); }
    static int cellTag(int column, int row) { return column + 65536 * row; }

    // Separators every five cells, none on the outer edge.
    std::vector<engine::Rect> verticalSeparators() const;
    std::vector<engine::Rect> horizontalSeparators() const;

    // Highlight bars. The column bar reaches over the navigation bar when `tall`; side 30 always.
    engine::Size columnBarSize(bool columnCluesOverflow) const;
    engine::Size rowBarSize() const;
    engine::Vec2 rowBarAnchor() const;
    engine::Vec2 columnBarPosition(int column) const { return {column * pitch(), 0}; }
    engine::Vec2 rowBarPosition(int row) const { return {0, (_side - 1 - row) * pitch()}; }

    // Cursor frame over one cell (anchor (0, 0)), and over the cells from `start` to `end`.
    engine::Rect cursorFrame(int column, int row) const;
    engine::Rect selectionFrame(const Cell& start, const Cell& end) const;

    // Clues: row clue container position of a row, column clue background centre of a column
    // whose clue text is `height` tall.
    engine::Vec2 rowClueContainerPosition(int row) const;
    engine::Vec2 columnClueCenter(int column, float height) const;

    // The cell under a point of the root (floor on both axes, so just outside gives -1).
    Cell cellAt(const engine::Vec2& rootPoint) const;

private:
    int _side = 0;
    float _lineWidth = 1;
    Metrics _metrics;
};
