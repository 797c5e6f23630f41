/*
 * Exercises the undo history of a board, a capped list of snapshots with an index on the current
 * one. Undo and redo move the index and hand back a snapshot, but leave the board alone, so a test
 * that wants the board to follow copies the cells itself. SetUp records the empty board first,
 * which gives the first move something to be undone to.
 */
#include <gtest/gtest.h>

#include "Classes/logic/BoardHistory.h"

namespace {

class BoardHistoryTest : public testing::Test {
protected:
    Board board{10};
    BoardHistory history;

    void SetUp() override { history.restart(board); }

    // A move that paints cell number i (row-major).
    void move(int i) {
        // The value changes with each hundred, so a second round over the 100 cells still alters
        // the board: cell (0, 0) gets 1 at i = 0, 2 at i = 100.
        board.setCell(i % 10, (i / 10) % 10, 1 + (i / 100) % 3);
        history.push(board);
    }
};

TEST_F(BoardHistoryTest, StartsWithOneSnapshot) {
    EXPECT_EQ(history.size(), 1u);
    EXPECT_EQ(history.index(), 0);
    EXPECT_FALSE(history.undo());
    EXPECT_FALSE(history.redo());
    EXPECT_EQ(history.index(), 0);
}

TEST_F(BoardHistoryTest, CapKeepsFourHundredUndoSteps) {
    Board afterFirst;
    // 401 moves and the opening board make 402 snapshots, one more than the history keeps.
    for (int i = 0; i < 401; ++i) {
        move(i);
        if (i == 0) afterFirst = board;
    }
    EXPECT_EQ(history.size(), 401u);
    EXPECT_EQ(history.index(), 400);
    Board::Snapshot s;
    int undos = 0;
    while (Board::Snapshot u = history.undo()) {
        s = u;
        ++undos;
    }
    EXPECT_EQ(undos, 400);
    // The opening snapshot was dropped; the oldest is the board after the first move.
    EXPECT_TRUE(afterFirst.equals(*s));
}

TEST_F(BoardHistoryTest, MoveAfterUndosDropsTheRedoTail) {
    for (int i = 0; i < 5; ++i) move(i);
    ASSERT_TRUE(history.undo());
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(history.index(), 3);
    EXPECT_TRUE(history.canRedo());
    // Six snapshots were stored and the index is 3. The push drops the two behind it and adds one:
    // 4 + 1 = 5.
    board = Board(10);
    board.setCell(5, 5, 3);
    history.push(board);
    EXPECT_EQ(history.size(), 5u);
    EXPECT_EQ(history.index(), 4);
    EXPECT_FALSE(history.redo());
}

TEST_F(BoardHistoryTest, UnchangedMoveKeepsRedoSteps) {
    for (int i = 0; i < 3; ++i) move(i);
    Board::Snapshot back = history.undo();
    board = Board(10);
    // Bring the board to the undone state, so that the next push finds no change.
    for (const auto& ch : board.differences(*back)) board.setCell(ch.column, ch.row, ch.value);
    // A tap on a clue or a drag that changed nothing.
    EXPECT_FALSE(history.pushIfChanged(board));
    EXPECT_EQ(history.index(), 2);
    EXPECT_EQ(history.size(), 4u);
    EXPECT_TRUE(history.canRedo());
    board.setCell(9, 9, 1);
    EXPECT_TRUE(history.pushIfChanged(board));
    // The size stays 4 because the new snapshot takes the place of the dropped redo step.
    EXPECT_EQ(history.size(), 4u);
    EXPECT_EQ(history.index(), 3);
    EXPECT_FALSE(history.canRedo());
}

TEST_F(BoardHistoryTest, UndoRedoWalk) {
    for (int i = 0; i < 3; ++i) move(i);
    Board::Snapshot a = history.undo();
    Board::Snapshot b = history.redo();
    EXPECT_EQ(history.index(), 3);
    EXPECT_TRUE(board.equals(*b));
    EXPECT_FALSE(board.equals(*a));
    EXPECT_EQ(history.current(), b);
}

}  // namespace
