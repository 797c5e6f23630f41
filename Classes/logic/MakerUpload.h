#pragma once

#include <string>
#include <vector>

#include "Classes/logic/Board.h"
#include "Classes/logic/LineClues.h"

// The puzzle maker's talk with the solver page and the upload page, as plain text: the request
// the solver page evaluates, the reading of its answer, and the upload page's address.
class MakerUpload {
public:
    // solve( {"l":[rows, top to bottom],"t":[columns, left to right]} ), each line "[1,2]".
    static std::string solverRequest(const std::vector<LineClues::Clue>& rows,
                                     const std::vector<LineClues::Clue>& columns);

    struct Cell {
        int column;
        int row;
        bool operator==(const Cell& o) const { return column == o.column && row == o.row; }
    };
    struct Verdict {
        bool unique = false;
        // Cells to mark, rows from the top, each once.
        std::vector<Cell> badges;
    };
    // The solver page's message (the whole "pulo://" URL): nine characters not read, one
    // character a cell ("1" filled, "0" empty, else undetermined), a separator, then "x,y" of a
    // pointed-out cell. A drawing needs more than `side` non-empty cells to count as unique.
    static Verdict readAnswer(const std::string& message, const Board& drawing);

    // The pointed-out cell's text, read as a C integer conversion does but never past the int
    // range; an empty or unreadable part gives -1 (no cell).
    static Cell readPoint(const std::string& text);

    // getAppUrl() + "/upload-puzzle?img=" + code + "&name=" + the encoded name + "&lang=" + lang.
    static std::string uploadAddress(const std::string& appUrl, const std::string& code,
                                     const std::string& playerName, const std::string& lang);
};

// Form encoding of the first `length` bytes of `source` into `dest` of `destSize` bytes: letters,
// digits and "*-._" stay, a blank becomes "+", every other byte "%XX". Returns the characters
// written before the closing NUL; 0 (nothing usable) for bad arguments or when an escape does not
// fit. Never writes past destSize; the result is not a C string unless destSize > 0.
int URLEncode2(const char* source, int length, char* dest, int destSize);
