/*
 * Checks how a board becomes a text code and back. The bytes are two side lengths followed by one
 * bit per cell, row by row from the lowest bit, and the text is base64 with "-", "_" and "." in
 * place of "+", "/" and "=". The tests build their expected and their malformed codes from the
 * plain base64 encoder through modified(). Decoding must refuse foreign characters, wrong lengths
 * and a header that does not fit the length.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Classes/logic/PuzzleCode.h"
#include "Classes/logic/PuzzleSolution.h"
#include "engine/base/Base64.h"

namespace {

Board randomBoard(int side, unsigned seed) {
    // A fixed seed gives the same cells on every run, so a failure can be repeated.
    std::mt19937 rng(seed);
    Board b(side);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) b.setCell(c, r, static_cast<int>(rng() & 1));
    return b;
}

std::string modified(std::string s) {
    // Each character is tested once against its old value, so a replaced one is not replaced
    // again.
    for (char& ch : s) ch = ch == '+' ? '-' : ch == '/' ? '_' : ch == '=' ? '.' : ch;
    return s;
}

TEST(PuzzleCode, LengthsOfEverySide) {
    // Side 10 needs 100 bits, which is 13 bytes, plus 2 for the header. Those 15 bytes make five
    // groups of three and so 20 characters. Side 15 has 31 bytes, which round up to eleven groups
    // and 44 characters.
    EXPECT_EQ(PuzzleCode::codeLength(10), 20);
    EXPECT_EQ(PuzzleCode::codeLength(15), 44);
    EXPECT_EQ(PuzzleCode::codeLength(20), 72);
    EXPECT_EQ(PuzzleCode::codeLength(25), 108);
    EXPECT_EQ(PuzzleCode::codeLength(30), 156);
    // A side that no board may have gives 0 instead of a computed length.
    EXPECT_EQ(PuzzleCode::codeLength(12), 0);
    EXPECT_EQ(PuzzleCode::byteLength(10), 15);
    EXPECT_EQ(PuzzleCode::byteLength(15), 31);
    EXPECT_EQ(PuzzleCode::byteLength(20), 52);
    EXPECT_EQ(PuzzleCode::byteLength(25), 81);
    EXPECT_EQ(PuzzleCode::byteLength(30), 115);
}

TEST(PuzzleCode, BitOrderOfTheCells) {
    Board cells(10);
    cells.setCell(0, 0, 1);
    std::vector<uint8_t> bytes = PuzzleCode::toBytes(cells);
    std::vector<uint8_t> expected(15, 0);
    // Both header bytes hold the side, and the first cell is the lowest bit of the byte after
    // them.
    expected[0] = expected[1] = 10;
    expected[2] = 1;
    EXPECT_EQ(bytes, expected);
    // Row 1, column 0 is stream position 10: bit 2 of byte 3.
    cells.setCell(0, 1, 1);
    EXPECT_EQ(PuzzleCode::toBytes(cells)[3], 0x04);

    std::string code = PuzzleCode::encode(cells);
    EXPECT_EQ(code, modified(engine::base64Encode(PuzzleCode::toBytes(cells))));
    Board decoded;
    ASSERT_TRUE(PuzzleCode::decode(code, decoded));
    EXPECT_EQ(decoded, cells);
}

TEST(PuzzleCode, RoundTripEverySide) {
    for (int side : {10, 15, 20, 25, 30}) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            // The sides differ by less than 31, so no two rounds share a seed.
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
    ASSERT_TRUE(PuzzleCode::isValid(good));
    std::vector<std::string> bad;
    // The standard alphabet's own characters are not the code's.
    std::string standard = engine::base64Encode(PuzzleCode::toBytes(cells));
    // Side 15 takes 31 bytes, so this text ends in "==" and differs from the valid code whatever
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
    // Index 43 is the last of the 44 characters, so the length still fits and only the fill is
    // wrong.
    s[43] = 'A';  // the fill replaced by data
    bad.push_back(s);
    // Wrong lengths.
    bad.push_back(good.substr(0, 43));
    bad.push_back(good + "A");
    bad.push_back(good.substr(0, 42));
    bad.push_back("");
    bad.push_back("AAAA");
    for (const std::string& b : bad) EXPECT_FALSE(PuzzleCode::isValid(b)) << b;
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
    // The header is true to its contents here: 144 cells are 18 bytes. The code is refused because
    // 12 is not a side in use.
    real12[0] = real12[1] = 12;
    EXPECT_FALSE(PuzzleCode::isValid(modified(engine::base64Encode(real12))));
    // Not square.
    std::vector<uint8_t> oblong(15, 0);
    // Fifteen bytes again give the length of side 10 and the first header byte agrees, so only the
    // second can cause the refusal.
    oblong[0] = 10;
    oblong[1] = 15;
    EXPECT_FALSE(PuzzleCode::isValid(modified(engine::base64Encode(oblong))));
    // Bigger than any board.
    std::vector<uint8_t> huge(115, 0);
    // 115 bytes is the size for side 30, so the length passes and the 40 in the header has to be
    // caught.
    huge[0] = huge[1] = 40;
    EXPECT_FALSE(PuzzleCode::isValid(modified(engine::base64Encode(huge))));
}

}  // namespace
