/*
 * Turns one finger's path over the board into a straight run of cells, and a release into a list
 * of painting calls. Began, moved, ended and cancelled all go through handle(), which sorts the
 * point into a zone; only grid cells reach update(), where the selection, the frame and the click
 * flag change. One touch is followed at a time, and _touchId is -1 when none is. A default Cell
 * stands for "no cell" in the cursor, start and end.
 */
#include "Classes/logic/TouchPaintState.h"

#include <algorithm>

#include "engine/base/Log.h"

TouchPaintState::TouchPaintState(const BoardGeometry& geometry) : _geometry(geometry) {}

TouchPaintState::Zone TouchPaintState::zoneOf(const Cell& cell) const {
    const int n = _geometry.side();
    const bool columnIn = cell.column >= 0 && cell.column < n;
    const bool rowIn = cell.row >= 0 && cell.row < n;
    if (columnIn && rowIn) return Zone::GRID;
    if (cell.column < 0 && rowIn) return Zone::ROW_CLUES;
    if (cell.row < 0 && columnIn) return Zone::COLUMN_CLUES;
    return Zone::ELSEWHERE;
}

bool TouchPaintState::began(int touchId, const engine::Vec2& point) {
    if (_touchId != -1) return false;
    if (!engine::Rect(engine::Vec2::kZero, _geometry.rootSize()).containsPoint(point)) return false;
    // The cursor must be cleared too: update() returns early on an unchanged cell, so a second tap
    // on the same cell would otherwise select nothing.
    _cursor = _start = _end = Cell{};
    handle(point);
    _touchId = touchId;
    return true;
}

void TouchPaintState::moved(int touchId, const engine::Vec2& point) {
    if (touchId != _touchId || _touchId == -1) return;
    handle(point);
}

std::vector<TouchPaintState::Paint> TouchPaintState::ended(int touchId, const engine::Vec2& point,
                                                           const Board& board, CursorType tool,
                                                           bool overwriteWithoutToggle) {
    std::vector<Paint> paints;
    if (touchId != _touchId || _touchId == -1) return paints;
    // A release over the clues or outside moves only the bars, so the run last selected on the
    // grid is still painted.
    handle(point);
    ENGINE_ASSERT(tool != CursorType::NONE, "_cursorType != CursorType::NONE");
    if (_end == _start) {
        // A touch that never reached the grid has start, end and cursor all empty and paints
        // nothing.
        if (_cursor != Cell{}) paints.push_back({_cursor.column, _cursor.row, tool, true});
    } else {
        Cell lo{std::min(_start.column, _end.column), std::min(_start.row, _end.row)};
        Cell hi{std::max(_start.column, _end.column), std::max(_start.row, _end.row)};
        _start = lo;
        _end = hi;
        bool anyEmpty = false;
        // The whole run is scanned before anything is painted, because one empty cell changes what
        // happens to all the others.
        for (int r = lo.row; r <= hi.row; ++r)
            for (int c = lo.column; c <= hi.column; ++c)
                if (board.contains(c, r) && board.cell(c, r) == 0) anyEmpty = true;
        for (int r = lo.row; r <= hi.row; ++r) {
            for (int c = lo.column; c <= hi.column; ++c) {
                if (!board.contains(c, r)) continue;
                int v = board.cell(c, r);
                if (anyEmpty) {
                    paints.push_back({c, r, tool, false});
                } else if (overwriteWithoutToggle) {
                    paints.push_back({c, r, tool, true});
                } else if (v == static_cast<int>(tool)) {
                    // With tool 1 and a full run 1, 2, 1, only the first and third cells get a
                    // toggle call.
                    paints.push_back({c, r, static_cast<CursorType>(v), true});
                }
            }
        }
    }
    hideAll();
    _touchId = -1;
    return paints;
}

void TouchPaintState::cancelled(int touchId, const engine::Vec2& point) {
    if (touchId != _touchId || _touchId == -1) return;
    handle(point);
    cancel();
}

void TouchPaintState::cancel() {
    hideAll();
    _touchId = -1;
}

bool TouchPaintState::takeClick() {
    bool c = _click;
    _click = false;
    return c;
}

void TouchPaintState::resetCursor() {
    _cursor = _prevCursor = Cell{};
}

void TouchPaintState::hideAll() {
    _highlight.columnBar = false;
    _highlight.rowBar = false;
    _highlight.frame = false;
}

void TouchPaintState::handle(const engine::Vec2& point) {
    Cell cell = _geometry.cellAt(point);
    switch (zoneOf(cell)) {
        case Zone::GRID:
            update(cell);
            break;
        case Zone::ROW_CLUES:
            _highlight.columnBar = false;
            _highlight.rowBar = true;
            _highlight.rowBarPosition = _geometry.rowBarPosition(cell.row);
            break;
        case Zone::COLUMN_CLUES:
            _highlight.columnBar = true;
            _highlight.columnBarPosition = _geometry.columnBarPosition(cell.column);
            _highlight.rowBar = false;
            break;
        case Zone::ELSEWHERE:
            _highlight.columnBar = false;
            _highlight.rowBar = false;
            break;
    }
}

void TouchPaintState::update(Cell cell) {
    if (cell == _cursor) return;
    _prevCursor = _cursor;
    _cursor = cell;
    // The bars follow the finger; the frame keeps to the drag's line.
    _highlight.columnBar = true;
    _highlight.columnBarPosition = _geometry.columnBarPosition(cell.column);
    _highlight.rowBar = true;
    _highlight.rowBarPosition = _geometry.rowBarPosition(cell.row);
    if (_start == Cell{}) _start = cell;
    _end = cell;
    bool click = true;
    // The cursor is kept in the start's row or column. With the start at column 2, row 3 and the
    // cursor at column 4, row 3, a finger on column 5, row 4 selects column 5, row 3.
    if (_end.column != _start.column && _end.row != _start.row) {
        // Keep the line the drag is on; a diagonal step from the start falls back to it.
        if (_prevCursor.column == _start.column) cell.column = _prevCursor.column;
        if (_prevCursor.row == _start.row) cell.row = _prevCursor.row;
        _end = _cursor = cell;
        // A finger moving beside the line keeps coming back to the same corrected cell, which must
        // not click again.
        click = _cursor != _prevCursor;
    }
    _highlight.frame = true;
    _highlight.frameRect = _geometry.selectionFrame(_start, _end);
    if (click) _click = true;
}
