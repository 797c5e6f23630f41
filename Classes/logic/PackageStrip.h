#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Which packages the title screen's strip shows and in which order.
class PackageStrip {
public:
    // The strip is left as it is when the package list names exactly the packages it shows, in
    // any order (also when both are empty).
    static bool showsSameSet(const std::vector<std::string>& listed, const std::vector<std::string>& shown);

    // Unfinished packages and the user puzzles come first; completed ones (and packages without
    // puzzles) after them.
    static bool comesFirst(bool isUserPuzzles, int clearedCount, int puzzleCount);

    // The strip's order of entries given whether each comes first: the first ones, then the
    // others, each group in list order. Indexes into `first`.
    static std::vector<std::size_t> order(const std::vector<bool>& first);
};
