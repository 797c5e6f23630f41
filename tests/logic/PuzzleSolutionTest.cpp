/*
 * Builds PuzzleSolution objects from pictures, codes and boards and checks the cells, clues and
 * picture they give back. A picture is RGBA, four bytes per pixel from the top row, and a cell is
 * filled when its alpha is not zero. The factories return an empty result for input that is not a
 * valid board, so the tests check the result before using it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/logic/PuzzleCode.h"
#include "Classes/logic/PuzzleSolution.h"

namespace {

// An RGBA picture with the given cells filled (alpha 255) on transparent pixels.
std::vector<uint8_t> picture(const Board& cells) {
    const int n = cells.side();
    // Starts with all bytes zero, so only the alpha of filled cells has to be set, at (row * side
    // + column) * 4 + 3.
    std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4, 0);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (cells.cell(c, r)) px[(r * n + c) * 4 + 3] = 255;
    return px;
}

TEST(PuzzleSolution, FromPictureReadsAlphaOnly) {
    Board cells = Board::fromRows({"11.1..1111", "..........", "1.........", "1.........", "..........",
                                   "..........", "..........", "..........", "..........", "1111111111"});
    std::vector<uint8_t> px = picture(cells);
    // Colour is ignored: a white pixel with alpha 1 is filled, an opaque-looking colour with alpha 0 is not.
    px[(2 * 10 + 0) * 4 + 3] = 1;
    px[(2 * 10 + 0) * 4 + 0] = 255;
    // This is column 5 of row 1, where alpha stays 0, so the cell must still read as empty.
    px[(1 * 10 + 5) * 4 + 0] = 0x80;
    auto sol = PuzzleSolution::fromImage(px.data(), px.size(), 10, 10);
    ASSERT_TRUE(sol);
    EXPECT_EQ(sol->side(), 10);
    EXPECT_EQ(sol->cells(), cells);
    EXPECT_EQ(sol->rowClue(0), std::vector<int>({2, 1, 4}));
    // An empty line has the clue 0, not an empty list.
    EXPECT_EQ(sol->rowClue(1), std::vector<int>({0}));
    EXPECT_EQ(sol->rowClue(9), std::vector<int>({10}));
    // Column 0 is filled in row 0, rows 2 and 3, and row 9, which gives 1, 2, 1.
    EXPECT_EQ(sol->columnClue(0), std::vector<int>({1, 2, 1}));
    EXPECT_EQ(sol->columnClue(5), std::vector<int>({1}));
    EXPECT_EQ(sol->cellPrefix(), "rect10");
}

TEST(PuzzleSolution, RefusesPicturesThatAreNoBoard) {
    struct Case {
        int width, height;
        // Bytes added to or taken from width * height * 4, so a picture of a valid side can come
        // with a wrong length.
        long lengthDelta;
    } cases[] = {
        {12, 12, 0}, {10, 15, 0},  {15, 10, 0},    {5, 5, 0},   {35, 35, 0},
        {0, 0, 0},   {10, 10, -1}, {10, 10, -400}, {10, 10, 4}, {30, 30, -4},
    };
    for (const Case& c : cases) {
        // The size is held at zero or above. The case 10 x 10 with -400 gives an empty buffer.
        std::vector<uint8_t> px(static_cast<size_t>(std::max(0L, c.width * c.height * 4L + c.lengthDelta)),
                                255);
        EXPECT_FALSE(PuzzleSolution::fromImage(px.data(), px.size(), c.width, c.height))
            << c.width << "x" << c.height << " " << c.lengthDelta;
    }
    // The length is right for 10 x 10, so the null pointer alone has to be refused.
    EXPECT_FALSE(PuzzleSolution::fromImage(nullptr, 400, 10, 10));
    for (int side : {10, 15, 20, 25, 30}) {
        std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4, 0);
        // A fully transparent picture is accepted: a solution may have no filled cell.
        EXPECT_TRUE(PuzzleSolution::fromImage(px.data(), px.size(), side, side)) << side;
    }
}

TEST(PuzzleSolution, PictureOfACode) {
    Board cells(10);
    cells.setCell(3, 2, 1);
    auto sol = PuzzleSolution::fromCode(PuzzleCode::encode(cells));
    ASSERT_TRUE(sol);
    std::vector<uint8_t> px = sol->toRgba();
    ASSERT_EQ(px.size(), 400u);
    // Column 3 of row 2 starts at byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* filled = &px[(2 * 10 + 3) * 4];
    const uint8_t* empty = &px[0];
    // Filled cells become opaque black and empty ones transparent white, so the two differ in
    // alpha, which is what reading back relies on.
    EXPECT_EQ(std::vector<uint8_t>(filled, filled + 4), std::vector<uint8_t>({0, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(empty, empty + 4), std::vector<uint8_t>({255, 255, 255, 0}));
    // The picture reads back as the same solution.
    auto again = PuzzleSolution::fromImage(px.data(), px.size(), 10, 10);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->cells(), cells);
}

TEST(PuzzleSolution, SavedBoardShowingTheSolution) {
    auto sol = PuzzleSolution::fromBoard(
        Board::fromRows({"11........", "..........", "..........", "..........", "..........", "..........",
                         "..........", "..........", "..........", "........1."}));
    ASSERT_TRUE(sol);
    // The marks "?" stand in for filled cells and the "x" cells count as empty, so this board
    // matches the solution.
    Board b = Board::fromRows({"1?xxx.....", "..........", "..........", "..........", "..........",
                               "..........", "..........", "..........", "..........", "........?x"});
    EXPECT_TRUE(sol->isShownBy(b));
    // Turns the "x" in the last corner into a filled cell that the solution does not have. One
    // extra cell is enough to fail.
    b.setCell(9, 9, 1);
    EXPECT_FALSE(sol->isShownBy(b));
    EXPECT_FALSE(sol->isShownBy(Board(10)));
}

}  // namespace
