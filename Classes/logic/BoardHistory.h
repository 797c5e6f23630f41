#pragma once

#include <cstddef>
#include <deque>

#include "Classes/logic/Board.h"

// Undo history of board snapshots, oldest first. The snapshot at index() equals the board.
class BoardHistory {
public:
    // The current board and 400 undo steps.
    static constexpr int kMaxIndex = 400;

    // Starts over with `board` as the only snapshot (index 0).
    void restart(const Board& board);
    // Drops the redo tail, appends `board` and keeps at most kMaxIndex + 1 snapshots.
    void push(const Board& board);
    // A completed move: pushes only when `board` differs from the snapshot at index(), so a move
    // that changed nothing neither adds a step nor drops the redo steps. True when pushed.
    bool pushIfChanged(const Board& board);

    // The snapshot to load, or null when there is nothing to undo / redo.
    Board::Snapshot undo();
    Board::Snapshot redo();

    bool canUndo() const { return _index > 0; }
    bool canRedo() const { return _index + 1 < static_cast<int>(_snapshots.size()); }

    Board::Snapshot current() const;
    int index() const { return _index; }
    size_t size() const { return _snapshots.size(); }

private:
    std::deque<Board::Snapshot> _snapshots;
    int _index = -1;
};
