#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Metrics of one glyph in pixels (points = pixels). The quad spans x in [pen + bearingX,
// pen + bearingX + width] and y in [baseline + bearingY - height, baseline + bearingY].
struct GlyphMetrics {
    float advance = 0.f;
    float bearingX = 0.f;
    float bearingY = 0.f;
    float width = 0.f;
    float height = 0.f;
};

// An 8-bit coverage bitmap of one glyph, rows from the top.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
};

// Deterministic metrics for headless runs: advances per character class and the line height,
// each a factor of the font size, so layouts do not depend on a font file.
struct HeadlessFontMetrics {
    float spaceAdvance = 0.25f;
    float digitAdvance = 0.55f;
    float narrowAdvance = 0.5f;  // Latin and every other non-wide character
    float wideAdvance = 1.0f;    // Hangul, kana, kanji, full-width forms
    float lineHeight = 1.2f;
};

// How a TrueType label is set up: the font file and size, glyphs made on demand, no distance
// field and no outline (the only setup the game uses; the other fields are kept for callers).
struct TTFConfig {
    enum class GlyphCollection { DYNAMIC, NEHE, ASCII, CUSTOM };

    std::string fontFilePath;
    float fontSize = 12.f;
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    int outlineSize = 0;

    TTFConfig() = default;
    TTFConfig(std::string file, float size, GlyphCollection g = GlyphCollection::DYNAMIC,
              const char* custom = nullptr, bool distanceField = false, int outline = 0)
        : fontFilePath(std::move(file)),
          fontSize(size),
          glyphs(g),
          customGlyphs(custom),
          distanceFieldEnabled(distanceField),
          outlineSize(outline) {}
};

// One font file at one size. Fonts come from Font::get, cached per file and size; a file that
// cannot be loaded gives a fallback font whose labels report no line count.
class Font {
public:
    enum class Kind { FREETYPE, HEADLESS, FALLBACK };

    virtual ~Font();

    // The font for a file at a pixel size; never null. The file is found through the search
    // paths of FileUtils. Main thread only.
    static std::shared_ptr<Font> get(const std::string& file, float size);

    // Headless mode: every font made from now on uses these metrics (null goes back to FreeType).
    static void setHeadlessMetrics(const HeadlessFontMetrics* metrics);
    // Every font made from now on is the fallback, as if no font file could be loaded.
    static void setForceFallback(bool force);
    // Drops the cached fonts (after a mode change, or to free memory).
    static void clearCache();

    Kind getKind() const { return _kind; }
    bool isFallback() const { return _kind == Kind::FALLBACK; }
    const std::string& getFile() const { return _file; }
    float getSize() const { return _size; }
    float getLineHeight() const { return _lineHeight; }
    // Distance from the top of a line down to its baseline.
    float getAscender() const { return _ascender; }

    // Metrics of a code point; a code point the font lacks gets the metrics of its missing glyph.
    const GlyphMetrics& getGlyph(char32_t code) const;
    bool hasGlyph(char32_t code) const;
    // Coverage bitmap for the atlas; false when the font draws nothing (headless, blanks).
    virtual bool renderGlyph(char32_t code, GlyphBitmap& out) const;

protected:
    Font(Kind kind, std::string file, float size) : _kind(kind), _file(std::move(file)), _size(size) {}
    virtual GlyphMetrics loadGlyph(char32_t code) const = 0;
    virtual bool loadHasGlyph(char32_t code) const = 0;

    Kind _kind;
    std::string _file;
    float _size;
    float _lineHeight = 0.f;
    float _ascender = 0.f;

private:
    mutable std::unordered_map<char32_t, GlyphMetrics> _glyphs;
};

}  // namespace engine
