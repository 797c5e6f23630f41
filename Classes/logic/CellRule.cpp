/*
 * Works out what a painting, undo or redo step does to one cell value and which overlays change;
 * only apply writes to a board.
 */
#include "Classes/logic/CellRule.h"

CellRule::Outcome CellRule::fill(int value, CursorType type, bool toggle, bool overwriteWithoutToggle) {
    Outcome out;
    out.value = value;
    const int tool = static_cast<int>(type);
    // With the overwrite setting a tool replaces a cell of another value in one call.
    if (type != CursorType::NONE && overwriteWithoutToggle && value != 0 && value != tool) {
        // Emptying the cell leads into the paint branch below, so both overlay flags end up set: a
        // cell of 2 under tool 1 becomes 1, old overlay removed, new one added.
        out.value = 0;
        out.overlayRemoved = true;
    }
    if (out.value == 0) {
        if (type == CursorType::NONE) return out;
        out.value = tool;
        out.overlayAdded = true;
        return out;
    }
    if (toggle) {
        out.value = 0;
        out.overlayRemoved = true;
    }
    return out;
}

CellRule::Outcome CellRule::apply(Board& board, int column, int row, CursorType type, bool toggle,
                                  bool overwriteWithoutToggle) {
    Outcome out = fill(board.cell(column, row), type, toggle, overwriteWithoutToggle);
    board.setCell(column, row, out.value);
    return out;
}

CellRule::Outcome CellRule::restore(int value, int target) {
    Outcome out;
    out.value = target;
    if (value == target) return out;
    out.overlayRemoved = value != 0;
    out.overlayAdded = target != 0;
    return out;
}

// A painting stroke never toggles, so it clears no filled cell. With erase value 2, cells of 2 are
// toggled off while 0 and 1 are passed over.
std::optional<bool> CellRule::strokeToggle(int cellValue, int eraseValue) {
    if (eraseValue == 0) return false;
    if (cellValue == eraseValue) return true;
    return std::nullopt;
}
