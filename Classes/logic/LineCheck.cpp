/*
 * Decides whether a line's painted runs equal its clue and, if not, which numbers can already be
 * confirmed. check tries runsMatch first; only on a mismatch does it scan inwards from both edges.
 * Each scan stops at the first empty cell, so a run beyond a gap is never matched to a number. The
 * two results are merged only when they leave at least one number open between them.
 */
#include "Classes/logic/LineCheck.h"

namespace {

// Marked cells count as filled in every check.
inline bool isPainted(int v) {
    return v == 1 || v == 2;
}
inline bool isCrossed(int v) {
    return v == 3;
}
inline bool isEmpty(int v) {
    // Any value other than 1, 2 or 3 counts as empty.
    return !isPainted(v) && !isCrossed(v);
}

// Numbers confirmed from the start of the line.
int frontScan(const int* cells, int n, int stride, const LineClues::Clue& clue, bool endsWithX) {
    const int m = static_cast<int>(clue.size());
    // f is both the count confirmed and the index of the next number expected. With clue [2,1] and
    // cells 1 1 3 0 0, the cross closes a run of 2, f becomes 1 and the empty cell ends the scan.
    int f = 0;
    if (n <= 0 || isEmpty(cells[0])) return 0;
    int k = 0;
    for (int i = 0;;) {
        int v = cells[i * stride];
        if (isPainted(v)) {
            ++k;
        } else if (k > 0) {  // crossed: closes the run
            if (k != clue[f]) break;
            ++f;
            k = 0;
        }
        // Stopping at f == m keeps clue[f] in range. A run that reaches the far edge unclosed is
        // not counted from this side.
        if (i == n - 1 || f == m) break;
        ++i;
        if (isEmpty(cells[i * stride])) {
            if (k > 0 && k == clue[f] && !endsWithX) ++f;
            break;
        }
    }
    return f;
}

// Index of the first number confirmed from the end of the line (m when none is).
int backScan(const int* cells, int n, int stride, const LineClues::Clue& clue, bool endsWithX) {
    const int m = static_cast<int>(clue.size());
    // h moves down from m, so clue[h - 1] is the next number expected; the scan stops at 0 to keep
    // that index valid.
    int h = m;
    if (n <= 0 || isEmpty(cells[(n - 1) * stride])) return h;
    int k = 0;
    for (int i = n - 1;;) {
        int v = cells[i * stride];
        if (isPainted(v)) {
            ++k;
        } else if (k > 0) {
            if (k != clue[h - 1]) break;
            --h;
            k = 0;
        }
        if (h == 0 || i == 0) break;
        --i;
        if (isEmpty(cells[i * stride])) {
            if (k > 0 && k == clue[h - 1] && !endsWithX) --h;
            break;
        }
    }
    return h;
}

}  // namespace

std::vector<int> LineCheck::paintedRuns(const int* cells, int length, int stride) {
    return LineClues::runs(cells, length, stride, isPainted);
}

bool LineCheck::runsMatch(const int* cells, int length, const LineClues::Clue& clue, int stride) {
    const size_t m = clue.size();
    size_t found = 0;
    int run = 0;
    // The extra step at i == length acts as a closing cell for a run that touches the edge.
    for (int i = 0; i <= length; ++i) {
        if (i < length && isPainted(cells[i * stride])) {
            ++run;
            continue;
        }
        if (run > 0) {
            if (found >= m || clue[found] != run) return false;
            ++found;
            run = 0;
        }
    }
    // No run at all reads as [0].
    if (found == 0) return m == 1 && clue[0] == 0;
    return found == m;
}

LineCheck::Result LineCheck::check(const int* cells, int length, const LineClues::Clue& clue, bool endsWithX,
                                   int stride) {
    Result res;
    check(cells, length, clue, endsWithX, stride, res);
    return res;
}

void LineCheck::check(const int* cells, int length, const LineClues::Clue& clue, bool endsWithX, int stride,
                      Result& res) {
    const int m = static_cast<int>(clue.size());
    res.done = false;
    // The result may be reused, so old flags are cleared before any return.
    res.numberDone.assign(m, false);
    // An empty clue is never done, and the scans rely on at least one number being there.
    if (m == 0) return;
    if (runsMatch(cells, length, clue, stride)) {
        res.done = true;
        res.numberDone.assign(m, true);
        return;
    }
    int f = frontScan(cells, length, stride, clue, endsWithX);
    int h = backScan(cells, length, stride, clue, endsWithX);
    // Overlapping scans mean the line holds more or other runs than its clue.
    if (f < h) {
        // With three numbers, f = 1 and h = 2, the first and third show as done and the middle one
        // stays open.
        for (int i = 0; i < m; ++i) res.numberDone[i] = i < f || i >= h;
    }
}
