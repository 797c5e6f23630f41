#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The progress of one package as it travels between devices (cloud save, recovery links): four
// bytes per puzzle in the package's order, a little-endian signed 32-bit best time in ms, 0 when
// not cleared. No header, no count, no package name.
class ProgressBytes {
public:
    // One puzzle as the merge sees it.
    struct Puzzle {
        bool cleared = false;
        int clearedPlayTime = 0;
    };
    // A puzzle the merge improved from the remote side.
    struct Taken {
        size_t index = 0;
        int time = 0;
        // The puzzle was not cleared here: its entry is replaced by a fresh cleared one.
        bool newEntry = false;
    };
    struct Merge {
        bool requireRemoteUpdate = false;
        bool localUpdated = false;
        bool lengthMismatch = false;
        std::vector<Taken> taken;
    };

    // Cleared with a positive best time. An entry marked cleared without one has no time to
    // keep, so it must not hide the other side's time.
    static bool isCleared(const Puzzle& p) { return p.cleared && p.clearedPlayTime > 0; }

    static std::vector<uint8_t> fromPuzzles(const std::vector<Puzzle>& puzzles);
    // The value of the index-th whole entry; 0 past the end.
    static int32_t valueAt(const std::vector<uint8_t>& bytes, size_t index);
    // Whole entries whose value is positive.
    static int countCleared(const std::vector<uint8_t>& bytes);

    // Merges bytes into puzzles (in place): a better or new remote time is taken; the flags say
    // whether the local side improved and whether the remote side lacks local progress.
    static Merge merge(const std::vector<uint8_t>& bytes, std::vector<Puzzle>& puzzles);

    // Two arrays of one package with no package to merge them into: the longer length, each
    // puzzle's best positive time.
    static std::vector<uint8_t> combine(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

private:
    static void put(std::vector<uint8_t>& bytes, size_t index, int32_t value);
};
