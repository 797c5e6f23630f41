#pragma once

#include <string>

#include "engine/base/Value.h"

// The progress entry of one puzzle, kept under its key in the package's progress dictionary:
// "cleared" (solved at least once), "cleared_play_time" (best solving time, ms, positive once
// cleared) and "play_time" (the unfinished attempt, ms; 0 after a solve). A missing entry, or a
// missing key in one, reads as false or 0.
class PuzzleProgress {
public:
    struct Entry {
        bool cleared = false;
        int clearedPlayTime = 0;
        int playTime = 0;

        static Entry fromValueMap(const engine::ValueMap& map);
        // Sets the three keys; any other key of the map stays.
        void writeTo(engine::ValueMap& map) const;

        bool operator==(const Entry& o) const {
            return cleared == o.cleared && clearedPlayTime == o.clearedPlayTime && playTime == o.playTime;
        }
        bool operator!=(const Entry& o) const { return !(*this == o); }
    };

    // True when the dictionary holds an entry (a dictionary) for key.
    static bool hasEntry(const engine::ValueMap& data, const std::string& key);
    static Entry entryOf(const engine::ValueMap& data, const std::string& key);
    // Writes the entry under key, replacing a value there that is no dictionary.
    static void setEntry(engine::ValueMap& data, const std::string& key, const Entry& entry);

    // A solve in playTime ms (positive): the entry becomes cleared with no attempt in progress,
    // and its best time becomes playTime when that is better. True for a new best: the first
    // clear, a faster one, or any clear over a best time below 1 ms (none, or broken).
    static bool recordClear(Entry& entry, int playTime);
};
