/*
 * Packs rendered glyphs into coverage pages and remembers where each one lies. An atlas looks up a
 * character in its own slots, and on a miss has its font render it and its page set place it.
 * Atlases from FontAtlas::get share one page set, so glyphs of different fonts can sit side by
 * side on a page. Pages are filled left to right in shelves, and only the last page takes new
 * glyphs.
 */
#include "engine/FontAtlas.h"

#include <cstring>
#include <map>

namespace engine {

namespace {

constexpr int kPadding = 1;  // keeps linear filtering from bleeding between glyphs

std::map<const Font*, std::shared_ptr<FontAtlas>>& cache() {
    static std::map<const Font*, std::shared_ptr<FontAtlas>> c;
    return c;
}

std::shared_ptr<FontAtlas::PageSet>& sharedPages() {
    static std::shared_ptr<FontAtlas::PageSet> pages;
    return pages;
}

constexpr int kSharedPageSize = 512;

}  // namespace

std::shared_ptr<FontAtlas> FontAtlas::get(const std::shared_ptr<Font>& font) {
    // The raw pointer is a sound key because the cached atlas holds the font, so its address
    // cannot be reused while the entry exists.
    if (!font) return nullptr;
    auto& c = cache();
    auto it = c.find(font.get());
    if (it != c.end()) return it->second;
    std::shared_ptr<PageSet>& pages = sharedPages();
    if (!pages) pages = std::make_shared<PageSet>(kSharedPageSize);
    auto atlas = std::make_shared<FontAtlas>(font, pages);
    c.emplace(font.get(), atlas);
    return atlas;
}

// Atlases still held elsewhere keep their old page set alive and go on packing into it.
void FontAtlas::clearCache() {
    cache().clear();
    sharedPages().reset();
}

FontAtlas::FontAtlas(std::shared_ptr<Font> font, int pageSize)
    : FontAtlas(std::move(font), std::make_shared<PageSet>(pageSize)) {}

FontAtlas::FontAtlas(std::shared_ptr<Font> font, std::shared_ptr<PageSet> pages)
    : _font(std::move(font)), _pages(std::move(pages)) {}

int FontAtlas::getPageSize() const {
    return _pages->pageSize();
}
int FontAtlas::getPageCount() const {
    return _pages->count();
}
// The page must exist. The reference holds until a new page is added, which can move the pages.
const std::vector<uint8_t>& FontAtlas::getPagePixels(int page) const {
    return _pages->pixels(page);
}
unsigned int FontAtlas::getPageVersion(int page) const {
    return _pages->version(page);
}
int FontAtlas::getPageGlyphCount(int page) const {
    return _pages->glyphCount(page);
}
const Rect& FontAtlas::getPageGlyphRect(int page, int index) const {
    return _pages->glyphRect(page, index);
}

const FontAtlas::Slot* FontAtlas::getGlyph(char32_t code) {
    auto it = _slots.find(code);
    if (it != _slots.end()) return &it->second;
    // Characters that drew nothing or did not fit are remembered, so they are not rendered on
    // every request.
    if (_blank.count(code)) return nullptr;

    GlyphBitmap bm;
    Slot slot;
    if (!_font || !_font->renderGlyph(code, bm) || !_pages->add(bm, slot)) {
        _blank[code] = true;
        return nullptr;
    }
    // The pointer stays valid as the map grows, since its elements do not move.
    return &_slots.emplace(code, slot).first->second;
}

bool FontAtlas::PageSet::add(const GlyphBitmap& bm, Slot& slot) {
    // Checked before any shelf moves, so an oversized glyph changes nothing and any other is sure
    // to fit an empty page.
    if (bm.width + 2 * kPadding > _pageSize || bm.height + 2 * kPadding > _pageSize) return false;
    // Only one border is counted per glyph, as neighbours share it: a 10 pixel wide glyph at x 1
    // moves the shelf to 11, and the next starts at 12.
    const int gw = bm.width + kPadding;
    const int gh = bm.height + kPadding;
    if (_pages.empty() || _shelfX + gw + kPadding > _pageSize) {
        // Next shelf; a new page when the shelf would not fit below.
        _shelfY += _shelfHeight;
        _shelfX = 0;
        _shelfHeight = 0;
    }
    // Also catches a glyph too tall for the room left under an open shelf.
    if (_pages.empty() || _shelfY + gh + kPadding > _pageSize) {
        Page page;
        page.pixels.assign(static_cast<size_t>(_pageSize) * _pageSize, 0);
        _pages.push_back(std::move(page));
        _shelfX = 0;
        _shelfY = 0;
        _shelfHeight = 0;
    }
    // Taken after the push above, which can move the pages.
    Page& page = _pages.back();
    const int x = _shelfX + kPadding;
    const int y = _shelfY + kPadding;
    for (int row = 0; row < bm.height; ++row) {
        std::memcpy(&page.pixels[static_cast<size_t>(y + row) * _pageSize + x],
                    &bm.alpha[static_cast<size_t>(row) * bm.width], static_cast<size_t>(bm.width));
    }
    _shelfX += gw;
    if (gh > _shelfHeight) _shelfHeight = gh;

    slot.page = static_cast<int>(_pages.size()) - 1;
    slot.rect = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(bm.width),
                     static_cast<float>(bm.height));
    // Rectangle and version are added together, which keeps the version equal to the glyph count.
    page.rects.push_back(slot.rect);
    ++page.version;
    return true;
}

}  // namespace engine
