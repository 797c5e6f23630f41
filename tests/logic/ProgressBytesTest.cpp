// The progress byte array of a package and its merge.
#include <gtest/gtest.h>

#include "Classes/logic/ProgressBytes.h"
#include "tests/support/ProgressArray.h"

using P = ProgressBytes::Puzzle;
using Bytes = std::vector<uint8_t>;

namespace {
// Times of whole entries; 0 = not cleared.
Bytes arrayOf(const std::vector<int32_t>& values, size_t extra = 0) {
    Bytes b = testing_support::progressArray(values);
    // The extra bytes are not zero, so reading them as part of a time would show in the result.
    b.resize(b.size() + extra, 0xee);
    return b;
}
std::vector<int32_t> valuesOf(const Bytes& b) {
    std::vector<int32_t> out;
    // The division drops a trailing piece shorter than four bytes.
    for (size_t i = 0; i < b.size() / 4; ++i) out.push_back(ProgressBytes::valueAt(b, i));
    return out;
}
std::vector<int> timesOf(const std::vector<P>& ps) {
    std::vector<int> out;
    out.reserve(ps.size());
    // A puzzle that is not cleared shows as 0 whatever time it still carries.
    for (const P& p : ps) out.push_back(ProgressBytes::isCleared(p) ? p.clearedPlayTime : 0);
    return out;
}

TEST(ProgressBytes, TheLayoutIsFourLittleEndianBytesPerPuzzle) {
    // 5000 is 0x1388, stored as 88 13 00 00. The second puzzle is not cleared, so its 99 is
    // written as 0.
    EXPECT_EQ(ProgressBytes::fromPuzzles({{true, 0x01020304}, {false, 99}, {true, 5000}}),
              (Bytes{4, 3, 2, 1, 0, 0, 0, 0, 0x88, 0x13, 0, 0}));
    EXPECT_TRUE(ProgressBytes::fromPuzzles({}).empty());
    EXPECT_EQ(ProgressBytes::valueAt(arrayOf({-5}), 0), -5);
    // Only times above zero count, here 3 and 7. The three bytes after the last whole entry are
    // ignored.
    EXPECT_EQ(ProgressBytes::countCleared(arrayOf({3, 0, -1, 7}, 3)), 2);
}

TEST(ProgressBytes, MergeTakesEachPuzzlesBestTimeAndTellsWhichSideIsBehind) {
    struct Case {
        const char* name;
        std::vector<P> local;
        Bytes remote;
        std::vector<int> merged;
        bool requireRemoteUpdate;
        bool localUpdated;
        std::vector<bool> newEntries;  // per taken puzzle, in order
    };
    // The first case shows both directions. Local 5000 beats 6000 and 7000 beats none, so the
    // remote is behind; 4000 fills a puzzle without a time, so the local side changes too. A
    // length that does not fit asks for a remote update even when the times agree, as with the two
    // extra bytes or the empty array.
    const std::vector<Case> cases = {
        {"three puzzles",
         {{true, 5000}, {false, 0}, {true, 7000}},
         arrayOf({6000, 4000, 0}),
         {5000, 4000, 7000},
         true,
         true,
         {true}},
        {"equal arrays", {{true, 5000}, {false, 0}}, arrayOf({5000, 0}), {5000, 0}, false, false, {}},
        {"remote better only", {{true, 5000}}, arrayOf({4000}), {4000}, false, true, {false}},
        {"longer array, extra ignored", {{true, 5000}}, arrayOf({5000}, 2), {5000}, true, false, {}},
        {"longer by a whole entry", {{false, 0}}, arrayOf({100, 200}), {100}, true, true, {true}},
        {"short array keeps the rest",
         {{true, 5000}, {true, 6000}},
         arrayOf({4000}),
         {4000, 6000},
         true,
         true,
         {false}},
        {"empty array", {{true, 5000}, {false, 0}}, Bytes(), {5000, 0}, true, false, {}},
        {"negative is not cleared",
         {{true, 5000}, {false, 0}},
         arrayOf({-1, -300}),
         {5000, 0},
         true,
         false,
         {}},
        {"empty package, empty array", {}, Bytes(), {}, false, false, {}},
        // Marked cleared without a time: the remote time is taken, as for a puzzle not cleared.
        {"cleared without a time",
         {{true, 0}, {true, -4}},
         arrayOf({3000, 0}),
         {3000, 0},
         false,
         true,
         {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // merge writes the better times into the vector it is given, so it works on a copy of the
        // case's puzzles.
        std::vector<P> puzzles = c.local;
        const ProgressBytes::Merge m = ProgressBytes::merge(c.remote, puzzles);
        EXPECT_EQ(timesOf(puzzles), c.merged);
        EXPECT_EQ(m.requireRemoteUpdate, c.requireRemoteUpdate);
        EXPECT_EQ(m.localUpdated, c.localUpdated);
        // The length is compared in bytes, so two stray bytes are as much a mismatch as a whole
        // extra entry.
        EXPECT_EQ(m.lengthMismatch, c.remote.size() != c.local.size() * 4);
        std::vector<bool> fresh;
        // newEntry is true when the puzzle had no usable local time and false when the remote
        // improved one, as 4000 does against 5000.
        for (const auto& t : m.taken) fresh.push_back(t.newEntry);
        EXPECT_EQ(fresh, c.newEntries);
        // Whatever the remote held, the array to send back is the better of both sides.
        if (m.requireRemoteUpdate) {
            // The array is built from the merged puzzles, so it has exactly one entry per local
            // puzzle and drops whatever the remote had beyond them.
            EXPECT_EQ(valuesOf(ProgressBytes::fromPuzzles(puzzles)),
                      std::vector<int32_t>(c.merged.begin(), c.merged.end()));
        }
    }
}

TEST(ProgressBytes, TwoArraysWithoutAPackageCombinePuzzleByPuzzle) {
    // The result is as long as the longer array, and a missing entry counts as no time, so 7000
    // stays.
    EXPECT_EQ(valuesOf(ProgressBytes::combine(arrayOf({5000, 0, 7000}), arrayOf({6000, 4000}))),
              (std::vector<int32_t>{5000, 4000, 7000}));
    // Zero and negative values lose to any real time: -3 with 2 gives 2, and 9 with -1 gives 9.
    EXPECT_EQ(valuesOf(ProgressBytes::combine(arrayOf({-3, 9}), arrayOf({2, -1, 0, 8}))),
              (std::vector<int32_t>{2, 9, 0, 8}));
    EXPECT_TRUE(ProgressBytes::combine({}, {}).empty());
}

}  // namespace
