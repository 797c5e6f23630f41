/*
 * Turns a line of cells into run lengths, writes those as a label and picks the colour of each
 * number. Rows and columns share one writer that differs only in the separator, and it records
 * where each number lies in the text so that numbers can be addressed singly.
 */
#include "Classes/logic/LineClues.h"

namespace {

LineClues::Text writeClue(const LineClues::Clue& clue, char separator) {
    LineClues::Text out;
    for (int n : clue) {
        std::string digits = std::to_string(n);
        int start = static_cast<int>(out.text.size());
        out.text += digits;
        // The range leaves out the separator: "2 14 1" gives (0,1), (2,4) and (5,6).
        out.ranges.emplace_back(start, start + static_cast<int>(digits.size()));
        out.text += separator;
    }
    // Drops the last separator; an empty clue has none to drop.
    if (!out.text.empty()) out.text.pop_back();
    return out;
}

}  // namespace

LineClues::Clue LineClues::runs(const int* cells, int length, int stride, bool (*counts)(int value)) {
    Clue clue;
    int run = 0;
    for (int i = 0; i < length; ++i) {
        if (counts(cells[i * stride])) {
            ++run;
        } else if (run > 0) {
            clue.push_back(run);
            run = 0;
        }
    }
    // A run that reaches the last cell has no later cell to close it.
    if (run > 0) clue.push_back(run);
    if (clue.empty()) clue.push_back(0);
    return clue;
}

LineClues::Clue LineClues::fromSolution(const int* cells, int length, int stride) {
    return runs(cells, length, stride, [](int v) { return v != 0; });
}

LineClues::Text LineClues::rowText(const Clue& clue) {
    return writeClue(clue, ' ');
}

LineClues::Text LineClues::columnText(const Clue& clue) {
    return writeClue(clue, '\n');
}

engine::Color3B LineClues::color(int number, int lineIndex, bool done) {
    if (number < 10) return done ? engine::Color3B(71, 71, 71) : engine::Color3B(1, 175, 152);
    // Two-digit numbers alternate by line so neighbouring ones read apart.
    if (lineIndex % 2 == 0) return done ? engine::Color3B(101, 71, 71) : engine::Color3B(254, 118, 75);
    return done ? engine::Color3B(100, 100, 71) : engine::Color3B(252, 173, 85);
}
