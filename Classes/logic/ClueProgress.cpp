/*
 * Stores one check result per row and column and refreshes them from the board, so the solved test
 * only reads flags.
 */
#include "Classes/logic/ClueProgress.h"

ClueProgress::ClueProgress(std::shared_ptr<const PuzzleSolution> solution) : _solution(std::move(solution)) {
    // Without a solution there are no lines, and isSolved then returns true.
    const int n = _solution ? _solution->side() : 0;
    _rows.resize(n);
    _cols.resize(n);
    // The state of an empty board: only [0] lines are done.
    if (n > 0) update(Board(n), -1, -1, false);
}

void ClueProgress::update(const Board& board, int column, int row, bool endsWithX) {
    const int n = static_cast<int>(_rows.size());
    // A board of another side changes nothing; the earlier states stay.
    if (board.side() != n) return;
    // Row 3 runs the loop once, -1 runs it over all rows, and an index past the side checks
    // nothing.
    for (int r = (row < 0 ? 0 : row); r < (row < 0 ? n : row + 1) && r < n; ++r)
        LineCheck::check(board.rowData(r), n, _solution->rowClue(r), endsWithX, 1, _rows[r]);
    for (int c = (column < 0 ? 0 : column); c < (column < 0 ? n : column + 1) && c < n; ++c)
        LineCheck::check(board.columnData(c), n, _solution->columnClue(c), endsWithX, Board::kMaxSide,
                         _cols[c]);
}

bool ClueProgress::isSolved() const {
    if (_rows.empty()) return true;
    for (const auto& s : _rows)
        if (!s.done) return false;
    for (const auto& s : _cols)
        if (!s.done) return false;
    return true;
}
