/*
 * Checks the three steps that turn a solution line into drawn clues: counting its runs, joining
 * the numbers into text, and colouring each number. Each step is tested alone on literal input, so
 * a failure points at one of them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Classes/logic/LineClues.h"

namespace {

TEST(LineClues, CluesFromSolutionLines) {
    std::vector<int> row = {1, 1, 0, 1, 0, 0, 1, 1, 1, 1};
    EXPECT_EQ(LineClues::fromSolution(row.data(), 10), std::vector<int>({2, 1, 4}));
    std::vector<int> empty(10, 0);
    // A line without filled cells has the clue 0, not an empty list.
    EXPECT_EQ(LineClues::fromSolution(empty.data(), 10), std::vector<int>({0}));
    std::vector<int> full(30, 1);
    EXPECT_EQ(LineClues::fromSolution(full.data(), 30), std::vector<int>({30}));
}

TEST(LineClues, TextAndLetterRanges) {
    LineClues::Text row = LineClues::rowText({2, 14, 1});
    EXPECT_EQ(row.text, "2 14 1");
    // Each range is a start and an end one past the last letter, without the separator: 14 covers
    // letters 2 and 3, so its range is 2 to 4.
    EXPECT_EQ(row.ranges, (LineClues::Ranges{{0, 1}, {2, 4}, {5, 6}}));
    LineClues::Text col = LineClues::columnText({2, 14, 1});
    EXPECT_EQ(col.text, "2\n14\n1");
    // A line break takes one letter just as a space does, so rows and columns share the same
    // ranges.
    EXPECT_EQ(col.ranges, row.ranges);
    LineClues::Text zero = LineClues::rowText({0});
    EXPECT_EQ(zero.text, "0");
    EXPECT_EQ(zero.ranges, (LineClues::Ranges{{0, 1}}));
    // Fifteen single cells, the most a line of 30 holds.
    LineClues::Text many = LineClues::rowText(std::vector<int>(15, 1));
    // Fifteen digits and fourteen separators.
    EXPECT_EQ(many.text.size(), 29u);
    EXPECT_EQ(many.ranges.back(), std::make_pair(28, 29));
}

TEST(LineClues, Colours) {
    using engine::Color3B;
    // Numbers from 10 up change colour between even and odd lines, in both the open and the done
    // shade; 9 looks the same on either.
    struct Case {
        int number, line;
        bool done;
        Color3B colour;
    } cases[] = {
        {0, 0, true, {71, 71, 71}},     {9, 1, false, {1, 175, 152}},   {9, 0, false, {1, 175, 152}},
        {10, 0, false, {254, 118, 75}}, {10, 0, true, {101, 71, 71}},   {12, 1, false, {252, 173, 85}},
        {12, 1, true, {100, 100, 71}},  {30, 2, false, {254, 118, 75}}, {11, 29, true, {100, 100, 71}},
    };
    for (const Case& c : cases) EXPECT_EQ(LineClues::color(c.number, c.line, c.done), c.colour) << c.number;
}

}  // namespace
