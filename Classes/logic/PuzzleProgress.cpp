/*
 * Reads and writes the progress entry of a puzzle inside a generic dictionary, and applies a solve
 * to it. Entry is a plain copy: after recordClear changes one, the change reaches the dictionary
 * only through setEntry.
 */
#include "Classes/logic/PuzzleProgress.h"

using engine::Value;
using engine::ValueMap;

namespace {

// Reading and writing share these names, so renaming one makes entries stored under the old name
// read as unset.
const char* const kCleared = "cleared";
const char* const kClearedPlayTime = "cleared_play_time";
const char* const kPlayTime = "play_time";

// Returns a reference into the map, or to the shared null value, so it must not outlive the map.
const Value& field(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? Value::kNull : it->second;
}

}  // namespace

PuzzleProgress::Entry PuzzleProgress::Entry::fromValueMap(const ValueMap& map) {
    Entry entry;
    entry.cleared = field(map, kCleared).asBool();
    entry.clearedPlayTime = field(map, kClearedPlayTime).asInt();
    entry.playTime = field(map, kPlayTime).asInt();
    return entry;
}

void PuzzleProgress::Entry::writeTo(ValueMap& map) const {
    map[kCleared] = Value(cleared);
    map[kClearedPlayTime] = Value(clearedPlayTime);
    map[kPlayTime] = Value(playTime);
}

bool PuzzleProgress::hasEntry(const ValueMap& data, const std::string& key) {
    auto it = data.find(key);
    return it != data.end() && it->second.getType() == Value::Type::MAP;
}

PuzzleProgress::Entry PuzzleProgress::entryOf(const ValueMap& data, const std::string& key) {
    auto it = data.find(key);
    return it == data.end() ? Entry() : Entry::fromValueMap(it->second.asValueMap());
}

void PuzzleProgress::setEntry(ValueMap& data, const std::string& key, const Entry& entry) {
    // The non-const asValueMap turns any other value into an empty dictionary first.
    entry.writeTo(data[key].asValueMap());
}

bool PuzzleProgress::recordClear(Entry& entry, int playTime) {
    // Decided before cleared is set below, or a first clear would not be seen as one. With a best
    // of 9000, a solve in 8000 is a new best and one in 9000 is not.
    const bool newBest = !entry.cleared || entry.clearedPlayTime < 1 || playTime < entry.clearedPlayTime;
    if (newBest) entry.clearedPlayTime = playTime;
    entry.cleared = true;
    entry.playTime = 0;
    return newBest;
}
