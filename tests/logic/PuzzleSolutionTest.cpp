/*
 * Checks how a puzzle's solution is read from a picture, a text code or a board, and how a board
 * in play is measured against its clues. Cells are turned into RGBA pixels or a code and read
 * back, so the writing and reading sides must agree. Input that is no board of side 10, 15, 20, 25
 * or 30, or whose length or header disagrees, must be refused. The clue tests share one small
 * solution and feed boards to ClueProgress, which judges just the lines each update names.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Classes/ClueProgress.h"
#include "Classes/PuzzleCode.h"
#include "Classes/PuzzleSolution.h"
#include "engine/Base64.h"

namespace {

// An RGBA picture with the given cells filled (alpha 255) on transparent pixels.
std::vector<uint8_t> picture(const Board& cells) {
    // Pixels go row by row with four bytes each, so the alpha of column c in row r is at (r * n +
    // c) * 4 + 3.
    const int n = cells.side();
    std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4, 0);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (cells.cell(c, r)) px[(r * n + c) * 4 + 3] = 255;
    return px;
}

// The seed is fixed and the generator's sequence is set by the C++ standard, so a failing board
// comes back on every run. The lowest bit of each number decides a cell.
Board randomBoard(int side, unsigned seed) {
    std::mt19937 rng(seed);
    Board b(side);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) b.setCell(c, r, static_cast<int>(rng() & 1));
    return b;
}

// Turns standard Base64 into the alphabet of the puzzle codes; the length stays the same because
// each character is swapped for one other.
std::string modified(std::string s) {
    for (char& ch : s) ch = ch == '+' ? '-' : ch == '/' ? '_' : ch == '=' ? '.' : ch;
    return s;
}

TEST(PuzzleSolution, FromPictureReadsAlphaOnly) {
    Board cells = Board::fromRows({"11.1..1111", "..........", "1.........", "1.........", "..........",
                                   "..........", "..........", "..........", "..........", "1111111111"});
    std::vector<uint8_t> px = picture(cells);
    // Colour is ignored: a white pixel with alpha 1 is filled, an opaque-looking colour with alpha 0 is not.
    px[(2 * 10 + 0) * 4 + 3] = 1;
    px[(2 * 10 + 0) * 4 + 0] = 255;
    px[(1 * 10 + 5) * 4 + 0] = 0x80;
    auto sol = PuzzleSolution::fromImage(px.data(), px.size(), 10, 10);
    ASSERT_TRUE(sol);
    EXPECT_EQ(sol->side(), 10);
    EXPECT_EQ(sol->cells(), cells);
    EXPECT_EQ(sol->rowClue(0), std::vector<int>({2, 1, 4}));
    // An empty line has the single clue 0, not an empty list.
    EXPECT_EQ(sol->rowClue(1), std::vector<int>({0}));
    EXPECT_EQ(sol->rowClue(9), std::vector<int>({10}));
    // Column 0 is filled in rows 0, 2, 3 and 9, which makes runs of 1, 2 and 1.
    EXPECT_EQ(sol->columnClue(0), std::vector<int>({1, 2, 1}));
    EXPECT_EQ(sol->columnClue(5), std::vector<int>({1}));
    EXPECT_EQ(sol->cellPrefix(), "rect10");
}

// A picture must be square, have one of the five sides and come with exactly width * height * 4
// bytes. The deltas make the buffer too short, empty or too long for sizes that are otherwise
// accepted.
TEST(PuzzleSolution, RefusesPicturesThatAreNoBoard) {
    struct Case {
        int width, height;
        long lengthDelta;
    } cases[] = {
        {12, 12, 0},  {10, 15, 0}, {15, 10, 0}, {5, 5, 0},   {35, 35, 0}, {0, 0, 0},
        {10, 10, -1}, {10, 10, -400}, {10, 10, 4}, {30, 30, -4},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> px(static_cast<size_t>(std::max(0L, c.width * c.height * 4L + c.lengthDelta)), 255);
        EXPECT_FALSE(PuzzleSolution::fromImage(px.data(), px.size(), c.width, c.height))
            << c.width << "x" << c.height << " " << c.lengthDelta;
    }
    // The length is right for 10 x 10, so only the null pointer is left to refuse.
    EXPECT_FALSE(PuzzleSolution::fromImage(nullptr, 400, 10, 10));
    // These pictures are fully transparent: a board without a filled cell is accepted.
    for (int side : {10, 15, 20, 25, 30}) {
        std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4, 0);
        EXPECT_TRUE(PuzzleSolution::fromImage(px.data(), px.size(), side, side)) << side;
    }
}

// A code holds two header bytes and one bit per cell, rounded up to whole bytes, then Base64 with
// its fill. Side 15 has 225 cells, so 29 bytes plus 2 make 31, and 31 bytes make 44 characters. A
// side that is no board size has length 0.
TEST(PuzzleCode, LengthsOfEverySide) {
    EXPECT_EQ(PuzzleCode::codeLength(10), 20);
    EXPECT_EQ(PuzzleCode::codeLength(15), 44);
    EXPECT_EQ(PuzzleCode::codeLength(20), 72);
    EXPECT_EQ(PuzzleCode::codeLength(25), 108);
    EXPECT_EQ(PuzzleCode::codeLength(30), 156);
    EXPECT_EQ(PuzzleCode::codeLength(12), 0);
    EXPECT_EQ(PuzzleCode::byteLength(10), 15);
    EXPECT_EQ(PuzzleCode::byteLength(15), 31);
    EXPECT_EQ(PuzzleCode::byteLength(20), 52);
    EXPECT_EQ(PuzzleCode::byteLength(25), 81);
    EXPECT_EQ(PuzzleCode::byteLength(30), 115);
}

// The first two bytes hold the width and the height. The cells follow row by row, the lowest bit
// of each byte first, so column 0 of row 0 is bit 0 of byte 2.
TEST(PuzzleCode, BitOrderOfTheCells) {
    Board cells(10);
    cells.setCell(0, 0, 1);
    std::vector<uint8_t> bytes = PuzzleCode::toBytes(cells);
    std::vector<uint8_t> expected(15, 0);
    expected[0] = expected[1] = 10;
    expected[2] = 1;
    EXPECT_EQ(bytes, expected);
    // Row 1, column 0 is stream position 10: bit 2 of byte 3.
    cells.setCell(0, 1, 1);
    EXPECT_EQ(PuzzleCode::toBytes(cells)[3], 0x04);

    std::string code = PuzzleCode::encode(cells);
    // The code is plain Base64 of the bytes apart from the three swapped characters.
    EXPECT_EQ(code, modified(engine::base64Encode(PuzzleCode::toBytes(cells))));
    Board decoded;
    ASSERT_TRUE(PuzzleCode::decode(code, decoded));
    EXPECT_EQ(decoded, cells);
}

TEST(PuzzleCode, RoundTripEverySide) {
    for (int side : {10, 15, 20, 25, 30}) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            // The sides lie less than 31 apart, so each pair of side and seed gets its own
            // generator seed: side 10 with seed 1 gives 41.
            Board cells = randomBoard(side, seed * 31 + side);
            std::string code = PuzzleCode::encode(cells);
            ASSERT_EQ(static_cast<int>(code.size()), PuzzleCode::codeLength(side));
            EXPECT_EQ(code.find_first_of("+/="), std::string::npos);
            EXPECT_TRUE(PuzzleCode::isValid(code));
            auto sol = PuzzleSolution::fromCode(code);
            ASSERT_TRUE(sol) << code;
            EXPECT_EQ(sol->cells(), cells);
        }
    }
    // Sides 15, 20 and 30 need "." fill characters, so the alphabet's third extra character is met.
    EXPECT_EQ(PuzzleCode::encode(Board(15)).substr(42), "..");
}

TEST(PuzzleCode, Refusals) {
    Board cells = randomBoard(15, 7);
    cells.setCell(0, 0, 1);
    const std::string good = PuzzleCode::encode(cells);
    // The strings below are made from this code, so their refusals mean something only if it is
    // accepted itself.
    ASSERT_TRUE(PuzzleCode::isValid(good));
    std::vector<std::string> bad;
    // The standard alphabet's own characters are not the code's.
    std::string standard = engine::base64Encode(PuzzleCode::toBytes(cells));
    // 31 bytes leave two "=" at the end of the standard form, so it differs from the code whatever
    // the cells are.
    bad.push_back(standard);
    std::string s = good;
    s[3] = '+';
    bad.push_back(s);
    s = good;
    s[3] = '/';
    bad.push_back(s);
    s = good;
    s[3] = ' ';
    bad.push_back(s);
    s = good;
    s[3] = '.';  // a fill character in the middle
    bad.push_back(s);
    s = good;
    // Positions 42 and 43 are the fill of a side 15 code, so this changes its last character.
    s[43] = 'A';  // the fill replaced by data
    bad.push_back(s);
    // Wrong lengths.
    bad.push_back(good.substr(0, 43));
    bad.push_back(good + "A");
    // The code without its fill: all the data is there, but 42 characters is no valid length.
    bad.push_back(good.substr(0, 42));
    bad.push_back("");
    // Four characters of the right alphabet, but no side has a code that short.
    bad.push_back("AAAA");
    for (const std::string& b : bad) EXPECT_FALSE(PuzzleCode::isValid(b)) << b;
    // Building a solution must refuse the same strings as the validity check.
    for (const std::string& b : bad) EXPECT_FALSE(PuzzleSolution::fromCode(b)) << b;
}

TEST(PuzzleCode, RefusesHeadersThatDisagreeWithTheLength) {
    // Fifteen bytes make a 20-character code, the length of side 10, but they say 12 x 12.
    std::vector<uint8_t> twelve(15, 0);
    twelve[0] = twelve[1] = 12;
    std::string code = modified(engine::base64Encode(twelve));
    ASSERT_EQ(code.size(), 20u);
    EXPECT_FALSE(PuzzleCode::isValid(code));
    // A real 12 x 12 code: 2 + 18 bytes, 28 characters.
    std::vector<uint8_t> real12(20, 0xff);
    // Here the header and the byte count agree with each other, so it is side 12 itself that has
    // to be refused.
    real12[0] = real12[1] = 12;
    EXPECT_FALSE(PuzzleCode::isValid(modified(engine::base64Encode(real12))));
    // Not square.
    std::vector<uint8_t> oblong(15, 0);
    // The length fits side 10 and so does the first header byte; only the second byte gives the
    // mismatch away.
    oblong[0] = 10;
    oblong[1] = 15;
    EXPECT_FALSE(PuzzleCode::isValid(modified(engine::base64Encode(oblong))));
    // Bigger than any board.
    std::vector<uint8_t> huge(115, 0);
    // 115 bytes give the 156 characters of side 30, so the length alone would pass and the header
    // has to be checked.
    huge[0] = huge[1] = 40;
    EXPECT_FALSE(PuzzleCode::isValid(modified(engine::base64Encode(huge))));
}

TEST(PuzzleSolution, PictureOfACode) {
    Board cells(10);
    cells.setCell(3, 2, 1);
    auto sol = PuzzleSolution::fromCode(PuzzleCode::encode(cells));
    ASSERT_TRUE(sol);
    // Filled cells become opaque black and empty ones transparent white. Reading takes alpha
    // alone, so the white does not turn into filled cells.
    std::vector<uint8_t> px = sol->toRgba();
    ASSERT_EQ(px.size(), 400u);
    // Cells are addressed column first, so (3, 2) is column 3 of row 2 and its pixel starts at
    // byte 92.
    const uint8_t* filled = &px[(2 * 10 + 3) * 4];
    const uint8_t* empty = &px[0];
    EXPECT_EQ(std::vector<uint8_t>(filled, filled + 4), std::vector<uint8_t>({0, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(empty, empty + 4), std::vector<uint8_t>({255, 255, 255, 0}));
    // The picture reads back as the same solution.
    auto again = PuzzleSolution::fromImage(px.data(), px.size(), 10, 10);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->cells(), cells);
}

// A filled cell and a "?" both stand for a filled cell of the solution, while "." and "x" both
// stand for an empty one.
TEST(PuzzleSolution, SavedBoardShowingTheSolution) {
    auto sol = PuzzleSolution::fromBoard(Board::fromRows(
        {"11........", "..........", "..........", "..........", "..........", "..........", "..........",
         "..........", "..........", "........1."}));
    ASSERT_TRUE(sol);
    Board b = Board::fromRows({"1?xxx.....", "..........", "..........", "..........", "..........", "..........",
                               "..........", "..........", "..........", "........?x"});
    EXPECT_TRUE(sol->isShownBy(b));
    // Turns the "x" in the last corner into a filled cell that the solution does not have; one
    // extra cell is enough to fail.
    b.setCell(9, 9, 1);
    EXPECT_FALSE(sol->isShownBy(b));
    EXPECT_FALSE(sol->isShownBy(Board(10)));
}

// Rows 0 and 1 and columns 0 and 1 have the clue 1, and the other lines have 0. Each test builds
// its own ClueProgress on this solution.
class ClueProgressTest : public testing::Test {
protected:
    // Two cells on a diagonal: the swapped diagonal satisfies every clue too.
    std::shared_ptr<const PuzzleSolution> sol = PuzzleSolution::fromBoard(Board::fromRows(
        {"1.........", ".1........", "..........", "..........", "..........", "..........", "..........",
         "..........", "..........", ".........."}));
};

TEST_F(ClueProgressTest, EmptyLinesStartDone) {
    // Progress starts as if for an empty board: a line with clue 0 is already satisfied, a line
    // with clue 1 is not.
    ClueProgress p(sol);
    EXPECT_FALSE(p.rowDone(0));
    EXPECT_FALSE(p.rowDone(1));
    for (int i = 2; i < 10; ++i) {
        EXPECT_TRUE(p.rowDone(i));
        EXPECT_TRUE(p.columnDone(i));
    }
    EXPECT_FALSE(p.isSolved());
    // One filled cell in an empty row opens its 0.
    Board b(10);
    b.setCell(5, 4, 1);
    p.update(b, 5, 4, false);
    EXPECT_FALSE(p.rowDone(4));
    // The clue 0 has a slot of its own in numberDone, so the list has one element and not none.
    EXPECT_EQ(p.rowState(4).numberDone, std::vector<bool>({false}));
}

TEST_F(ClueProgressTest, MarksSolveAndSoDoesAnotherBoardMatchingTheClues) {
    ClueProgress p(sol);
    Board marks(10);
    marks.setCell(0, 0, 2);
    marks.setCell(1, 1, 2);
    // -1 for the column and the row judges every line. Value 2 is a mark, and it counts as filled
    // here.
    p.update(marks, -1, -1, false);
    EXPECT_TRUE(p.isSolved());

    ClueProgress q(sol);
    Board swapped(10);
    swapped.setCell(1, 0, 1);
    swapped.setCell(0, 1, 1);
    // The clues decide, not the stored cells: this board differs from the solution in four cells
    // and still solves it.
    q.update(swapped, -1, -1, true);
    EXPECT_TRUE(q.isSolved());
}

TEST_F(ClueProgressTest, UpdatesOnlyTheGivenLines) {
    ClueProgress p(sol);
    Board b(10);
    b.setCell(0, 0, 1);
    b.setCell(1, 1, 1);
    p.update(b, 0, 0, false);  // row 0 and column 0 only
    EXPECT_TRUE(p.rowDone(0));
    EXPECT_TRUE(p.columnDone(0));
    EXPECT_FALSE(p.rowDone(1));
    EXPECT_FALSE(p.columnDone(1));
    // The board already equals the solution, but lines that were not updated keep their old state,
    // so a caller has to name each line it changed.
    EXPECT_FALSE(p.isSolved());
    p.update(b, 1, -1, false);  // column 1, every row
    // Row 0 and column 0 were judged by the first update, and this one adds column 1 and the
    // remaining rows.
    EXPECT_TRUE(p.isSolved());
}

// The board has the run of 2 but not the 3, and it holds no "x". The last argument alone decides
// whether the finished run counts: its number is done with false and not with true. A line that
// matches its whole clue needs no "x" even with true, as the swapped diagonal above shows.
TEST_F(ClueProgressTest, EndsWithXChangesPartialNumbers) {
    auto wide = PuzzleSolution::fromBoard(Board::fromRows(
        {"11.111....", "..........", "..........", "..........", "..........", "..........", "..........",
         "..........", "..........", ".........."}));
    ClueProgress p(wide);
    Board b(10);
    b.setCell(0, 0, 1);
    b.setCell(1, 0, 1);
    p.update(b, -1, -1, false);
    EXPECT_EQ(p.rowState(0).numberDone, std::vector<bool>({true, false}));
    p.update(b, -1, -1, true);
    EXPECT_EQ(p.rowState(0).numberDone, std::vector<bool>({false, false}));
}

}  // namespace
