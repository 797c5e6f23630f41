/*
 * Builds the text sent to the solver page, reads its answer against the drawing and assembles the
 * upload address. The answer is compared cell by cell; any disagreement or undetermined cell makes
 * the puzzle not unique, and only then is the pointed-out cell at the end of the message read.
 * Numbers and names go through small converters that define a result for unreadable or oversized
 * input.
 */
#include "Classes/logic/MakerUpload.h"

#include <climits>
#include <cstdio>

namespace {

void appendLine(std::string& out, const LineClues::Clue& clue) {
    out += '[';
    // An empty clue is written as [0], the same as a line without runs.
    if (clue.empty()) out += '0';
    for (size_t i = 0; i < clue.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(clue[i]);
    }
    out += ']';
}

void appendLines(std::string& out, const std::vector<LineClues::Clue>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += ',';
        appendLine(out, lines[i]);
    }
}

// As strtol reads it (blanks, a sign, digits), clamped to the int range; -1 without digits.
int readInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Pinning one above INT_MAX stops long digit strings from overflowing, yet still lets a
        // negated value reach INT_MIN exactly.
        if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

bool isKept(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
           c == '-' || c == '.' || c == '_';
}

}  // namespace

std::string MakerUpload::solverRequest(const std::vector<LineClues::Clue>& rows,
                                       const std::vector<LineClues::Clue>& columns) {
    std::string out = "solve( {\"l\":[";
    appendLines(out, rows);
    out += "],\"t\":[";
    appendLines(out, columns);
    out += "]} )";
    return out;
}

MakerUpload::Cell MakerUpload::readPoint(const std::string& text) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) {
        // Without a comma one number serves for both: "3" gives (3, 3) and an empty text (-1, -1).
        const int both = readInt(text);
        return Cell{both, both};
    }
    return Cell{readInt(text.substr(0, comma)), readInt(text.substr(comma + 1))};
}

MakerUpload::Verdict MakerUpload::readAnswer(const std::string& message, const Board& drawing) {
    Verdict verdict;
    const int side = drawing.side();
    const size_t cells = static_cast<size_t>(side) * side;
    // Too short to hold an answer: not unique, and nothing to point at.
    if (side <= 0 || message.size() < 10 + cells) return verdict;
    bool unique = true;
    int filled = 0;
    // The pointed-out cell may already be marked by the comparison, so repeats are dropped here.
    auto badge = [&verdict](int column, int row) {
        const Cell cell{column, row};
        for (const Cell& b : verdict.badges)
            if (b == cell) return;
        verdict.badges.push_back(cell);
    };
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            // On side 5, column 3 of row 2 is character 9 + 2 * 5 + 3 = 22. The length check above
            // covers the last cell too.
            const char answer = message[9 + static_cast<size_t>(r) * side + c];
            if (drawing.cell(c, r) != 0) {
                ++filled;
                // A drawn cell is marked unless the solver also fills it, so an undetermined one
                // gets a badge.
                if (answer != '1') {
                    badge(c, r);
                    unique = false;
                }
            } else if (answer == '1') {
                badge(c, r);
                unique = false;
            } else if (answer != '0') {
                // An undetermined cell that was left empty spoils uniqueness without getting a
                // badge.
                unique = false;
            }
        }
    }
    if (!unique) {
        // On side 5 the cells end at index 33, index 34 is the separator and the point starts at
        // 35. The length check allows an empty rest, which reads as -1.
        const Cell point = readPoint(message.substr(10 + cells));
        if (drawing.contains(point.column, point.row)) badge(point.column, point.row);
    }
    // A picture of so few cells is too easy to share.
    if (filled <= side) unique = false;
    verdict.unique = unique;
    return verdict;
}

std::string MakerUpload::uploadAddress(const std::string& appUrl, const std::string& code,
                                       const std::string& playerName, const std::string& lang) {
    std::string name;
    if (!playerName.empty()) {
        // Each byte takes at most three characters and the closing NUL one more, so four per byte
        // suffices even for a single escaped byte.
        std::vector<char> buffer(playerName.size() * 4);
        const int written = URLEncode2(playerName.data(), static_cast<int>(playerName.size()), buffer.data(),
                                       static_cast<int>(buffer.size()));
        name.assign(buffer.data(), static_cast<size_t>(written));
    }
    // Only the name is encoded here; the other parts are joined as given.
    return appUrl + "/upload-puzzle?img=" + code + "&name=" + name + "&lang=" + lang;
}

// Running out of room has two outcomes. A plain character that does not fit ends the output early,
// so "abcd" with destSize 4 gives "abc" and returns 3. An escape that does not fit discards
// everything and returns 0.
int URLEncode2(const char* source, int length, char* dest, int destSize) {
    if (!source || !dest || length <= 0 || destSize <= 0) return 0;
    int used = 0;
    for (int i = 0; i < length; ++i) {
        // Unsigned, so that a byte above 127 prints as two hex digits, such as "%E9", and not as a
        // sign-extended number.
        const unsigned char c = static_cast<unsigned char>(source[i]);
        if (isKept(c) || c == ' ') {
            // The closing NUL must still fit after it.
            if (used + 1 >= destSize) break;
            dest[used++] = c == ' ' ? '+' : static_cast<char>(c);
            continue;
        }
        // snprintf writes the three characters and a NUL, hence four bytes; the next character or
        // the final NUL overwrites that one.
        if (destSize - used < 4) {
            dest[0] = '\0';
            return 0;
        }
        std::snprintf(dest + used, 4, "%%%02X", c);
        used += 3;
    }
    dest[used] = '\0';
    return used;
}
