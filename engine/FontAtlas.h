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
// The pages are a set that atlases can share: the atlases handed out by `get` (every font and
// size) pack into one set, so a screen's few letters of each size fill one page between them
// instead of a page each. Page numbers, versions and glyph rectangles are those of the set.
class FontAtlas {
public:
    struct Slot {
        int page = 0;
        Rect rect;  // in page pixels, from the top-left
    };
    class PageSet;

    // The shared atlas of a font (one per font and size), on the shared page set. Main thread only.
    static std::shared_ptr<FontAtlas> get(const std::shared_ptr<Font>& font);
    // Forgets the shared atlases; the next ones start a new page set.
    static void clearCache();

    // An atlas on pages of its own.
    explicit FontAtlas(std::shared_ptr<Font> font, int pageSize = 512);
    FontAtlas(std::shared_ptr<Font> font, std::shared_ptr<PageSet> pages);

    // The glyph's place, rendering and packing it on first use; null for glyphs that draw
    // nothing or do not fit a page.
    const Slot* getGlyph(char32_t code);

    const std::shared_ptr<Font>& getFont() const { return _font; }
    const std::shared_ptr<PageSet>& getPageSet() const { return _pages; }
    int getPageSize() const;
    int getPageCount() const;
    // pageSize x pageSize coverage bytes, rows from the top.
    const std::vector<uint8_t>& getPagePixels(int page) const;
    // Goes up each time a glyph is added to the page.
    unsigned int getPageVersion(int page) const;
    // The glyphs of a page in the order they were added: glyph `i` is the rectangle that the
    // page's version `i + 1` added.
    int getPageGlyphCount(int page) const;
    const Rect& getPageGlyphRect(int page, int index) const;

private:
    std::shared_ptr<Font> _font;
    std::shared_ptr<PageSet> _pages;
    std::unordered_map<char32_t, Slot> _slots;
    std::unordered_map<char32_t, bool> _blank;
};

// Square coverage pages packed shelf by shelf.
class FontAtlas::PageSet {
public:
    explicit PageSet(int pageSize) : _pageSize(pageSize) {}

    // Packs the bitmap (with a border that keeps linear filtering from bleeding between glyphs);
    // false when it does not fit a page.
    bool add(const GlyphBitmap& bitmap, Slot& slot);

    int pageSize() const { return _pageSize; }
    int count() const { return static_cast<int>(_pages.size()); }
    const std::vector<uint8_t>& pixels(int page) const { return _pages[page].pixels; }
    unsigned int version(int page) const { return _pages[page].version; }
    int glyphCount(int page) const { return static_cast<int>(_pages[page].rects.size()); }
    const Rect& glyphRect(int page, int index) const { return _pages[page].rects[index]; }

private:
    struct Page {
        std::vector<uint8_t> pixels;
        std::vector<Rect> rects;
        unsigned int version = 0;
    };

    int _pageSize;
    std::vector<Page> _pages;
    // The open shelf of the last page.
    int _shelfX = 0;
    int _shelfY = 0;
    int _shelfHeight = 0;
};

}  // namespace engine
