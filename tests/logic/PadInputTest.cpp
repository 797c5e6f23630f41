/*
 * Runs PadInput's key map, point-to-direction test and cursor step against tables of inputs and
 * expected results, with no engine or window. Those three are called on the class itself and keep
 * nothing between calls. Key pairing needs an instance, because it remembers which codes are down,
 * so the order of the calls in that test matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Classes/logic/PadInput.h"

namespace {

using ArrowDir = PadInput::ArrowDir;
using CursorType = Board::CursorType;
using Cell = BoardGeometry::Cell;

TEST(PadInput, KeyboardMap) {
    struct Case {
        int code;
        ArrowDir dir;
        CursorType tool;
    } cases[] = {
        {23, ArrowDir::LEFT, CursorType::NONE},  {36, ArrowDir::LEFT, CursorType::NONE},
        {24, ArrowDir::RIGHT, CursorType::NONE}, {38, ArrowDir::RIGHT, CursorType::NONE},
        {25, ArrowDir::UP, CursorType::NONE},    {34, ArrowDir::UP, CursorType::NONE},
        {26, ArrowDir::DOWN, CursorType::NONE},  {40, ArrowDir::DOWN, CursorType::NONE},
        {32, ArrowDir::NONE, CursorType::FILL},  {161, ArrowDir::NONE, CursorType::FILL},
        {117, ArrowDir::NONE, CursorType::MARK}, {7, ArrowDir::NONE, CursorType::X},
        {6, ArrowDir::NONE, CursorType::NONE},   {0, ArrowDir::NONE, CursorType::NONE},
        {35, ArrowDir::NONE, CursorType::NONE},  {37, ArrowDir::NONE, CursorType::NONE},
    };
    for (const Case& c : cases) {
        PadInput::KeyAction a = PadInput::mapKey(c.code);
        EXPECT_EQ(a.direction, c.dir) << c.code;
        EXPECT_EQ(a.tool, c.tool) << c.code;
        // A key counts as handled when it gives a direction or a tool. Codes 6, 0, 35 and 37 give
        // neither, so the expected value is false for them.
        EXPECT_EQ(a.handled(), c.dir != ArrowDir::NONE || c.tool != CursorType::NONE) << c.code;
    }
}

TEST(PadInput, KeyPairing) {
    PadInput keys;
    // A release without its press does not count.
    EXPECT_FALSE(keys.release(24));
    EXPECT_TRUE(keys.press(24));
    // The keyboard's own repeat presses are ignored.
    EXPECT_FALSE(keys.press(24));
    EXPECT_FALSE(keys.press(24));
    EXPECT_TRUE(keys.isDown(24));
    EXPECT_TRUE(keys.release(24));
    EXPECT_FALSE(keys.release(24));
    EXPECT_TRUE(keys.press(161));
    EXPECT_TRUE(keys.press(23));
    // The codes come back in ascending order although 161 was pressed before 23, and 24 is absent
    // because it was already released.
    EXPECT_EQ(keys.releaseAll(), std::vector<int>({23, 161}));
    // releaseAll forgot the held codes, so a late release is ignored and the next press of 161
    // counts as a first one.
    EXPECT_FALSE(keys.release(161));
    EXPECT_TRUE(keys.press(161));
}

TEST(PadInput, DirectionUnderAPoint) {
    struct Case {
        float x, y;
        ArrowDir dir;
    } cases[] = {
        {163.5f, 300, ArrowDir::UP},    {300, 163.5f, ArrowDir::RIGHT},   {163.5f, 10, ArrowDir::DOWN},
        {10, 163.5f, ArrowDir::LEFT},   {163.5f, 163.5f, ArrowDir::NONE}, {263.5f, 263.5f, ArrowDir::NONE},
        {63.5f, 63.5f, ArrowDir::NONE}, {200, 250, ArrowDir::UP},         {335, 0, ArrowDir::RIGHT},
    };
    // The larger offset from the centre (163.5, 163.5) decides, with y growing upwards. (200, 250)
    // is 36.5 right and 86.5 up, so UP; equal offsets such as (263.5, 263.5) give NONE.
    for (const Case& c : cases) EXPECT_EQ(PadInput::directionAt({c.x, c.y}), c.dir) << c.x << "," << c.y;
}

TEST(PadInput, CursorStepsWrapAround) {
    // From {-1, -1} the step lands on the first cell, not on column 0 of row -1.
    EXPECT_EQ(PadInput::step({-1, -1}, ArrowDir::RIGHT, 10), (Cell{0, 0}));
    // Rows count downwards, so UP lowers the row, and row 0 of 10 wraps to 9.
    EXPECT_EQ(PadInput::step({3, 0}, ArrowDir::UP, 10), (Cell{3, 9}));
    EXPECT_EQ(PadInput::step({9, 4}, ArrowDir::RIGHT, 10), (Cell{0, 4}));
    EXPECT_EQ(PadInput::step({0, 4}, ArrowDir::LEFT, 15), (Cell{14, 4}));
    EXPECT_EQ(PadInput::step({2, 29}, ArrowDir::DOWN, 30), (Cell{2, 0}));
    EXPECT_EQ(PadInput::step({2, 5}, ArrowDir::DOWN, 30), (Cell{2, 6}));
}

}  // namespace
