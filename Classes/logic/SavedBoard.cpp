/*
 * Stores a board in progress as a small PNG and reads it back, with the value of each cell carried
 * in the alpha of its pixel. alphaOf and valueOf are the two directions of one mapping and must
 * change together. Both encoders share encodeCells, and decoding into a Board runs through the
 * decoder for the plain array.
 */
#include "Classes/logic/SavedBoard.h"

#include "engine/base/Image.h"
#include "engine/base/Log.h"

namespace {

// Saved pictures hold these numbers, so changing one makes cells saved earlier read as empty.
constexpr unsigned char kAlphaFilled = 255;
constexpr unsigned char kAlphaMarked = 144;
constexpr unsigned char kAlphaCrossed = 1;

unsigned char alphaOf(int value) {
    switch (value) {
        case 0:
            return 0;
        case 1:
            return kAlphaFilled;
        case 2:
            return kAlphaMarked;
        case 3:
            return kAlphaCrossed;
        default:
            // The value is reported and the cell saved as empty, so one bad value does not stop
            // the save.
            ENGINE_ASSERT(false, "board[i][j] != 0, 1, 2, 3");
            return 0;
    }
}

int valueOf(const unsigned char* pixel) {
    // A pixel with any colour is no cell, even when its alpha matches.
    if (pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0) return 0;
    switch (pixel[3]) {
        case kAlphaFilled:
            return 1;
        case kAlphaMarked:
            return 2;
        case kAlphaCrossed:
            return 3;
        default:
            return 0;
    }
}

// Both kinds of board are read in place, cell by cell (cellAt(x, y)), with no copy between.
template <class CellAt>
bool encodeCells(int size, CellAt cellAt, std::vector<unsigned char>& png) {
    std::vector<unsigned char> pixels(size_t(size) * size * 4, 0);
    for (int y = 0; y < size; ++y) {
        // The zero fill has already made each pixel black, so only byte 3 is set. On side 10, cell
        // (3, 2) sets byte 95.
        for (int x = 0; x < size; ++x) pixels[(size_t(y) * size + x) * 4 + 3] = alphaOf(cellAt(x, y));
    }
    return engine::Image::encodePNG(pixels.data(), size, size, true, false, png);
}

}  // namespace

bool SavedBoard::encode(const Cells& board, int size, std::vector<unsigned char>& png) {
    // A larger size would read past the fixed 30 x 30 array.
    if (size < 0 || size > Board::kMaxSide) {
        engine::log("Assert failed: %s", "0 <= size <= 30");
        return false;
    }
    return encodeCells(
        size, [&board](int x, int y) { return board[y][x]; }, png);
}

bool SavedBoard::encode(const Board& board, std::vector<unsigned char>& png) {
    return encodeCells(
        board.side(), [&board](int x, int y) { return board.cell(x, y); }, png);
}

bool SavedBoard::decode(const unsigned char* data, std::size_t size, Cells& board) {
    // The image is counted by reference, so each path must reach the release at the end; failures
    // set ok instead of returning early.
    engine::Image* img = new engine::Image();
    bool ok = data && size > 0 && img->initWithImageData(data, size);
    if (!ok || img->getData() == nullptr) {
        ENGINE_ASSERT(false, "data != nullptr");
        ok = false;
    }
    const int w = img->getWidth();
    const int h = img->getHeight();
    // Only the system's own pictures fit the board: anything else would write outside it or
    // read past the pixels.
    if (ok && (img->getFormat() != engine::Image::Format::RGBA8888 || w > Board::kMaxSide ||
               h > Board::kMaxSide || size_t(w) * h * 4 != img->getDataLen())) {
        ENGINE_ASSERT(false, "w * h * 4 == img->getDataLen()");
        ok = false;
    }
    // Cells are written only after all checks have passed, which keeps a refused picture from
    // leaving half a board.
    if (ok) {
        const unsigned char* p = img->getData();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x, p += 4) board[y][x] = valueOf(p);
        }
    }
    img->release();
    return ok;
}

bool SavedBoard::decode(const unsigned char* data, std::size_t size, Board& board) {
    // The scratch array starts from the board's present cells. Where a picture is smaller than the
    // board, the copy back then returns the old values instead of clearing them.
    Cells cells = {};
    for (int y = 0; y < Board::kMaxSide; ++y) {
        for (int x = 0; x < Board::kMaxSide; ++x) cells[y][x] = board.contains(x, y) ? board.cell(x, y) : 0;
    }
    if (!decode(data, size, cells)) return false;
    // A picture wider or taller than the board is cut to its side.
    for (int y = 0; y < board.side(); ++y) {
        for (int x = 0; x < board.side(); ++x) board.setCell(x, y, cells[y][x]);
    }
    return true;
}
