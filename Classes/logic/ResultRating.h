#pragma once

#include <string>

// The result popup's rating message and clear-time text.
class ResultRating {
public:
    // Looked-up texts of the keys "clear_time", "hr", "min" and "sec".
    struct Units {
        std::string clearTime;
        std::string hour;
        std::string minute;
        std::string second;
    };

    // Message number 1 to 5 for a clear time on a board side. Sides outside the table use its
    // nearest row.
    static int messageNumber(int side, int clearTimeMs);
    // The string key of a message number, "clear_msg%d".
    static std::string messageKey(int number);
    // "clear_time:" then " %d%s" for hours, minutes and seconds that are not zero; below one
    // second it shows one second.
    static std::string clearTimeText(int clearTimeMs, const Units& units);
};
