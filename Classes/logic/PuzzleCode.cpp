/*
 * Turns a board into a short text code and back. Encoding packs the cells into bits behind two
 * side bytes, applies Base64 and swaps three characters; decoding runs the same steps backwards,
 * with checks between them. The length of a code alone tells which side to expect, and the side
 * bytes must then agree with it.
 */
#include "Classes/logic/PuzzleCode.h"

#include <optional>

#include "engine/base/Base64.h"
#include "engine/base/Log.h"

namespace {

const int kSides[] = {10, 15, 20, 25, 30};

// The five sides give five different code lengths, so a length names at most one side; 0 means no
// match.
int sideOfLength(size_t length) {
    for (int side : kSides)
        if (static_cast<size_t>(PuzzleCode::codeLength(side)) == length) return side;
    return 0;
}

bool isCodeChar(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
           ch == '_';
}

}  // namespace

// Adding 7 rounds the bits up to whole bytes: side 15 has 225 bits, so 29 bytes and 31 in all.
int PuzzleCode::byteLength(int side) {
    return 2 + (side * side + 7) / 8;
}

int PuzzleCode::codeLength(int side) {
    if (!Board::isValidSide(side)) return 0;
    // Each started group of 3 bytes becomes 4 characters: 31 bytes make 11 groups, 44 characters.
    return (byteLength(side) + 2) / 3 * 4;
}

bool PuzzleCode::isInAlphabet(const std::string& text) {
    if (text.empty()) return false;
    for (char ch : text)
        if (!isCodeChar(ch) && ch != '.') return false;
    return true;
}

bool PuzzleCode::isValid(const std::string& code) {
    Board cells;
    return decode(code, cells);
}

bool PuzzleCode::decode(const std::string& code, Board& cells) {
    const int side = sideOfLength(code.size());
    if (side == 0) return false;
    const int bytes = byteLength(side);
    // Characters of padding the last group needs: 31 bytes leave 1 over, so 2 dots; 15 bytes leave
    // none.
    const size_t padding = static_cast<size_t>((3 - bytes % 3) % 3);
    const size_t body = code.size() - padding;
    // Checked before the swap below, so a code written with the standard "+", "/" or "=" is
    // refused, as is a dot before the padding.
    for (size_t i = 0; i < code.size(); ++i) {
        bool ok = i < body ? isCodeChar(code[i]) : code[i] == '.';
        if (!ok) return false;
    }
    std::string standard = code;
    for (char& ch : standard) {
        if (ch == '-')
            ch = '+';
        else if (ch == '_')
            ch = '/';
        else if (ch == '.')
            ch = '=';
    }
    std::optional<std::vector<uint8_t>> data = engine::base64DecodeLenient(standard);
    // The exact size makes the indexing below stay inside the data.
    if (!data || static_cast<int>(data->size()) != bytes) return false;
    if ((*data)[0] != side || (*data)[1] != side) {
        ENGINE_ASSERT((*data)[0] == (*data)[1], "w == h");
        ENGINE_ASSERT((*data)[0] == side, "w == 10, 15, 20, 25, 30");
        return false;
    }
    // The caller's board is replaced only here, after the last check, so a refused code leaves it
    // as it was.
    cells = Board(side);
    for (int k = 0; k < side * side; ++k) {
        // On side 10, cell k = 13 is column 3 of row 1, held in bit 5 of byte 3.
        int bit = ((*data)[2 + k / 8] >> (k % 8)) & 1;
        cells.setCell(k % side, k / side, bit);
    }
    return true;
}

std::vector<uint8_t> PuzzleCode::toBytes(const Board& cells) {
    const int side = cells.side();
    std::vector<uint8_t> data(static_cast<size_t>(byteLength(side)), 0);
    data[0] = static_cast<uint8_t>(side);
    data[1] = static_cast<uint8_t>(side);
    for (int k = 0; k < side * side; ++k)
        if (cells.cell(k % side, k / side) != 0) data[2 + k / 8] |= static_cast<uint8_t>(1u << (k % 8));
    return data;
}

std::string PuzzleCode::encode(const Board& cells) {
    if (!Board::isValidSide(cells.side())) return {};
    std::string code = engine::base64Encode(toBytes(cells));
    for (char& ch : code) {
        if (ch == '+')
            ch = '-';
        else if (ch == '/')
            ch = '_';
        else if (ch == '=')
            ch = '.';
    }
    return code;
}
