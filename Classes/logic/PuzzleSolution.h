#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/logic/Board.h"
#include "Classes/logic/LineClues.h"

// The immutable data of one puzzle: its solution and the clues of every row and column. Built
// once and shared by every step of the play screen.
class PuzzleSolution {
public:
    // From an 8-bit RGBA picture, one pixel a cell; a pixel with a non-zero alpha is filled.
    // Null (refused) unless the picture is square, of a valid side and holds all its pixels.
    static std::shared_ptr<const PuzzleSolution> fromImage(const uint8_t* rgba, size_t length, int width,
                                                           int height);
    // From a puzzle code (the name of a shared puzzle); null when the code is refused.
    static std::shared_ptr<const PuzzleSolution> fromCode(const std::string& code);
    // From a 0/1 board of a valid side; null otherwise.
    static std::shared_ptr<const PuzzleSolution> fromBoard(const Board& cells);

    int side() const { return _cells.side(); }
    // 1 filled, 0 empty.
    int cell(int column, int row) const { return _cells.cell(column, row); }
    const Board& cells() const { return _cells; }

    const LineClues::Clue& rowClue(int row) const { return _rowClues[row]; }
    const LineClues::Clue& columnClue(int column) const { return _colClues[column]; }

    // Sprite-frame prefix of the board's side, "rect" and the side.
    std::string cellPrefix() const;

    // The picture of a puzzle code: filled cells opaque black, empty ones transparent white.
    std::vector<uint8_t> toRgba() const;

    // A saved board that already shows the solution: filled or marked exactly on the filled
    // cells, empty or crossed elsewhere.
    bool isShownBy(const Board& board) const;

private:
    explicit PuzzleSolution(const Board& cells);

    Board _cells;
    std::vector<LineClues::Clue> _rowClues;
    std::vector<LineClues::Clue> _colClues;
};
