#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Classes/logic/LineCheck.h"
#include "Classes/logic/LineClues.h"

namespace {

// '.' empty, '1' filled, '?' marked, 'x' crossed.
std::vector<int> line(const std::string& s) {
    std::vector<int> out;
    // A character outside the four known ones reads as an empty cell, so a typing slip in a table
    // row raises no error.
    for (char ch : s) out.push_back(ch == '1' ? 1 : ch == '?' ? 2 : ch == 'x' ? 3 : 0);
    return out;
}

std::vector<bool> doneFlags(const std::string& s) {
    std::vector<bool> out;
    for (char ch : s) out.push_back(ch == 'D');
    return out;
}

struct LineCase {
    const char* cells;
    std::vector<int> clue;
    // When true, only a cross closes a run that the edge scan has reached; when false, an empty
    // cell closes it as well.
    bool endsWithX;
    bool done;
    const char* numbers;  // D done, o open, one letter per clue number
};

class LineCheckTable : public testing::TestWithParam<LineCase> {};

TEST_P(LineCheckTable, LineStateAndNumbers) {
    const LineCase& c = GetParam();
    std::vector<int> cells = line(c.cells);
    LineCheck::Result r = LineCheck::check(cells.data(), static_cast<int>(cells.size()), c.clue, c.endsWithX);
    EXPECT_EQ(r.done, c.done) << c.cells;
    EXPECT_EQ(r.numberDone, doneFlags(c.numbers)) << c.cells;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineCheckTable,
    testing::Values(
        // A leading 2 closed by a cross, the 3 not yet.
        LineCase{"xx11x.....", {2, 3}, false, false, "Do"},
        // The front scan does not start at an empty cell.
        LineCase{".11x......", {2, 3}, false, false, "oo"},
        // An empty cell closes a run only with "ends_with_x" off.
        LineCase{"11........", {2, 3}, false, false, "Do"}, LineCase{"11........", {2, 3}, true, false, "oo"},
        LineCase{"11x.......", {2, 3}, true, false, "Do"},
        // Both edges match but the runs overlap: more runs than the clue.
        LineCase{"11......11", {2}, false, false, "o"},
        // An empty line satisfies [0]; one filled cell opens it.
        LineCase{"..........", {0}, false, true, "D"}, LineCase{"xxxxxxxxxx", {0}, false, true, "D"},
        LineCase{"....1.....", {0}, false, false, "o"}, LineCase{"1.........", {0}, false, false, "o"},
        // A full line.
        LineCase{"1111111111", {10}, false, true, "D"}, LineCase{"??????????", {10}, true, true, "D"},
        // A run reaching the far end is never confirmed by the scan from the other edge.
        LineCase{"1111111111", {9}, false, false, "o"}, LineCase{"1111x11111", {4, 4}, false, false, "Do"},
        LineCase{"11111x1111", {4, 4}, false, false, "oD"},
        // Runs touching both edges.
        LineCase{"11.1...111", {2, 1, 3}, true, true, "DDD"},
        LineCase{"11x......1", {2, 1, 3}, false, false, "Doo"},
        LineCase{"11.......1", {2, 1, 3}, true, false, "ooo"},
        LineCase{"1x......x1", {1, 2, 1}, true, false, "DoD"},
        LineCase{"1.......11", {1, 2, 2}, false, false, "DoD"},
        // An extra run where the scans meet: every number open.
        LineCase{"11x1x1x111", {2, 1, 3}, false, false, "ooo"},
        // A wrong run stops the scan.
        LineCase{"111x1x....", {2, 1}, false, false, "oo"},
        // Marks count as filled, crosses as empty.
        LineCase{"??x1......", {2, 1, 1}, false, false, "DDo"}, LineCase{"x11x......", {2}, true, true, "D"},
        LineCase{"1", {1}, false, true, "D"}, LineCase{"x", {1}, false, false, "o"},
        LineCase{".", {0}, true, true, "D"}));

// Slow reference: the runs confirmed from the front are the closed runs before the first empty
// cell, matched against the clue in order.
int referenceFront(const std::vector<int>& cells, const std::vector<int>& clue, bool endsWithX) {
    const size_t n = cells.size();
    // A line that starts with an empty cell confirms nothing from this edge, even if a complete
    // run follows.
    if (n == 0 || cells[0] == 0) return 0;
    size_t end = 0;
    while (end < n && cells[end] != 0) ++end;
    // Tells a scan stopped by an empty cell from one that ran to the far edge; only the first can
    // close the last run without a cross.
    const bool endedByEmpty = end < n;
    std::vector<int> closed;
    size_t i = 0;
    while (i < end) {
        if (cells[i] == 3) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < end && cells[j] != 3) ++j;
        // Inside the scanned part a run can stop only at a cross. A run that reaches the end of
        // that part counts when an empty cell follows and endsWithX is off, never when the line
        // itself ends there.
        bool isClosed = j < end || (endedByEmpty && !endsWithX);
        if (!isClosed) break;
        closed.push_back(static_cast<int>(j - i));
        i = j;
    }
    // Matching stops at the first difference: "111x1x...." has the closed runs 3 and 1, so against
    // {2, 1} nothing is confirmed, although the 1 would fit.
    size_t f = 0;
    while (f < closed.size() && f < clue.size() && closed[f] == clue[f]) ++f;
    return static_cast<int>(f);
}

