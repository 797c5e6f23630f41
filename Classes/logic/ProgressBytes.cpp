/*
 * Packs best times into a flat array of four-byte entries and reconciles two such sets. Entries
 * are matched by position alone, so both sides must list the puzzles in the same order. put and
 * valueAt hold the byte layout, the second undoing the first, and the code that counts or merges
 * takes a value of 0 or less as no clear.
 */
#include "Classes/logic/ProgressBytes.h"

#include <algorithm>

// bytes must already be long enough for the entry, as nothing is checked here. 300 is 0x012C and
// is stored as 44, 1, 0, 0.
void ProgressBytes::put(std::vector<uint8_t>& bytes, size_t index, int32_t value) {
    // Written byte by byte: little-endian on every host.
    const uint32_t u = static_cast<uint32_t>(value);
    for (size_t b = 0; b < 4; ++b) bytes[index * 4 + b] = static_cast<uint8_t>(u >> (8 * b));
}

int32_t ProgressBytes::valueAt(const std::vector<uint8_t>& bytes, size_t index) {
    // The division drops a cut-off tail: 7 bytes hold one whole entry, so index 1 reads as 0.
    if (index >= bytes.size() / 4) return 0;
    uint32_t u = 0;
    for (size_t b = 0; b < 4; ++b) u |= static_cast<uint32_t>(bytes[index * 4 + b]) << (8 * b);
    return static_cast<int32_t>(u);
}

std::vector<uint8_t> ProgressBytes::fromPuzzles(const std::vector<Puzzle>& puzzles) {
    std::vector<uint8_t> bytes(puzzles.size() * 4);
    for (size_t i = 0; i < puzzles.size(); ++i)
        put(bytes, i, isCleared(puzzles[i]) ? puzzles[i].clearedPlayTime : 0);
    return bytes;
}

int ProgressBytes::countCleared(const std::vector<uint8_t>& bytes) {
    int count = 0;
    for (size_t i = 0; i < bytes.size() / 4; ++i)
        if (valueAt(bytes, i) > 0) ++count;
    return count;
}

ProgressBytes::Merge ProgressBytes::merge(const std::vector<uint8_t>& bytes, std::vector<Puzzle>& puzzles) {
    Merge m;
    m.lengthMismatch = bytes.size() != puzzles.size() * 4;
    m.requireRemoteUpdate = m.lengthMismatch;
    // Local clears past the shared part need no look: the differing length has already asked for a
    // remote update.
    const size_t n = std::min(puzzles.size(), bytes.size() / 4);
    for (size_t i = 0; i < n; ++i) {
        const int32_t v = valueAt(bytes, i);
        Puzzle& p = puzzles[i];
        if (v <= 0) {
            if (isCleared(p)) m.requireRemoteUpdate = true;
        } else if (!isCleared(p)) {
            // An entry marked cleared without a positive time also lands here and gets the remote
            // time.
            p.cleared = true;
            p.clearedPlayTime = v;
            m.taken.push_back({i, v, true});
            m.localUpdated = true;
        } else if (v < p.clearedPlayTime) {
            p.clearedPlayTime = v;
            m.taken.push_back({i, v, false});
            m.localUpdated = true;
        } else if (v > p.clearedPlayTime) {
            m.requireRemoteUpdate = true;
        }
    }
    return m;
}

std::vector<uint8_t> ProgressBytes::combine(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // Past the end of the shorter array valueAt gives 0, so the longer one's time is kept. Times
    // 5000 and 3000 give 3000, 0 and 7000 give 7000.
    const size_t n = std::max(a.size() / 4, b.size() / 4);
    std::vector<uint8_t> out(n * 4);
    for (size_t i = 0; i < n; ++i) {
        const int32_t va = valueAt(a, i);
        const int32_t vb = valueAt(b, i);
        int32_t best = 0;
        if (va > 0 && vb > 0)
            best = std::min(va, vb);
        else if (va > 0)
            best = va;
        else if (vb > 0)
            best = vb;
        put(out, i, best);
    }
    return out;
}
