// The maker's solver request and the reading of its answer, the upload address and its name encoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/logic/Board.h"
#include "Classes/logic/LineClues.h"
#include "Classes/logic/MakerClues.h"
#include "Classes/logic/MakerUpload.h"
#include "Classes/logic/PuzzleCode.h"

namespace {

using Clue = LineClues::Clue;
using Cell = MakerUpload::Cell;

TEST(MakerUpload, SolverRequestText) {
    // A line without filled cells is given as the single clue 0, so the request holds ten lists of
    // one element for each side, not ten empty lists.
    const std::vector<Clue> empty(10, Clue{0});
    std::string zeros = "[0]";
    for (int i = 1; i < 10; ++i) zeros += ",[0]";
    EXPECT_EQ("solve( {\"l\":[" + zeros + "],\"t\":[" + zeros + "]} )",
              MakerUpload::solverRequest(empty, empty));

    // Every non-empty cell belongs to a run, whichever character it was drawn with. Row 3, "#?##",
    // is therefore one run of 4, and column 1, read downwards as "#", ".", "x", "?", gives 1 and
    // then 2.
    Board b = Board::fromRows({"##.#", "....", ".x..", "#?##"});
    std::vector<Clue> rows, columns;
    for (int i = 0; i < 4; ++i) {
        rows.push_back(MakerClues::rowRuns(b, i));
        columns.push_back(MakerClues::columnRuns(b, i));
    }
    EXPECT_EQ("solve( {\"l\":[[2,1],[0],[1],[4]],\"t\":[[1,1],[1,2],[1],[1,1]]} )",
              MakerUpload::solverRequest(rows, columns));
}

// A 10 x 10 drawing with its first row and the first cell of the second row filled (11 cells).
Board elevenCells() {
    // The eleventh cell matters: a drawing of ten filled cells is never reported unique, even when
    // the answer agrees with it everywhere, as the ten-cell case below shows.
    std::vector<std::string> rows(10, "..........");
    rows[0] = "##########";
    rows[1] = "#.........";
    return Board::fromRows(rows);
}

// The answer a solver gives for `b` with every cell decided, then the separator and `point`.
std::string answerFor(const Board& b, const std::string& point = "") {
    // Cells go row after row, so cell (c, r) stands at r * side + c. Any value other than 0 is
    // written as '1'.
    std::string cells;
    for (int r = 0; r < b.side(); ++r)
        for (int c = 0; c < b.side(); ++c) cells += b.cell(c, r) != 0 ? '1' : '0';
    // The prefix is nine characters long, which is where the 9 in the offsets of the table below
    // comes from.
    return "pulo://s/" + cells + "/" + point;
}

TEST(MakerUpload, AnswerTable) {
    const Board drawing = elevenCells();
    const std::string exact = answerFor(drawing);
    // Cuts the exact answer to the prefix and its 100 cells, overwrites one cell and puts the
    // separator back. For column 5, row 5 the changed character is at 9 + 5 * 10 + 5 = 64.
    auto with = [&exact](int column, int row, char c, const std::string& point = "") {
        std::string s = exact.substr(0, 9 + 100);
        s[9 + row * 10 + column] = c;
        return s + "/" + point;
    };
    std::vector<std::string> tenRows(10, "..........");
    tenRows[0] = "##########";
    const Board tenCells = Board::fromRows(tenRows);
    // A badge has two sources: a cell whose answer contradicts the drawing, or a filled one left
    // '?', and the pointed-out cell if it lies on the board. An empty cell left '?' spoils
    // uniqueness without a badge of its own. A cell found by both is listed once. The case cut to
    // 109 characters lacks only the final separator, and that is enough to make it no answer.
    const struct {
        const char* name;
        Board drawing;
        std::string answer;
        bool unique;
        std::vector<Cell> badges;
    } cases[] = {
        {"every cell decided as drawn", drawing, exact, true, {}},
        {"a filled cell undetermined", drawing, with(3, 0, '?'), false, {{3, 0}}},
        {"a filled cell answered empty", drawing, with(3, 0, '0'), false, {{3, 0}}},
        {"an empty cell answered filled", drawing, with(5, 5, '1'), false, {{5, 5}}},
        {"an empty cell undetermined: no badge", drawing, with(5, 5, '?'), false, {}},
        {"the pointed-out cell gets a badge", drawing, with(5, 5, '?', "7,8"), false, {{7, 8}}},
        {"a pointed-out cell with a badge already", drawing, with(3, 0, '?', "3,0"), false, {{3, 0}}},
        {"a point off the board", drawing, with(5, 5, '?', "10,2"), false, {}},
        {"a negative point", drawing, with(5, 5, '?', "-1,2"), false, {}},
        {"no comma: both are the whole text", drawing, with(5, 5, '?', "4"), false, {{4, 4}}},
        {"an empty point is no cell", drawing, with(5, 5, '?', ""), false, {}},
        {"an unreadable point is no cell", drawing, with(5, 5, '?', "a,b"), false, {}},
        {"a huge point stays in range", drawing, with(5, 5, '?', "99999999999999999999,1"), false, {}},
        {"a point is read only when not unique", drawing, exact + "1,1", true, {}},
        {"ten cells are too few", tenCells, answerFor(tenCells), false, {}},
        {"too short: no answer", drawing, exact.substr(0, 9 + 100), false, {}},
        {"empty message", drawing, "", false, {}},
    };
    for (const auto& c : cases) {
        const MakerUpload::Verdict v = MakerUpload::readAnswer(c.answer, c.drawing);
        EXPECT_EQ(c.unique, v.unique) << c.name;
        EXPECT_EQ(c.badges, v.badges) << c.name;
    }
}

TEST(MakerUpload, ReadPointIsBounded) {
    // Each half is read as a leading number: blanks before it and text after it are ignored, and a
    // half without a number gives -1, which is off the board. Without a comma the whole text
    // serves for both halves. Numbers too large for an int stop at its limits; the lower one is
    // written as a subtraction because 2147483648 itself does not fit an int.
    const struct {
        const char* text;
        Cell cell;
    } cases[] = {
        {"3,4", {3, 4}},   {" 3, 4", {3, 4}},
        {"3x,4y", {3, 4}}, {"7", {7, 7}},
        {"", {-1, -1}},    {",", {-1, -1}},
        {"5,", {5, -1}},   {"+2,-0", {2, 0}},
        {"x", {-1, -1}},   {"99999999999999999999,-99999999999999999999", {2147483647, -2147483647 - 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.cell, MakerUpload::readPoint(c.text)) << c.text;
}

TEST(MakerUpload, WebPuzzleCodeOfADrawing) {
    // Marks and crosses are cells of the picture as well.
    for (int side : {10, 15, 20, 25, 30}) {
        Board drawing(side);
        Board picture(side);
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) {
                // Mixes empty cells with the values 1 to 3. In row 0, column 0 gives 1, column 1
                // gives 0 (3 % 5 is not below 2) and column 2 gives 3 (6 % 5 is 1, then 1 + 2 %
                // 3).
                const int v = (r * 7 + c * 3) % 5 < 2 ? 1 + (r + c) % 3 : 0;
                drawing.setCell(c, r, v);
                picture.setCell(c, r, v != 0 ? 1 : 0);
            }
        Board decoded;
        ASSERT_TRUE(PuzzleCode::decode(PuzzleCode::encode(drawing), decoded)) << side;
        EXPECT_EQ(picture, decoded) << side;
    }
    Board single(10);
    single.setCell(0, 0, 3);
    // Two bytes hold the side, then 100 cells at one bit each take 13 more. The first cell is the
    // lowest bit of the third byte, and its value 3 still sets just that bit.
    std::vector<uint8_t> bytes(15, 0);
    bytes[0] = bytes[1] = 10;
    bytes[2] = 1;
    EXPECT_EQ(bytes, PuzzleCode::toBytes(single));
}

TEST(MakerUpload, URLEncode2Table) {
    // destSize includes the closing NUL. "a&" would need 1 + 3 + 1 = 5 bytes, so with 4 the whole
    // result is dropped, while "&" alone fits exactly.
    const struct {
        std::string in;
        int destSize;
        std::string out;
    } cases[] = {
        {"AZaz09", 64, "AZaz09"},
        {"*-._", 64, "*-._"},
        {"a b", 64, "a+b"},
        {"Tom & Jerry", 64, "Tom+%26+Jerry"},
        {"\xed\x95\x9c", 64, "%ED%95%9C"},
        {"~/?=%+", 64, "%7E%2F%3F%3D%25%2B"},
        {std::string("a\0b", 3), 64, "a%00b"},
        {"abc", 3, "ab"},  // the NUL must fit: copying stops
        {"abc", 1, ""},
        {"a&", 4, ""},  // an escape without room gives nothing
        {"&", 4, "%26"},
        {"\xe3\x81\x82", 12, "%E3%81%82"},  // four times the bytes always holds the name
    };
    for (const auto& c : cases) {
        // Four extra bytes behind the stated size act as a guard: a write past the end would
        // change one of the '#'.
        std::vector<char> dest(c.destSize + 4, '#');
        // The length is passed separately since the input may contain a NUL. The returned count
        // leaves out the closing NUL, hence n + 1 in the size check.
        const int n = URLEncode2(c.in.data(), static_cast<int>(c.in.size()), dest.data(), c.destSize);
        EXPECT_EQ(c.out, std::string(dest.data(), n)) << c.in;
        EXPECT_LE(n + 1, c.destSize) << c.in;
        // Nothing written past the destination.
        for (size_t i = c.destSize; i < dest.size(); ++i) EXPECT_EQ('#', dest[i]) << c.in;
    }
    char dest[8] = "#######";
    EXPECT_EQ(0, URLEncode2(nullptr, 3, dest, 8));
    EXPECT_EQ(0, URLEncode2("abc", 0, dest, 8));
    EXPECT_EQ(0, URLEncode2("abc", -1, dest, 8));
    EXPECT_EQ(0, URLEncode2("abc", 3, nullptr, 8));
    EXPECT_EQ(0, URLEncode2("abc", 3, dest, 0));
    EXPECT_EQ('#', dest[0]);  // bad arguments write nothing
}

TEST(MakerUpload, UploadAddress) {
    // The '&' in the name has to be escaped, or it would end the name parameter early. An empty
    // name keeps its key with nothing after it.
    EXPECT_EQ("http://h/app/upload-puzzle?img=CODE&name=Kim+Z%26z9&lang=ko",
              MakerUpload::uploadAddress("http://h/app", "CODE", "Kim Z&z9", "ko"));
    EXPECT_EQ("http://h/upload-puzzle?img=C.-_&name=&lang=en",
              MakerUpload::uploadAddress("http://h", "C.-_", "", "en"));
}

}  // namespace
