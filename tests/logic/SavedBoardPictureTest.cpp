// The picture a board in progress is saved as, encoded and decoded in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/logic/SavedBoard.h"
#include "engine/base/Image.h"
#include "tests/support/CapturedLog.h"

namespace {

// It must stay different from 0 to 3, the values a decode can write, or a written cell would count
// as untouched.
constexpr int kUntouched = 7;  // no cell value: shows which cells a decode wrote

// Takes four bytes per pixel. The check is EXPECT because the fatal ASSERT macros only work in
// functions that return void.
std::vector<unsigned char> pngOf(int w, int h, const std::vector<unsigned char>& rgba) {
    std::vector<unsigned char> png;
    EXPECT_TRUE(engine::Image::encodePNG(rgba.data(), w, h, true, false, png));
    return png;
}

bool logged(const testing_support::CapturedLog& log, const std::string& text) {
    for (const std::string& line : log.lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// A full 30 by 30 cell array filled with the marker before a decode. count() gives the cells that
// still hold it, so 900 means that the decode wrote nothing.
struct Untouched {
    Untouched() {
        for (auto& row : cells)
            for (int& c : row) c = kUntouched;
    }
    int count() const {
        int n = 0;
        for (auto& row : cells)
            for (int c : row) n += c == kUntouched;
        return n;
    }
    SavedBoard::Cells cells;
};

// Only the alpha byte tells the values apart: empty is 0, filled 255, '?' 144 and the cross 1. The
// 16 bytes compared are the four pixels of the top row.
TEST(SavedBoardPicture, EachValueIsABlackPixelWithItsAlpha) {
    Board board = Board::fromRows({".#?x", "....", "....", "...."});
    std::vector<unsigned char> png;
    ASSERT_TRUE(SavedBoard::encode(board, png));
    engine::Image img;
    ASSERT_TRUE(img.initWithImageData(png.data(), png.size()));
    ASSERT_EQ(img.getFormat(), engine::Image::Format::RGBA8888);
    ASSERT_EQ(img.getWidth(), 4);
    const unsigned char* p = img.getData();
    EXPECT_EQ(std::vector<int>(p, p + 16),
              (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 144, 0, 0, 0, 1}));
}

// A decode writes only as many cells as the picture has pixels. The 12 by 12 picture must leave
// the other 756 of the 900 cells at the marker.
TEST(SavedBoardPicture, BothBoardFormsRoundTrip) {
    SavedBoard::Cells cells = {};
    // Mixes all four values: row 0 starts 0, 3, 2, 1.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) cells[y][x] = (x * 7 + y * 3) % 4;
    std::vector<unsigned char> png;
    ASSERT_TRUE(SavedBoard::encode(cells, 12, png));
    Untouched back;
    ASSERT_TRUE(SavedBoard::decode(png.data(), png.size(), back.cells));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(back.cells[y][x], x < 12 && y < 12 ? cells[y][x] : kUntouched) << x << "," << y;

    // A smaller picture leaves the rest of a Board as it was.
    Board board = Board::fromRows({"xxxx", "xxxx", "xxxx", "xxxx"});
    // No two cells are equal, so swapped rows and columns would show in the result.
    Board small = Board::fromRows({"#?", ".x"});
    ASSERT_TRUE(SavedBoard::encode(small, png));
    ASSERT_TRUE(SavedBoard::decode(png.data(), png.size(), board));
    EXPECT_EQ(board, Board::fromRows({"#?xx", ".xxx", "xxxx", "xxxx"}));
}

// A picture without alpha, one too wide, one too high, bytes that are no picture, and no bytes at
// all. Each must be refused before the first cell is written, because a 31st column or row has no
// place in the array.
TEST(SavedBoardPicture, ForeignBytesDecodeToNothing) {
    std::vector<unsigned char> rgb;
    const unsigned char three[12] = {};
    ASSERT_TRUE(engine::Image::encodePNG(three, 2, 2, false, false, rgb));
    const std::vector<unsigned char> junk = {'n', 'o', 't'};
    const std::vector<std::vector<unsigned char>> inputs = {
        rgb,
        pngOf(31, 1, std::vector<unsigned char>(31 * 4, 255)),
        pngOf(1, 40, std::vector<unsigned char>(40 * 4, 255)),
        junk,
        {},
    };
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        // A new log for each input, so that a message from an earlier one cannot satisfy the check
        // below.
        testing_support::CapturedLog log;
        Untouched board;
        EXPECT_FALSE(SavedBoard::decode(inputs[i].data(), inputs[i].size(), board.cells));
        EXPECT_EQ(board.count(), 900);
        EXPECT_TRUE(logged(log, "Assert failed"));
    }
}

// A bad cell does not stop the save: encode logs it, stores 0 and still returns true, and its
// neighbour keeps its value. A side of 31 is more than the array holds and makes encode return
// false.
TEST(SavedBoardPicture, AValueOutsideTheFourIsReportedAndStoredAsEmpty) {
    SavedBoard::Cells cells = {};
    cells[0][0] = 5;
    cells[0][1] = 1;
    testing_support::CapturedLog log;
    std::vector<unsigned char> png;
    ASSERT_TRUE(SavedBoard::encode(cells, 2, png));
    EXPECT_TRUE(logged(log, "board[i][j] != 0, 1, 2, 3"));
    SavedBoard::Cells back = {};
    ASSERT_TRUE(SavedBoard::decode(png.data(), png.size(), back));
    EXPECT_EQ(back[0][0], 0);
    EXPECT_EQ(back[0][1], 1);
    EXPECT_FALSE(SavedBoard::encode(cells, 31, png));
}

}  // namespace
