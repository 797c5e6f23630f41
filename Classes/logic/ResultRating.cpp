/*
 * Chooses a rating message from the board side and clear time, and writes that time out with the
 * caller's unit texts.
 */
#include "Classes/logic/ResultRating.h"

#include <algorithm>
#include <cstdio>

int ResultRating::messageNumber(int side, int clearTimeMs) {
    // Minutes per message: row i of the table is (i + 1) x (1, 2, 3, 4).
    const int row = std::clamp(side / 5 - 2, 0, 4);
    // The limits are inclusive. Side 20 allows 3, 6, 9 and 12 minutes, so 400000 ms passes 6
    // minutes and gives message 3.
    for (int n = 1; n <= 4; ++n) {
        long long limitMs = static_cast<long long>(row + 1) * n * 60000;
        if (clearTimeMs <= limitMs) return n;
    }
    return 5;
}

std::string ResultRating::messageKey(int number) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "clear_msg%d", number);
    return buf;
}

namespace {

void appendPart(std::string& out, int value, const std::string& unit) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %d", value);
    out += buf;
    out += unit;
}

}  // namespace

std::string ResultRating::clearTimeText(int clearTimeMs, const Units& units) {
    int h = 0, m = 0, s = 1;
    if (clearTimeMs >= 1000) {
        const int seconds = clearTimeMs / 1000;
        // 3723000 ms is 3723 seconds: 1 hour, 2 minutes, 3 seconds.
        s = seconds % 60;
        m = (seconds / 60) % 60;
        h = seconds / 3600;
    }
    std::string text = units.clearTime + ":";
    if (h != 0) appendPart(text, h, units.hour);
    if (m > 0) appendPart(text, m, units.minute);
    if (s > 0) appendPart(text, s, units.second);
    return text;
}
