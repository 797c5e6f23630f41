/*
 * Reads the clues of a drawn board through LineClues and adds the maker's own length limits and
 * its colour for zero.
 */
#include "Classes/logic/MakerClues.h"

#include <algorithm>

LineClues::Clue MakerClues::rowRuns(const Board& board, int row) {
    return LineClues::fromSolution(board.rowData(row), board.side(), 1);
}

LineClues::Clue MakerClues::columnRuns(const Board& board, int column) {
    // Neighbours in a column lie kMaxSide apart whatever the board's side.
    return LineClues::fromSolution(board.columnData(column), board.side(), Board::kMaxSide);
}

bool MakerClues::overLimit(int side, bool isRow, const LineClues::Clue& clue) {
    int limit = 7;
    if (side == 25) limit = 8;
    if (side == 30) limit = 12;
    // A row of thirteen 1s passes on side 30, where a column of them is over.
    if (isRow && side >= 25 && std::all_of(clue.begin(), clue.end(), [](int n) { return n == 1; })) ++limit;
    return static_cast<int>(clue.size()) > limit;
}

engine::Color3B MakerClues::color(int number, int lineIndex) {
    // The maker has no done state; an empty line's 0 is grey.
    if (number == 0) return engine::Color3B(71, 71, 71);
    return LineClues::color(number, lineIndex, false);
}
