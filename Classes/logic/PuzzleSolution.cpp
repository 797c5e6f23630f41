/*
 * Builds the fixed solution of a puzzle from a picture, a code or a board, and compares saved
 * boards with it. The picture and code routes first make a board and then go through fromBoard, so
 * the side check and the building of clues sit in one place. A refused source gives a null
 * pointer, which callers must test.
 */
#include "Classes/logic/PuzzleSolution.h"

#include "Classes/logic/PuzzleCode.h"
#include "engine/base/Log.h"

PuzzleSolution::PuzzleSolution(const Board& cells) : _cells(cells) {
    const int n = _cells.side();
    _rowClues.reserve(n);
    _colClues.reserve(n);
    // Neighbouring cells of a row lie 1 apart; those of a column lie a full kMaxSide apart,
    // whatever the side of the board.
    for (int r = 0; r < n; ++r) _rowClues.push_back(LineClues::fromSolution(_cells.rowData(r), n, 1));
    for (int c = 0; c < n; ++c)
        _colClues.push_back(LineClues::fromSolution(_cells.columnData(c), n, Board::kMaxSide));
}

std::shared_ptr<const PuzzleSolution> PuzzleSolution::fromBoard(const Board& cells) {
    if (!Board::isValidSide(cells.side())) return nullptr;
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<const PuzzleSolution>(new PuzzleSolution(cells));
}

std::shared_ptr<const PuzzleSolution> PuzzleSolution::fromImage(const uint8_t* rgba, size_t length, int width,
                                                                int height) {
    // A wrong picture is refused rather than read past its data or the board.
    bool ok = true;
    // The three checks do not stop at the first failure, so each broken rule is reported by its
    // own assertion.
    if (width != height) {
        ENGINE_ASSERT(false, "w == h");
        ok = false;
    }
    if (!Board::isValidSide(width)) {
        ENGINE_ASSERT(false, "w == 10, 15, 20, 25, 30");
        ok = false;
    }
    // The null and sign tests come first, so the product is formed from positive sizes. A 10 x 10
    // picture needs exactly 400 bytes.
    if (rgba == nullptr || width <= 0 || height <= 0 ||
        length != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        ENGINE_ASSERT(false, "w * h * 4 == img data len");
        ok = false;
    }
    if (!ok) return nullptr;
    Board cells(width);
    // Byte 3 of a pixel is its alpha. Colour plays no part, and even an alpha of 1 counts as
    // filled.
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            cells.setCell(c, r, rgba[(static_cast<size_t>(r) * width + c) * 4 + 3] != 0 ? 1 : 0);
    return fromBoard(cells);
}

std::shared_ptr<const PuzzleSolution> PuzzleSolution::fromCode(const std::string& code) {
    Board cells;
    if (!PuzzleCode::decode(code, cells)) return nullptr;
    return fromBoard(cells);
}

std::string PuzzleSolution::cellPrefix() const {
    return "rect" + std::to_string(side());
}

std::vector<uint8_t> PuzzleSolution::toRgba() const {
    const int n = side();
    std::vector<uint8_t> out(static_cast<size_t>(n) * n * 4);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            uint8_t* p = &out[(static_cast<size_t>(r) * n + c) * 4];
            bool filled = _cells.cell(c, r) != 0;
            uint8_t grey = filled ? 0 : 255;
            // The alpha alone brings the same cells back through fromImage; the grey is just for
            // the eye.
            p[0] = p[1] = p[2] = grey;
            p[3] = filled ? 255 : 0;
        }
    }
    return out;
}

bool PuzzleSolution::isShownBy(const Board& board) const {
    const int n = side();
    if (board.side() != n) return false;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            int v = board.cell(c, r);
            // The board values are 0 empty, 1 filled, 2 marked and 3 crossed. One cell that
            // disagrees is enough to say no.
            bool ok = _cells.cell(c, r) != 0 ? (v == 1 || v == 2) : (v == 0 || v == 3);
            if (!ok) return false;
        }
    }
    return true;
}
