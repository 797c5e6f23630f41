#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Classes/logic/Board.h"

// The puzzle code of a shared puzzle: modified Base64 ("-", "_", "." for "+", "/", "=") of the
// bytes [side, side, side * side cells as bits], rows from the top, least significant bit first.
class PuzzleCode {
public:
    // Characters of the code of a side (20, 44, 72, 108, 156), 0 for a side no board has.
    static int codeLength(int side);
    // Decoded bytes of the code of a side: 2 + ceil(side * side / 8).
    static int byteLength(int side);

    // Only the modified alphabet at the exact length of a board side, whose bytes give that
    // side twice, is accepted.
    static bool isValid(const std::string& code);
    // Non-empty text of the code alphabet only (letters, digits, "-", "_", "."), whatever its
    // length: safe to hand to a page script or a file name.
    static bool isInAlphabet(const std::string& text);
    // Fills `cells` (1 filled, 0 empty) and returns true for an accepted code.
    static bool decode(const std::string& code, Board& cells);
    // The code of a board (non-zero cells are filled); empty for a side no board has.
    static std::string encode(const Board& cells);

    // Raw bytes of a code, without any check of the alphabet or the length.
    static std::vector<uint8_t> toBytes(const Board& cells);
};
