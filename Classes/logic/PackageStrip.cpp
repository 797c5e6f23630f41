/*
 * Decides whether the strip needs rebuilding, and sorts its entries into two groups without
 * disturbing the list order inside each.
 */
#include "Classes/logic/PackageStrip.h"

#include <algorithm>

bool PackageStrip::showsSameSet(const std::vector<std::string>& listed,
                                const std::vector<std::string>& shown) {
    // With equal sizes a search in one direction is enough, provided that listed holds no name
    // twice.
    if (listed.size() != shown.size()) return false;
    for (const std::string& name : listed)
        if (std::find(shown.begin(), shown.end(), name) == shown.end()) return false;
    return true;
}

bool PackageStrip::comesFirst(bool isUserPuzzles, int clearedCount, int puzzleCount) {
    return clearedCount < puzzleCount || isUserPuzzles;
}

// Two passes keep each group stable: {false, true, false, true} gives {1, 3, 0, 2}.
std::vector<std::size_t> PackageStrip::order(const std::vector<bool>& first) {
    std::vector<std::size_t> out;
    out.reserve(first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        if (first[i]) out.push_back(i);
    for (std::size_t i = 0; i < first.size(); ++i)
        if (!first[i]) out.push_back(i);
    return out;
}
