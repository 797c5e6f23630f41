#pragma once

#include <functional>
#include <optional>

class Board;
class PuzzleSolution;

// The play screen's hint choice: one cell that is wrong or still missing, by priority, never a
// cell that already carries a badge. Engine-free.
struct HintPicker {
    enum class Badge { NOTICE, CHECK };  // "badge_notice.png", "check_small.png"

    struct Hint {
        int column = 0;
        int row = 0;
        Badge badge = Badge::NOTICE;
    };

    using Badged = std::function<bool(int column, int row)>;
    // An index in [0, count).
    using Pick = std::function<int(int count)>;

    // 1 filled on empty, 2 crossed on filled, 3 empty on filled, 4 marked on filled, 5 marked on
    // empty; 0 for a cell that agrees with the solution.
    static int priorityOf(int boardValue, int solutionValue);
    static Badge badgeOf(int priority) { return priority == 3 ? Badge::CHECK : Badge::NOTICE; }
    static const char* frameName(Badge badge);
    // 0.5 for side 30, 0.75 for 25 to 29, 1 below.
    static float badgeScale(int side);

    // Of the first non-empty priority list (cells in reading order), entry pick(count); without
    // `pick`, rand() % count.
    static std::optional<Hint> pick(const Board& board, const PuzzleSolution& solution, const Badged& badged,
                                    const Pick& pick = nullptr);
    static bool hasCandidate(const Board& board, const PuzzleSolution& solution, const Badged& badged);
};
