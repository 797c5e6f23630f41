// The progress entry of a puzzle in its package's dictionary, and the best-time rule of a clear.
#include <gtest/gtest.h>

#include "Classes/logic/PuzzleProgress.h"

using engine::Value;
using engine::ValueMap;
using Entry = PuzzleProgress::Entry;

namespace {

TEST(PuzzleProgress, AnEntryReadsWithMissingKeysAsFalseOrZero) {
    // "part" lacks two of the keys, and "odd" holds a number where a dictionary belongs.
    const ValueMap data{
        {"full", Value(ValueMap{
                     {"cleared", Value(true)}, {"cleared_play_time", Value(4200)}, {"play_time", Value(7)}})},
        {"part", Value(ValueMap{{"play_time", Value(1200)}})},
        {"odd", Value(5)},
    };
    EXPECT_EQ(PuzzleProgress::entryOf(data, "full"), (Entry{true, 4200, 7}));
    EXPECT_EQ(PuzzleProgress::entryOf(data, "part"), (Entry{false, 0, 1200}));
    // A value of the wrong type reads like a missing entry, and hasEntry says false for both.
    EXPECT_EQ(PuzzleProgress::entryOf(data, "odd"), Entry());
    EXPECT_EQ(PuzzleProgress::entryOf(data, "none"), Entry());
    EXPECT_TRUE(PuzzleProgress::hasEntry(data, "part"));
    EXPECT_FALSE(PuzzleProgress::hasEntry(data, "odd"));
    EXPECT_FALSE(PuzzleProgress::hasEntry(data, "none"));
}

TEST(PuzzleProgress, WritingSetsTheThreeKeysAndKeepsTheRest) {
    // One entry has a key of its own and an old play_time, and the other is no dictionary at all
    // and has to be replaced by one.
    ValueMap data{{"kept", Value(ValueMap{{"note", Value("x")}, {"play_time", Value(1)}})},
                  {"odd", Value(5)}};
    PuzzleProgress::setEntry(data, "kept", Entry{false, 0, 900});
    PuzzleProgress::setEntry(data, "odd", Entry{true, 300, 0});
    PuzzleProgress::setEntry(data, "new", Entry());
    const ValueMap& kept = data.at("kept").asValueMap();
    // The note and the three written keys. The old play_time is overwritten, not added a second
    // time.
    EXPECT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept.at("note").asString(), "x");
    // The types matter as well as the values: cleared is stored as a boolean, not as 0 or 1.
    EXPECT_EQ(kept.at("cleared").getType(), Value::Type::BOOLEAN);
    EXPECT_EQ(kept.at("play_time").getType(), Value::Type::INTEGER);
    EXPECT_EQ(PuzzleProgress::entryOf(data, "kept"), (Entry{false, 0, 900}));
    EXPECT_EQ(PuzzleProgress::entryOf(data, "odd"), (Entry{true, 300, 0}));
    // False and zero are written out too, so a new entry has all three keys.
    EXPECT_EQ(
        data.at("new").asValueMap(),
        (ValueMap{{"cleared", Value(false)}, {"cleared_play_time", Value(0)}, {"play_time", Value(0)}}));
}

TEST(PuzzleProgress, AClearKeepsTheBestTime) {
    struct Case {
        Entry before;
        int playTime;
        int best;
        bool newBest;
    };
    // An old time counts only if the puzzle was cleared and the time is above zero. So 30000 on a
    // puzzle not cleared gives way to a slower 40000, while on a cleared one it stays. An equal
    // time is not a new best.
    const Case cases[] = {
        {{false, 0, 5000}, 6000, 6000, true},       // first clear
        {{false, 30000, 0}, 40000, 40000, true},    // never cleared: whatever was there goes
        {{true, 30000, 100}, 40000, 30000, false},  // slower
        {{true, 30000, 100}, 30000, 30000, false},  // as fast
        {{true, 30000, 100}, 20000, 20000, true},   // faster
        {{true, 0, 0}, 5000, 5000, true},           // a best below 1 ms is none
        {{true, -3, 0}, 5000, 5000, true},
    };
    for (const Case& c : cases) {
        // recordClear changes the entry it is given, so the case's own copy stays intact for the
        // messages.
        Entry entry = c.before;
        EXPECT_EQ(PuzzleProgress::recordClear(entry, c.playTime), c.newBest) << c.before.clearedPlayTime;
        // Whatever the outcome, the entry ends up cleared and its running play time is back at 0,
        // as with 100 after the slower clear.
        EXPECT_EQ(entry, (Entry{true, c.best, 0})) << c.before.clearedPlayTime << " " << c.playTime;
    }
}

}  // namespace
