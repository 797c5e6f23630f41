#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Types.h"

// Clue numbers of one line and how they are written and coloured.
class LineClues {
public:
    using Clue = std::vector<int>;
    // Half-open letter ranges of each number in its label, in the order of the numbers.
    using Ranges = std::vector<std::pair<int, int>>;

    struct Text {
        std::string text;
        Ranges ranges;
    };

    // Lengths of the maximal runs of cells for which `counts` holds, in order; [0] without any.
    static Clue runs(const int* cells, int length, int stride, bool (*counts)(int value));

    // Runs of cells with a non-zero value (a solution line: 1 filled, 0 empty), read from
    // `cells` with `stride` between neighbours. An empty line gives [0].
    static Clue fromSolution(const int* cells, int length, int stride = 1);

    // Row clues stand side by side ("2 14 1"), column clues one under the other ("2\n14\n1").
    static Text rowText(const Clue& clue);
    static Text columnText(const Clue& clue);

    // The colour of one clue number; the line index is the row or column index from 0.
    static engine::Color3B color(int number, int lineIndex, bool done);
};
