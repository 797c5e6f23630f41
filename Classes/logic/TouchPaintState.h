#pragma once

#include <vector>

#include "Classes/logic/Board.h"
#include "Classes/logic/BoardGeometry.h"
#include "engine/base/Types.h"

// The grid's touch painting in touch mode: which cells a finger selects, what the highlight
// bars and the cursor frame show, and which painting calls a release makes. Points are in the
// board root's coordinates; bar and frame positions in the grid layer's.
class TouchPaintState {
public:
    using Cell = BoardGeometry::Cell;
    using CursorType = Board::CursorType;

    enum class Zone { GRID, ROW_CLUES, COLUMN_CLUES, ELSEWHERE };

    struct Highlight {
        bool columnBar = false;
        engine::Vec2 columnBarPosition;
        bool rowBar = false;
        engine::Vec2 rowBarPosition;
        bool frame = false;
        engine::Rect frameRect;
    };

    // One painting call (the screen's fillRect).
    struct Paint {
        int column;
        int row;
        CursorType type;
        bool toggle;
        bool operator==(const Paint& o) const {
            return column == o.column && row == o.row && type == o.type && toggle == o.toggle;
        }
    };

    explicit TouchPaintState(const BoardGeometry& geometry);

    Zone zoneOf(const Cell& cell) const;

    // True claims the touch: not while another is followed, not outside the root.
    bool began(int touchId, const engine::Vec2& point);
    void moved(int touchId, const engine::Vec2& point);
    // The calls a release makes, in order: a tap paints the cell under the finger with a
    // toggle; a drag fills the run's empty cells, or, with none empty, erases the tool's cells
    // (with the overwrite setting, repaints every cell with the tool). Touches of other ids
    // make none.
    std::vector<Paint> ended(int touchId, const engine::Vec2& point, const Board& board, CursorType tool,
                             bool overwriteWithoutToggle);
    void cancelled(int touchId, const engine::Vec2& point);
    // The screen's input was paused under a held touch: the touch ends as cancelled and
    // nothing of the stroke is applied.
    void cancel();

    bool isTracking() const { return _touchId != -1; }
    int touchId() const { return _touchId; }

    const Highlight& highlight() const { return _highlight; }
    // A step onto a new cell wants a click sound and a vibration; reading clears it.
    bool takeClick();

    Cell cursor() const { return _cursor; }
    Cell previousCursor() const { return _prevCursor; }
    Cell start() const { return _start; }
    Cell end() const { return _end; }
    // Forget the cursor (a new panel).
    void resetCursor();

private:
    void handle(const engine::Vec2& point);
    void update(Cell cell);
    void hideAll();

    BoardGeometry _geometry;
    Highlight _highlight;
    Cell _cursor, _prevCursor, _start, _end;
    int _touchId = -1;
    bool _click = false;
};
