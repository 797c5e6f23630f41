#pragma once

#include <cstddef>
#include <vector>

#include "Classes/logic/Board.h"

// The picture of a board in progress: a PNG of side x side pixels, 8-bit RGBA, pixel (x, y) the
// cell of column x, row y. The colour is always black; the alpha holds the value (0 empty, 255
// filled, 144 marked, 1 crossed).
class SavedBoard {
public:
    // The shared board type: 30 x 30 cells, row-major, rows from the top.
    using Cells = int[Board::kMaxSide][Board::kMaxSide];

    // The picture of the first size x size cells (0 <= size <= 30); false when it cannot be made.
    // A value outside 0 to 3 is reported and stored as empty.
    static bool encode(const Cells& board, int size, std::vector<unsigned char>& png);
    static bool encode(const Board& board, std::vector<unsigned char>& png);

    // Fills the cells the picture covers; only exact black pixels of the four alphas are cells,
    // every other pixel reads as empty. False (reported), touching no cell, when the bytes are
    // not a board picture: undecodable, not 8-bit RGBA, or wider or taller than 30.
    static bool decode(const unsigned char* data, std::size_t size, Cells& board);
    // The same for a board of its own side: cells beyond the picture keep their values.
    static bool decode(const unsigned char* data, std::size_t size, Board& board);
};
