#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

class Font;

// Line breaking and placement of UTF-8 text with one font. Engine-free: plain inputs, plain
// results, label space with the origin at the bottom-left of the content box.
class TextLayout {
public:
    enum class HAlign { LEFT, CENTER, RIGHT };
    enum class VAlign { TOP, CENTER, BOTTOM };
    // How a character takes part in line breaking.
    enum class CharClass { SPACE, NEWLINE, DIGIT, NARROW, HANGUL, CJK };

    struct Params {
        // Width 0: no wrap at the box (maxLineWidth may still wrap); width > 0 wraps there and is
        // the content width. Height 0: lines x line height; height > 0: a fixed box.
        Size dimensions;
        float maxLineWidth = 0.f;
        HAlign hAlign = HAlign::LEFT;
        VAlign vAlign = VAlign::TOP;
    };

    struct Letter {
        char32_t code = 0;
        std::size_t byteIndex = 0;  // where the character starts in the UTF-8 text
        int line = 0;
        bool visible = false;  // false for blanks, newlines and glyphs that draw nothing
        Vec2 center;           // centre of the glyph quad
        Size size;             // the glyph quad
    };

    struct Decoded {
        char32_t code;
        std::size_t byteIndex;
    };

    // Invalid or truncated sequences decode as U+FFFD, one per bad byte.
    static std::vector<Decoded> decodeUtf8(const std::string& text);
    static CharClass classify(char32_t code);
    // True for characters that take a full em (Hangul, kana, kanji, full-width forms).
    static bool isWide(char32_t code);

    static TextLayout layout(const Font& font, const std::string& text, const Params& params);

    const Size& getContentSize() const { return _contentSize; }
    // 0 when the font fell back (no font file), as the line count of a fallback is unknown.
    int getNumLines() const { return _fallback ? 0 : _numLines; }
    // Lines actually laid out, also for a fallback font.
    int getLaidOutLines() const { return _numLines; }
    bool isFallback() const { return _fallback; }
    float getLineHeight() const { return _lineHeight; }
    // One entry per character (code point), newlines included.
    const std::vector<Letter>& getLetters() const { return _letters; }
    // The width of each line, trailing blanks excluded.
    const std::vector<float>& getLineWidths() const { return _lineWidths; }

private:
    Size _contentSize;
    int _numLines = 0;
    bool _fallback = false;
    float _lineHeight = 0.f;
    std::vector<Letter> _letters;
    std::vector<float> _lineWidths;
};

}  // namespace engine
