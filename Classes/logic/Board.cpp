/*
 * Stores the player's cells in a fixed 30 by 30 array of which the first _side rows and columns
 * are in use. Snapshots copy those cells into a shared byte array, and equals and differences
 * compare the board with such a copy. The loops stay within _side, so cells beyond it never affect
 * a comparison.
 */
#include "Classes/logic/Board.h"

#include <algorithm>

#include "engine/base/Log.h"

// The clamp keeps every loop over _side inside the array, while the assertion tests the side as it
// was passed.
Board::Board(int side) : _side(std::clamp(side, 0, kMaxSide)) {
    ENGINE_ASSERT(side >= 0 && side <= kMaxSide, "side <= 30");
}

Board Board::fromRows(const std::vector<std::string>& rows) {
    Board b(static_cast<int>(rows.size()));
    for (int r = 0; r < b._side; ++r) {
        const std::string& line = rows[r];
        // A row shorter than the side leaves its remaining cells empty, and characters past the
        // side are ignored.
        for (int c = 0; c < b._side && c < static_cast<int>(line.size()); ++c) {
            int v = 0;
            switch (line[c]) {
                case '1':
                case '#':
                    v = 1;
                    break;
                case '2':
                case '?':
                    v = 2;
                    break;
                case '3':
                case 'x':
                    v = 3;
                    break;
                default:
                    v = 0;
                    break;
            }
            b._cells[r][c] = v;
        }
    }
    return b;
}

bool Board::isEmpty() const {
    for (int r = 0; r < _side; ++r)
        for (int c = 0; c < _side; ++c)
            if (_cells[r][c] != 0) return false;
    return true;
}

// Empties the whole array, not just the used part, and keeps the side.
void Board::clear() {
    for (auto& row : _cells) std::fill(std::begin(row), std::end(row), 0);
}

// The row stride is 30 whatever the side, so column 2 of row 1 is byte 32 on a 10-cell board too.
// The side itself is not stored; compare a snapshot with a board of the same side.
Board::Snapshot Board::snapshot() const {
    auto bytes = std::make_shared<SnapshotBytes>();
    bytes->fill(0);
    for (int r = 0; r < _side; ++r) {
        for (int c = 0; c < _side; ++c) {
            // A byte of a snapshot holds at most 127.
            ENGINE_ASSERT(_cells[r][c] < 0x80, "_board[i][j] < 0x80");
            (*bytes)[r * kMaxSide + c] = static_cast<int8_t>(_cells[r][c]);
        }
    }
    return bytes;
}

bool Board::equals(const SnapshotBytes& bytes) const {
    for (int r = 0; r < _side; ++r)
        for (int c = 0; c < _side; ++c)
            if (_cells[r][c] != bytes[r * kMaxSide + c]) return false;
    return true;
}

// Each change carries the snapshot's value, not the board's, so passing them all to setCell brings
// the board back to the snapshot.
std::vector<Board::CellChange> Board::differences(const SnapshotBytes& bytes) const {
    std::vector<CellChange> out;
    for (int r = 0; r < _side; ++r) {
        for (int c = 0; c < _side; ++c) {
            int v = bytes[r * kMaxSide + c];  // NOLINT(bugprone-signed-char-misuse): a cell, not a character
            if (_cells[r][c] != v) out.push_back({c, r, v});
        }
    }
    return out;
}

bool Board::operator==(const Board& o) const {
    if (_side != o._side) return false;
    for (int r = 0; r < _side; ++r)
        for (int c = 0; c < _side; ++c)
            if (_cells[r][c] != o._cells[r][c]) return false;
    return true;
}

// fromRows can read these characters back, except "*", which stands for a value outside 0 to 3 and
// would come back as empty.
std::string Board::toString() const {
    static const char kChars[] = ".#?x";
    std::string s;
    for (int r = 0; r < _side; ++r) {
        for (int c = 0; c < _side; ++c) {
            int v = _cells[r][c];
            s += (v >= 0 && v <= 3) ? kChars[v] : '*';
        }
        s += '\n';
    }
    return s;
}
