#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Classes/logic/Board.h"
#include "Classes/logic/BoardHistory.h"
#include "Classes/logic/ClueProgress.h"
#include "Classes/logic/PlayClock.h"
#include "Classes/logic/PuzzleSolution.h"

// The play screen's state apart from its nodes: the board, its undo history, the clue progress,
// the play clock and whether the board changed since it was last written. Every step changes the
// state and returns what changed, so the screen redraws only those cells and clue lines.
class PlaySession {
public:
    using CursorType = Board::CursorType;

    // One cell a step touched (also when its value stayed): the screen drops the cell's overlay
    // when `overlayRemoved` and makes one of `value` when `overlayAdded`.
    struct CellChange {
        int column = 0;
        int row = 0;
        int value = 0;
        bool overlayRemoved = false;
        bool overlayAdded = false;
    };

    struct Changes {
        std::vector<CellChange> cells;
        // Clue lines rechecked, each once, to be recoloured.
        std::vector<int> rows;
        std::vector<int> columns;
        // fillRect: the cell got a new overlay of the tool's value.
        bool painted = false;
    };

    PlaySession() = default;
    PlaySession(std::shared_ptr<const PuzzleSolution> solution, PlayClock::Now now);
    // An empty board of `side` without a puzzle (the puzzle maker's drawing): no clue progress
    // and no clock; the cell, undo and history steps work as with a puzzle.
    explicit PlaySession(int side) : _board(side) {}

    // --- Settings the steps follow ---
    void setOverwriteWithoutToggle(bool on) { _overwriteWithoutToggle = on; }
    bool overwriteWithoutToggle() const { return _overwriteWithoutToggle; }
    // Crossed cells closing a line count; every line is rechecked when the setting changes.
    Changes setEndsWithX(bool on);
    bool endsWithX() const { return _endsWithX; }

    // --- Steps ---
    // One tool on one cell inside the board.
    Changes fillRect(int column, int row, CursorType type, bool toggle);
    // Rechecks the clues of a column and a row; -1 stands for all of them.
    Changes recheck(int column, int row);
    // Every differing cell takes the snapshot's value directly, whatever the overwrite setting.
    Changes loadBoard(const Board::SnapshotBytes& snapshot);
    // Empty when there is nothing to undo or redo.
    Changes undo();
    Changes redo();
    // Empties every painted cell, rows from the top.
    Changes clearBoard();
    // Empties the board and restarts the history and the play clock.
    Changes reset();

    // --- History ---
    // Records the board as the newest snapshot (dropping the redo tail).
    void saveBoardInHistory() { _history.push(_board); }
    // A completed stroke: recorded only when it changed the board. True when recorded.
    bool saveBoardInHistoryIfChanged() { return _history.pushIfChanged(_board); }
    // The board as it is becomes the history's only snapshot.
    void restartHistory() { _history.restart(_board); }

    // --- Writing ---
    // The board differs from what was last written or loaded (undo to the start and a reset
    // count, although they leave the history index at 0).
    bool changedSinceWrite() const { return _changedSinceWrite; }
    // The banked play time differs from what was last written or loaded: time spent thinking
    // after the last move is worth a write of its own.
    bool playTimeChangedSinceWrite() const { return _clock.playTime() != _writtenPlayTime; }
    void markWritten() {
        _changedSinceWrite = false;
        _writtenPlayTime = _clock.playTime();
    }

    int size() const { return _board.side(); }
    const Board& board() const { return _board; }
    const BoardHistory& history() const { return _history; }
    const ClueProgress* clues() const { return _clues ? &*_clues : nullptr; }
    bool isSolved() const { return _clues ? _clues->isSolved() : true; }
    PlayClock& clock() { return _clock; }
    const PlayClock& clock() const { return _clock; }

private:
    // Sets one cell and records it, without rechecking its lines.
    void restoreCell(Changes& changes, int column, int row, int target);
    // Rechecks the lines of every changed cell, each line once.
    void recheckChanged(Changes& changes);

    std::shared_ptr<const PuzzleSolution> _solution;
    Board _board;
    BoardHistory _history;
    std::optional<ClueProgress> _clues;
    PlayClock _clock{nullptr};
    bool _overwriteWithoutToggle = false;
    bool _endsWithX = false;
    bool _changedSinceWrite = false;
    int _writtenPlayTime = 0;
};
