#pragma once

#include "Classes/logic/Board.h"
#include "Classes/logic/LineClues.h"
#include "engine/base/Types.h"

// The puzzle maker's clues: the runs of a drawn line (every non-empty cell counts), how many
// numbers a line of each board size may have, and the colour of each number.
class MakerClues {
public:
    // Runs of non-empty cells, [0] for an empty line.
    static LineClues::Clue rowRuns(const Board& board, int row);
    static LineClues::Clue columnRuns(const Board& board, int column);

    // More numbers than a line of this board may show. Rows of the two largest boards may have
    // one number more when every number is 1.
    static bool overLimit(int side, bool isRow, const LineClues::Clue& clue);

    // The colour of one number; lineIndex is the row or column index from 0.
    static engine::Color3B color(int number, int lineIndex);
    // Every letter of a line over its limit.
    static engine::Color3B overLimitColor() { return engine::Color3B(255, 0, 0); }
};
