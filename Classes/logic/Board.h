#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The undoable part of the play screen: the player's cells as a plain value. Cursor, drag and
// highlight state live elsewhere, so undo, saving and the solve check work on this alone.
class Board {
public:
    // Cell values and painting tools share one enum: painting stores the tool's value.
    enum class CursorType : int { NONE = 0, FILL = 1, MARK = 2, X = 3 };

    static constexpr int kMaxSide = 30;
    static constexpr int kSnapshotSize = kMaxSide * kMaxSide;

    // Sides a puzzle's board can have: 10, 15, 20, 25, 30.
    static bool isValidSide(int side) { return side >= 10 && side <= kMaxSide && side % 5 == 0; }

    // Byte row * 30 + column holds a cell; bytes outside the used side are zero.
    using SnapshotBytes = std::array<int8_t, kSnapshotSize>;
    using Snapshot = std::shared_ptr<const SnapshotBytes>;

    struct CellChange {
        int column;
        int row;
        int value;  // the value the cell should get
    };

    Board() = default;
    explicit Board(int side);

    // Rows from the top, one character a cell: '.' or '0' empty, '1' or '#' filled, '2' or '?'
    // marked, '3' or 'x' crossed. The side is the number of rows. For tests and fixtures.
    static Board fromRows(const std::vector<std::string>& rows);

    int side() const { return _side; }
    bool contains(int column, int row) const {
        return column >= 0 && row >= 0 && column < _side && row < _side;
    }

    int cell(int column, int row) const { return _cells[row][column]; }
    void setCell(int column, int row, int value) { _cells[row][column] = value; }

    // Row r, left to right; the row's first cell address with stride 1.
    const int* rowData(int row) const { return _cells[row]; }
    // Column c, top to bottom: stride kMaxSide.
    const int* columnData(int column) const { return &_cells[0][column]; }

    bool isEmpty() const;
    void clear();

    Snapshot snapshot() const;
    bool equals(const SnapshotBytes& bytes) const;
    // Cells whose value differs from the snapshot, rows from the top, each left to right.
    std::vector<CellChange> differences(const SnapshotBytes& bytes) const;

    bool operator==(const Board& o) const;
    bool operator!=(const Board& o) const { return !(*this == o); }

    std::string toString() const;

private:
    int _side = 0;
    int _cells[kMaxSide][kMaxSide] = {};
};
