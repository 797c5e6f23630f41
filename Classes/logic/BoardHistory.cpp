/*
 * Holds a bounded run of board snapshots and an index into it. Undo and redo only move the index
 * and return the snapshot found there; loading it into the board is left to the caller.
 */
#include "Classes/logic/BoardHistory.h"

void BoardHistory::restart(const Board& board) {
    // With the index at -1, push takes every old snapshot for redo tail and drops it.
    _index = -1;
    push(board);
}

void BoardHistory::push(const Board& board) {
    while (static_cast<int>(_snapshots.size()) > _index + 1) _snapshots.pop_back();
    _snapshots.push_back(board.snapshot());
    ++_index;
    // The index steps down with each dropped snapshot, so it still points at the new one.
    while (_index > kMaxIndex) {
        _snapshots.pop_front();
        --_index;
    }
}

bool BoardHistory::pushIfChanged(const Board& board) {
    Board::Snapshot cur = current();
    if (cur && board.equals(*cur)) return false;
    push(board);
    return true;
}

Board::Snapshot BoardHistory::undo() {
    if (!canUndo()) return nullptr;
    --_index;
    return _snapshots[_index];
}

Board::Snapshot BoardHistory::redo() {
    if (!canRedo()) return nullptr;
    ++_index;
    return _snapshots[_index];
}

Board::Snapshot BoardHistory::current() const {
    if (_index < 0 || _index >= static_cast<int>(_snapshots.size())) return nullptr;
    return _snapshots[_index];
}
