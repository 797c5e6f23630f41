#pragma once

#include <memory>
#include <vector>

#include "Classes/logic/Board.h"
#include "Classes/logic/LineCheck.h"
#include "Classes/logic/PuzzleSolution.h"

// The done state of every row and column clue of a board while the player paints, and the
// solved test built on it.
class ClueProgress {
public:
    explicit ClueProgress(std::shared_ptr<const PuzzleSolution> solution);

    // Rechecks the given row and the given column; -1 stands for every row or every column.
    // Rows are handled first, then columns.
    void update(const Board& board, int column, int row, bool endsWithX);

    const LineCheck::Result& rowState(int row) const { return _rows[row]; }
    const LineCheck::Result& columnState(int column) const { return _cols[column]; }
    bool rowDone(int row) const { return _rows[row].done; }
    bool columnDone(int column) const { return _cols[column].done; }

    // Every line's painted runs equal its clue; the solution itself is not compared, so marked
    // cells count as filled and any board matching every clue is solved.
    bool isSolved() const;

    const PuzzleSolution& solution() const { return *_solution; }

private:
    std::shared_ptr<const PuzzleSolution> _solution;
    std::vector<LineCheck::Result> _rows;
    std::vector<LineCheck::Result> _cols;
};
