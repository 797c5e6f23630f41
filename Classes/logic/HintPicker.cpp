/*
 * Compares board and solution cell by cell, files each disagreeing cell that has no badge under
 * its priority, and returns one entry of the lowest-numbered list that holds any. The badge comes
 * from the priority when the cell is filed. hasCandidate runs the same selection with a fixed
 * index, so both agree on whether a hint exists.
 */
#include "Classes/logic/HintPicker.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Classes/logic/Board.h"
#include "Classes/logic/PuzzleSolution.h"

int HintPicker::priorityOf(int boardValue, int solutionValue) {
    using T = Board::CursorType;
    const bool filled = solutionValue != 0;
    switch (static_cast<T>(boardValue)) {
        case T::FILL:
            return filled ? 0 : 1;
        case T::X:
            return filled ? 2 : 0;
        case T::NONE:
            return filled ? 3 : 0;
        case T::MARK:
            return filled ? 4 : 5;
    }
    return 0;
}

const char* HintPicker::frameName(Badge badge) {
    return badge == Badge::CHECK ? "check_small.png" : "badge_notice.png";
}

float HintPicker::badgeScale(int side) {
    if (side >= 30) return 0.5f;
    if (side >= 25) return 0.75f;
    return 1.f;
}

std::optional<HintPicker::Hint> HintPicker::pick(const Board& board, const PuzzleSolution& solution,
                                                 const Badged& badged, const Pick& pickIndex) {
    // Indexed by priority; list 0 stays empty because 0 means the cell agrees.
    std::vector<Hint> lists[6];
    // The smaller side keeps both look-ups inside their grids when the sizes differ.
    const int side = std::min(board.side(), solution.side());
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            if (badged && badged(c, r)) continue;
            const int priority = priorityOf(board.cell(c, r), solution.cell(c, r));
            if (priority) lists[priority].push_back(Hint{c, r, badgeOf(priority)});
        }
    for (int p = 1; p <= 5; ++p) {
        const int count = static_cast<int>(lists[p].size());
        if (count == 0) continue;
        int i = pickIndex ? pickIndex(count) : std::rand() % count;
        // An index outside the list falls back to its first cell in reading order.
        if (i < 0 || i >= count) i = 0;
        return lists[p][i];
    }
    return std::nullopt;
}

bool HintPicker::hasCandidate(const Board& board, const PuzzleSolution& solution, const Badged& badged) {
    // The fixed index leaves the rand() sequence untouched.
    return pick(board, solution, badged, [](int) { return 0; }).has_value();
}
