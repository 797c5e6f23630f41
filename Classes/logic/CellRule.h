#pragma once

#include <optional>

#include "Classes/logic/Board.h"

// What one painting call does to one cell. The screen turns an outcome into overlay sprites;
// the value rules stay here so they can be checked without nodes.
class CellRule {
public:
    using CursorType = Board::CursorType;

    struct Outcome {
        int value = 0;                // the cell's value afterwards
        bool overlayRemoved = false;  // the cell's old overlay goes
        bool overlayAdded = false;    // a new overlay of `value` is made; the call's result
    };

    // The cell rule of a painting call on a cell holding `value`.
    static Outcome fill(int value, CursorType type, bool toggle, bool overwriteWithoutToggle);

    // The same, applied to a board cell inside the board.
    static Outcome apply(Board& board, int column, int row, CursorType type, bool toggle,
                         bool overwriteWithoutToggle);

    // Undo and redo: the cell takes the snapshot's value directly, whatever the overwrite
    // setting says, so the board always equals the snapshot it was restored from.
    static Outcome restore(int value, int target);

    // Game-pad strokes. A press paints (erase value 0) or, when its call emptied the cell,
    // erases cells of the value it found.
    static int eraseValueAfterPress(int valueBefore, bool painted) { return painted ? 0 : valueBefore; }
    // A cursor step while a tool is held: the toggle to paint with, or nothing for a cell an
    // erasing stroke passes over.
    static std::optional<bool> strokeToggle(int cellValue, int eraseValue);
};
