#pragma once

#include <vector>

#include "Classes/logic/LineClues.h"

// Checks one painted line against its clue: whether the line is done and which numbers can be
// shown as done while the player is still painting.
class LineCheck {
public:
    struct Result {
        bool done = false;
        std::vector<bool> numberDone;  // one per clue number
    };

    // Lengths of the runs of filled or marked cells, in order; [0] without any run.
    static std::vector<int> paintedRuns(const int* cells, int length, int stride = 1);

    // `cells` holds board values (0 empty, 1 filled, 2 marked, 3 crossed) with `stride` between
    // neighbours. A run is confirmed from an edge only while crossed cells alone lie between the
    // edge and it, and only when a crossed cell (or, without `endsWithX`, an empty cell) closes it.
    static Result check(const int* cells, int length, const LineClues::Clue& clue, bool endsWithX,
                        int stride = 1);
    // The same into `out`, reusing its storage (the board's lines are rechecked on every move).
    static void check(const int* cells, int length, const LineClues::Clue& clue, bool endsWithX, int stride,
                      Result& out);

    // Whether the painted runs equal the clue, without building them.
    static bool runsMatch(const int* cells, int length, const LineClues::Clue& clue, int stride = 1);
};
