#include "engine/TextLayout.h"

#include <algorithm>
#include <cstdint>

#include "engine/Font.h"

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool inRange(char32_t c, char32_t lo, char32_t hi) {
    return c >= lo && c <= hi;
}

// Characters that must not start a line (closing marks, small kana, the long-vowel mark).
bool noBreakBefore(char32_t c) {
    static const char32_t kList[] = {U'、', U'。', U'，', U'．', U'・', U'：', U'；', U'？', U'！', U'ー',
                                     U'」', U'』', U'）', U'】', U'〕', U'〉', U'》', U'｝', U'］', U'～',
                                     U'ぁ', U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ', U'ゎ',
                                     U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ッ', U'ャ', U'ュ', U'ョ', U'ヮ',
                                     U'ヵ', U'ヶ', U'々', U'ゝ', U'ゞ', U'ヽ', U'ヾ', U')',  U']',  U'}',
                                     U',',  U'.',  U'!',  U'?',  U':',  U';',  U'%'};
    return std::find(std::begin(kList), std::end(kList), c) != std::end(kList);
}

// Characters that must not end a line (opening marks).
bool noBreakAfter(char32_t c) {
    static const char32_t kList[] = {U'「', U'『', U'（', U'【', U'〔', U'〈',
                                     U'《', U'｛', U'［', U'(',  U'[',  U'{'};
    return std::find(std::begin(kList), std::end(kList), c) != std::end(kList);
}

// A line may end between prev and next: after blanks (the blanks stay at the end of the line),
// and on either side of a CJK character. Latin and Hangul words stay whole.
bool canBreakBetween(char32_t prev, char32_t next) {
    using CC = TextLayout::CharClass;
    const CC p = TextLayout::classify(prev);
    const CC n = TextLayout::classify(next);
    if (n == CC::SPACE) return false;
    if (p == CC::SPACE) return true;
    if (p != CC::CJK && n != CC::CJK) return false;
    return !noBreakBefore(next) && !noBreakAfter(prev);
}

}  // namespace

std::vector<TextLayout::Decoded> TextLayout::decodeUtf8(const std::string& text) {
    std::vector<Decoded> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        int len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b < 0x80) {
            len = 1;
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
            cp = b & 0x1F;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            cp = b & 0x0F;
            min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            cp = b & 0x07;
            min = 0x10000;
        }
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                ok = false;
            } else {
                cp = (cp << 6) | (s[i + k] & 0x3F);
            }
        }
        // Overlong forms, surrogates and values past U+10FFFF are rejected like broken bytes.
        if (ok && (cp < min || cp > 0x10FFFF || inRange(cp, 0xD800, 0xDFFF))) ok = false;
        if (ok) {
            out.push_back({cp, i});
            i += len;
        } else {
            out.push_back({kReplacement, i});
            ++i;
        }
    }
    return out;
}

TextLayout::CharClass TextLayout::classify(char32_t c) {
    if (c == U'\n') return CharClass::NEWLINE;
    if (c == U' ' || c == U'\t' || c == U'\r' || c == 0x3000) return CharClass::SPACE;
    if (c >= U'0' && c <= U'9') return CharClass::DIGIT;
    if (inRange(c, 0x1100, 0x11FF) || inRange(c, 0x3130, 0x318F) || inRange(c, 0xA960, 0xA97F) ||
        inRange(c, 0xAC00, 0xD7FF)) {
        return CharClass::HANGUL;
    }
    if (inRange(c, 0x2E80, 0x2FFF) || inRange(c, 0x3000, 0x33FF) || inRange(c, 0x3400, 0x4DBF) ||
        inRange(c, 0x4E00, 0x9FFF) || inRange(c, 0xF900, 0xFAFF) || inRange(c, 0xFE30, 0xFE4F) ||
        inRange(c, 0xFF00, 0xFFEF) || inRange(c, 0x20000, 0x3FFFF)) {
        return CharClass::CJK;
    }
    return CharClass::NARROW;
}

bool TextLayout::isWide(char32_t c) {
    const CharClass k = classify(c);
    if (k == CharClass::HANGUL) return true;
    // Half-width kana and punctuation sit in the CJK block but take half an em.
    return k == CharClass::CJK && !inRange(c, 0xFF61, 0xFFDC) && !inRange(c, 0xFFE8, 0xFFEE);
}

