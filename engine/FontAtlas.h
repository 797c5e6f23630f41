#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Font.h"
#include "engine/base/Types.h"

namespace engine {

// The glyphs of one font and size packed into square 8-bit coverage pages, filled on demand.
// Engine-free: a renderer keeps one texture per page and uploads the glyph rectangles added since
// its last look (getPageGlyphRect), or the whole page for a new context.
class FontAtlas {
public:
    struct Slot {
        int page = 0;
        Rect rect;  // in page pixels, from the top-left
    };

    // The shared atlas of a font (one per font and size). Main thread only.
    static std::shared_ptr<FontAtlas> get(const std::shared_ptr<Font>& font);
    static void clearCache();

    explicit FontAtlas(std::shared_ptr<Font> font, int pageSize = 512);

    // The glyph's place, rendering and packing it on first use; null for glyphs that draw
    // nothing or do not fit a page.
    const Slot* getGlyph(char32_t code);

    const std::shared_ptr<Font>& getFont() const { return _font; }
    int getPageSize() const { return _pageSize; }
    int getPageCount() const { return static_cast<int>(_pages.size()); }
    // pageSize x pageSize coverage bytes, rows from the top.
    const std::vector<uint8_t>& getPagePixels(int page) const { return _pages[page].pixels; }
    // Goes up each time a glyph is added to the page.
    unsigned int getPageVersion(int page) const { return _pages[page].version; }
    // The glyphs of a page in the order they were added: glyph `i` is the rectangle that the
    // page's version `i + 1` added.
    int getPageGlyphCount(int page) const { return static_cast<int>(_pages[page].rects.size()); }
    const Rect& getPageGlyphRect(int page, int index) const { return _pages[page].rects[index]; }

private:
    struct Page {
        std::vector<uint8_t> pixels;
        std::vector<Rect> rects;
        unsigned int version = 0;
    };

    std::shared_ptr<Font> _font;
    int _pageSize;
    std::vector<Page> _pages;
    // The open shelf of the last page.
    int _shelfX = 0;
    int _shelfY = 0;
    int _shelfHeight = 0;
    std::unordered_map<char32_t, Slot> _slots;
    std::unordered_map<char32_t, bool> _blank;
};

}  // namespace engine
