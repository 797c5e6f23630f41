/*
 * Applies each play step to the board, then rechecks the clue lines it touched and returns both as
 * one Changes. Single moves go through CellRule::apply; undo, redo, loading and clearing go
 * through restoreCell, which ignores the overwrite setting. Both paths mark the session as
 * changed, so the stored copy can follow. Saving a snapshot after a stroke is left to the caller.
 */
#include "Classes/logic/PlaySession.h"

#include <algorithm>

#include "Classes/logic/CellRule.h"

namespace {

void addLine(std::vector<int>& lines, int index) {
    if (std::find(lines.begin(), lines.end(), index) == lines.end()) lines.push_back(index);
}

}  // namespace

PlaySession::PlaySession(std::shared_ptr<const PuzzleSolution> solution, PlayClock::Now now)
    : _solution(std::move(solution)), _clock(std::move(now)) {
    // Without a solution the board keeps its default state and there are no clues, so rechecks
    // return nothing and isSolved() is true.
    if (!_solution) return;
    _board = Board(_solution->side());
    _clues.emplace(_solution);
}

PlaySession::Changes PlaySession::setEndsWithX(bool on) {
    if (_endsWithX == on) return {};
    // Stored before the recheck, which passes the new setting to the clues.
    _endsWithX = on;
    return recheck(-1, -1);
}

PlaySession::Changes PlaySession::fillRect(int column, int row, CursorType type, bool toggle) {
    Changes changes;
    // Read before the rule gets the board, since the old value decides both whether the session
    // changed and whether an overlay is being replaced.
    const int before = _board.cell(column, row);
    const CellRule::Outcome out = CellRule::apply(_board, column, row, type, toggle, _overwriteWithoutToggle);
    if (out.value != before) _changedSinceWrite = true;
    CellChange cell;
    cell.column = column;
    cell.row = row;
    cell.value = out.value;
    // A new overlay over a painted cell replaces the old one.
    cell.overlayRemoved = out.overlayRemoved || (out.overlayAdded && before != 0);
    cell.overlayAdded = out.overlayAdded;
    changes.cells.push_back(cell);
    changes.painted = out.overlayAdded;
    recheckChanged(changes);
    return changes;
}

PlaySession::Changes PlaySession::recheck(int column, int row) {
    Changes changes;
    if (!_clues) return changes;
    _clues->update(_board, column, row, _endsWithX);
    const int n = _board.side();
    // A negative index widens the loop to the whole side, and any other index runs it once. On a
    // board of side 10, recheck(3, -1) lists column 3 and rows 0 to 9.
    for (int r = (row < 0 ? 0 : row); r < (row < 0 ? n : row + 1) && r < n; ++r) changes.rows.push_back(r);
    for (int c = (column < 0 ? 0 : column); c < (column < 0 ? n : column + 1) && c < n; ++c)
        changes.columns.push_back(c);
    return changes;
}

void PlaySession::restoreCell(Changes& changes, int column, int row, int target) {
    const CellRule::Outcome out = CellRule::restore(_board.cell(column, row), target);
    // A cell that needs no overlay change is not recorded, so it causes no redraw, no recheck and
    // no write.
    if (!out.overlayRemoved && !out.overlayAdded) return;
    _board.setCell(column, row, out.value);
    _changedSinceWrite = true;
    CellChange cell;
    cell.column = column;
    cell.row = row;
    cell.value = out.value;
    cell.overlayRemoved = out.overlayRemoved;
    cell.overlayAdded = out.overlayAdded;
    changes.cells.push_back(cell);
}

// Runs after all cells are set, because the clues read the whole line from the board. Three
// changed cells in row 2 list that row once, though the clues are updated for each cell.
void PlaySession::recheckChanged(Changes& changes) {
    if (!_clues) return;
    for (const CellChange& cell : changes.cells) {
        _clues->update(_board, cell.column, cell.row, _endsWithX);
        addLine(changes.rows, cell.row);
        addLine(changes.columns, cell.column);
    }
}

PlaySession::Changes PlaySession::loadBoard(const Board::SnapshotBytes& snapshot) {
    Changes changes;
    // Only cells that differ from the snapshot are visited, so loading an identical one returns
    // empty Changes.
    for (const Board::CellChange& change : _board.differences(snapshot)) {
        // Bytes that are no cell value are left alone.
        if (change.value < 0 || change.value > 3) continue;
        restoreCell(changes, change.column, change.row, change.value);
    }
    recheckChanged(changes);
    return changes;
}

PlaySession::Changes PlaySession::undo() {
    // The history moves its position and hands back a snapshot, or null at its end. The board
    // changes only in loadBoard, which also marks the session as changed.
    if (Board::Snapshot s = _history.undo()) return loadBoard(*s);
    return {};
}

PlaySession::Changes PlaySession::redo() {
    if (Board::Snapshot s = _history.redo()) return loadBoard(*s);
    return {};
}

PlaySession::Changes PlaySession::clearBoard() {
    Changes changes;
    for (int r = 0; r < _board.side(); ++r)
        for (int c = 0; c < _board.side(); ++c) restoreCell(changes, c, r, 0);
    recheckChanged(changes);
    return changes;
}

PlaySession::Changes PlaySession::reset() {
    // Cleared before the history restarts, so that the empty board becomes its only snapshot. The
    // returned changes still list each emptied cell for the redraw.
    Changes changes = clearBoard();
    _history.restart(_board);
    _clock.reset();
    // The emptied board and the zeroed time must reach the stored copy when the screen is left,
    // although the history index is back at 0.
    _changedSinceWrite = true;
    return changes;
}