TextLayout TextLayout::layout(const Font& font, const std::string& text, const Params& params) {
    TextLayout out;
    out._fallback = font.isFallback();
    out._lineHeight = font.getLineHeight();

    const std::vector<Decoded> chars = decodeUtf8(text);
    const std::size_t n = chars.size();
    const float wrap =
        params.dimensions.width > 0.f ? params.dimensions.width : std::max(0.f, params.maxLineWidth);

    // Greedy breaking: each line is [start, end) in characters; a newline ends its line and
    // belongs to no line's width.
    struct Line {
        std::size_t start, end;
    };
    std::vector<Line> lines;
    if (n > 0) {
        constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        std::size_t lineStart = 0;
        std::size_t lastBreak = kNone;
        float pen = 0.f;
        std::size_t i = 0;
        while (i < n) {
            const char32_t c = chars[i].code;
            const CharClass cls = classify(c);
            if (cls == CharClass::NEWLINE) {
                lines.push_back({lineStart, i});
                lineStart = i + 1;
                lastBreak = kNone;
                pen = 0.f;
                ++i;
                continue;
            }
            if (i > lineStart && canBreakBetween(chars[i - 1].code, c)) lastBreak = i;
            const float adv = font.getGlyph(c).advance;
            // Blanks may hang past the edge; anything else that does not fit starts a new line,
            // at the last break chance or, for a word longer than the line, right here.
            if (wrap > 0.f && cls != CharClass::SPACE && i > lineStart && pen + adv > wrap + 0.001f) {
                const std::size_t breakAt = (lastBreak != kNone && lastBreak > lineStart) ? lastBreak : i;
                lines.push_back({lineStart, breakAt});
                lineStart = breakAt;
                lastBreak = kNone;
                pen = 0.f;
                i = breakAt;
                continue;
            }
            pen += adv;
            ++i;
        }
        lines.push_back({lineStart, n});
    }

    out._numLines = static_cast<int>(lines.size());
    float maxWidth = 0.f;
    for (const Line& l : lines) {
        float w = 0.f;
        float trimmed = 0.f;
        for (std::size_t k = l.start; k < l.end; ++k) {
            w += font.getGlyph(chars[k].code).advance;
            if (classify(chars[k].code) != CharClass::SPACE) trimmed = w;
        }
        out._lineWidths.push_back(trimmed);
        maxWidth = std::max(maxWidth, trimmed);
    }

    const float lh = out._lineHeight;
    const float textHeight = lh * static_cast<float>(lines.size());
    const float width = params.dimensions.width > 0.f ? params.dimensions.width : maxWidth;
    const float height = params.dimensions.height > 0.f ? params.dimensions.height : textHeight;
    out._contentSize = Size(width, height);

    float top = height;  // y of the first line's top edge
    if (params.dimensions.height > 0.f) {
        if (params.vAlign == VAlign::CENTER) top = height - (height - textHeight) / 2.f;
        if (params.vAlign == VAlign::BOTTOM) top = textHeight;
    }

    out._letters.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        out._letters[k].code = chars[k].code;
        out._letters[k].byteIndex = chars[k].byteIndex;
    }
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        float x = 0.f;
        const float free = width - out._lineWidths[li];
        if (params.hAlign == HAlign::CENTER) x = free / 2.f;
        if (params.hAlign == HAlign::RIGHT) x = free;
        const float lineTop = top - lh * static_cast<float>(li);
        const float baseline = lineTop - font.getAscender();
        // The range runs to the next line's start, so the newline (or blanks a wrap dropped)
        // get the line too.
        const std::size_t end = li + 1 < lines.size() ? lines[li + 1].start : n;
        for (std::size_t k = l.start; k < end; ++k) {
            Letter& letter = out._letters[k];
            const GlyphMetrics& g = font.getGlyph(letter.code);
            const CharClass cls = classify(letter.code);
            letter.line = static_cast<int>(li);
            letter.visible =
                cls != CharClass::SPACE && cls != CharClass::NEWLINE && g.width > 0.f && g.height > 0.f;
            if (letter.visible) {
                letter.size = Size(g.width, g.height);
                letter.center = Vec2(x + g.bearingX + g.width / 2.f, baseline + g.bearingY - g.height / 2.f);
            } else {
                letter.center = Vec2(x + g.advance / 2.f, lineTop - lh / 2.f);
            }
            if (cls != CharClass::NEWLINE) x += g.advance;
        }
    }
    return out;
}

}  // namespace engine
