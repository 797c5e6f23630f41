// The puzzle maker's clues of a drawing: runs, their limits and colours.
#include <gtest/gtest.h>

#include "Classes/logic/Board.h"
#include "Classes/logic/MakerClues.h"

namespace {

using Clue = LineClues::Clue;

// The parentheses matter: Clue{n, 1} would be the two numbers n and 1 instead of n ones.
Clue ones(int n) {
    return Clue(n, 1);
}

// Here a crossed cell counts like a filled or marked one, so "#?x.#" gives 3 and 1. Only an empty
// cell ends a run, and a line without runs gives 0.
TEST(MakerClues, RunsCountEveryNonEmptyCell) {
    Board b = Board::fromRows({"#?x.#", ".....", "x....", "#....", "....."});
    EXPECT_EQ((Clue{3, 1}), MakerClues::rowRuns(b, 0));
    EXPECT_EQ((Clue{0}), MakerClues::rowRuns(b, 1));
    EXPECT_EQ((Clue{1, 2}), MakerClues::columnRuns(b, 0));
    EXPECT_EQ((Clue{1}), MakerClues::columnRuns(b, 4));
}

// The limit is on how many numbers a line has, and it depends on the side and on row or column: at
// 25, nine ones fit in a row but not in a column. At 25 and 30 a number above 1 can also lower a
// row's limit.
TEST(MakerClues, LimitTable) {
    Clue onesWithATwo = ones(13);
    // Still thirteen numbers, the count that passes as all ones on a side of 30, so the 2 alone
    // puts this row over.
    onesWithATwo[6] = 2;
    const struct {
        int side;
        bool row;
        Clue clue;
        bool over;
    } cases[] = {
        {10, true, ones(7), false},
        {10, true, ones(8), true},
        {15, false, ones(8), true},
        {20, true, Clue{1, 2, 1, 2, 1, 2, 1}, false},
        {20, true, Clue{1, 2, 1, 2, 1, 2, 1, 1}, true},
        {20, false, ones(8), true},
        {25, true, Clue{2, 1, 1, 1, 1, 1, 1, 1}, false},
        {25, true, Clue{2, 1, 1, 1, 1, 1, 1, 1, 1}, true},
        {25, true, ones(9), false},
        {25, true, ones(10), true},
        {25, false, ones(9), true},
        {25, false, ones(8), false},
        {30, true, ones(13), false},
        {30, true, onesWithATwo, true},
        {30, true, ones(14), true},
        {30, false, ones(13), true},
        {30, false, ones(12), false},
        {30, true, Clue{0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.over, MakerClues::overLimit(c.side, c.row, c.clue))
            << c.side << (c.row ? " row of " : " column of ") << c.clue.size();
}

// There is no done state here, so the colour follows from the number and, from 10 up, whether the
// line is even or odd. 0 is grey on both.
TEST(MakerClues, NumberColours) {
    const struct {
        int number;
        int line;
        engine::Color3B color;
    } cases[] = {
        {0, 0, {71, 71, 71}},    {0, 1, {71, 71, 71}},    {1, 0, {1, 175, 152}},   {9, 3, {1, 175, 152}},
        {10, 0, {254, 118, 75}}, {10, 1, {252, 173, 85}}, {30, 2, {254, 118, 75}}, {12, 29, {252, 173, 85}},
    };
    for (const auto& c : cases) {
        const engine::Color3B got = MakerClues::color(c.number, c.line);
        EXPECT_TRUE(got.r == c.color.r && got.g == c.color.g && got.b == c.color.b)
            << c.number << " on " << c.line;
    }
}

}  // namespace