std::vector<bool> referenceNumbers(const std::vector<int>& cells, const std::vector<int>& clue,
                                   bool endsWithX) {
    const int m = static_cast<int>(clue.size());
    std::vector<int> runs;
    int k = 0;
    for (int v : cells) {
        if (v == 1 || v == 2) {
            ++k;
        } else if (k) {
            runs.push_back(k);
            k = 0;
        }
    }
    if (k) runs.push_back(k);
    if (runs.empty()) runs.push_back(0);
    if (runs == clue) return std::vector<bool>(m, true);
    int f = referenceFront(cells, clue, endsWithX);
    std::vector<int> rcells(cells.rbegin(), cells.rend());
    std::vector<int> rclue(clue.rbegin(), clue.rend());
    int h = m - referenceFront(rcells, rclue, endsWithX);
    std::vector<bool> out(m, false);
    if (f < h) {
        for (int i = 0; i < m; ++i) out[i] = i < f || i >= h;
    }
    return out;
}

// Every clue a line of this length can have.
std::set<std::vector<int>> cluesOfLength(int n) {
    std::set<std::vector<int>> out;
    for (int bits = 0; bits < (1 << n); ++bits) {
        std::vector<int> cells;
        cells.reserve(n);
        for (int i = 0; i < n; ++i) cells.push_back((bits >> i) & 1);
        out.insert(LineClues::fromSolution(cells.data(), n));
    }
    return out;
}

void compareAllLines(int n, const std::vector<int>& symbols) {
    const auto clues = cluesOfLength(n);
    const int base = static_cast<int>(symbols.size());
    int total = 1;
    for (int i = 0; i < n; ++i) total *= base;
    std::vector<int> cells(n);
    for (int code = 0; code < total; ++code) {
        int x = code;
        // Reads the code as a number in the given base, cell 0 being the lowest digit. With
        // symbols {0, 1, 3} and n = 2, code 5 gives the cells 3 and 1.
        for (int i = 0; i < n; ++i, x /= base) cells[i] = symbols[x % base];
        for (const auto& clue : clues) {
            for (bool endsWithX : {false, true}) {
                LineCheck::Result r = LineCheck::check(cells.data(), n, clue, endsWithX);
                std::vector<bool> expected = referenceNumbers(cells, clue, endsWithX);
                bool expectedDone = std::all_of(expected.begin(), expected.end(), [](bool b) { return b; }) &&
                                    r.numberDone.size() == clue.size();
                std::vector<int> runs = LineCheck::paintedRuns(cells.data(), n);
                // A failed ASSERT leaves only this helper, so the caller's loop still goes on to
                // the next length.
                ASSERT_EQ(r.numberDone, expected) << "n=" << n << " code=" << code;
                ASSERT_EQ(r.done, runs == clue) << "n=" << n << " code=" << code;
                if (r.done) {
                    ASSERT_TRUE(expectedDone);
                }
            }
        }
    }
}

// Length 8 alone has 3^8 = 6561 lines, each tried with all clues and both endsWithX settings.
TEST(LineCheckBruteForce, AllLinesOfFilledEmptyCrossedUpToEight) {
    for (int n = 1; n <= 8; ++n) compareAllLines(n, {0, 1, 3});
}

TEST(LineCheckBruteForce, AllLinesWithMarksUpToFive) {
    for (int n = 1; n <= 5; ++n) compareAllLines(n, {0, 1, 2, 3});
}

TEST(LineCheck, ReadsColumnsThroughStride) {
    // Column 1 of a 3-wide layout: filled, filled, crossed.
    int cells[] = {0, 1, 0, 0, 1, 0, 0, 3, 0};
    // Starting at index 1 with stride 3 reads the cells 1, 4 and 7.
    LineCheck::Result r = LineCheck::check(cells + 1, 3, {2}, true, 3);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(LineCheck::paintedRuns(cells + 1, 3, 3), std::vector<int>({2}));
}

}  // namespace
