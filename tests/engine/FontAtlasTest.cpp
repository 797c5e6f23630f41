/*
 * Checks how glyph bitmaps are packed into square pages and how atlases from the shared cache
 * divide those pages among font sizes. Each slot is compared pixel by pixel with a fresh rendering
 * of its glyph, and slots on the same page are compared pairwise. Atlases from get() draw on one
 * common page set until the cache is cleared, while a directly constructed atlas has its own. A
 * page's version and glyph count advance when a glyph is packed, not when it is looked up again.
 */
#include <gtest/gtest.h>

#include "engine/Font.h"
#include "engine/FontAtlas.h"

using engine::Font;
using engine::FontAtlas;

namespace {

const char* const kNanum = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

// The comparisons are strict, so rectangles that merely touch do not overlap: spans 0 to 10 and 10
// to 20 fail on 10 < 10.
bool overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

}  // namespace

TEST(FontAtlas, PacksGlyphBitmapsWithoutOverlap) {
    const auto font = Font::get(kNanum, 30.f);
    FontAtlas atlas(font, 64);
    const std::u32string text = U"ABCDEFGHIJ한국어日本語あいう";
    std::vector<FontAtlas::Slot> slots;
    for (char32_t c : text) {
        const FontAtlas::Slot* s = atlas.getGlyph(c);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(atlas.getGlyph(c), s);  // packed once
        // The slot is copied, so the pairwise check below does not depend on pointers into the
        // atlas.
        slots.push_back(*s);

        // The page holds exactly the glyph's bitmap at its slot.
        engine::GlyphBitmap bm;
        ASSERT_TRUE(font->renderGlyph(c, bm));
        ASSERT_EQ(s->rect.size, engine::Size(bm.width, bm.height));
        const auto& px = atlas.getPagePixels(s->page);
        for (int y = 0; y < bm.height; ++y) {
            for (int x = 0; x < bm.width; ++x) {
                // Pages store one byte per pixel in rows of 64. For a slot at (10, 5), bitmap
                // pixel (2, 1) is at (5 + 1) * 64 + 10 + 2 = 396.
                ASSERT_EQ(px[(static_cast<size_t>(s->rect.origin.y) + y) * 64 + s->rect.origin.x + x],
                          bm.alpha[static_cast<size_t>(y) * bm.width + x]);
            }
        }
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        EXPECT_LE(slots[i].rect.getMaxX(), 64.f);
        EXPECT_LE(slots[i].rect.getMaxY(), 64.f);
        for (size_t j = i + 1; j < slots.size(); ++j) {
            if (slots[i].page == slots[j].page) {
                EXPECT_FALSE(overlaps(slots[i].rect, slots[j].rect)) << i << " " << j;
            }
        }
    }
    EXPECT_GE(atlas.getPageCount(), 2);  // 19 glyphs of up to 30 px overflow a 64 page
}

TEST(FontAtlas, BlanksAndOversizedGlyphsHaveNoSlot) {
    FontAtlas atlas(Font::get(kNanum, 30.f), 16);
    EXPECT_EQ(atlas.getGlyph(U' '), nullptr);
    EXPECT_EQ(atlas.getGlyph(U'W'), nullptr);  // larger than the page
    // Neither request may open a page, not even the one that fails for its size.
    EXPECT_EQ(atlas.getPageCount(), 0);
}

TEST(FontAtlas, OneSharedAtlasPerFontAndVersionsMove) {
    const auto a = FontAtlas::get(Font::get(kNanum, 30.f));
    EXPECT_EQ(FontAtlas::get(Font::get(kNanum, 30.f)), a);
    EXPECT_NE(FontAtlas::get(Font::get(kNanum, 44.f)), a);
    ASSERT_NE(a->getGlyph(U'A'), nullptr);
    const unsigned v = a->getPageVersion(0);
    a->getGlyph(U'A');
    EXPECT_EQ(a->getPageVersion(0), v);
    a->getGlyph(U'B');
    EXPECT_GT(a->getPageVersion(0), v);

    // Each version adds one glyph rectangle, the one a page texture uploads next.
    ASSERT_EQ(a->getPageGlyphCount(0), static_cast<int>(a->getPageVersion(0)));
    const auto* slot = a->getGlyph(U'B');
    const engine::Rect& last = a->getPageGlyphRect(0, a->getPageGlyphCount(0) - 1);
    EXPECT_EQ(last.origin.x, slot->rect.origin.x);
    EXPECT_EQ(last.origin.y, slot->rect.origin.y);
    EXPECT_EQ(last.size.width, slot->rect.size.width);
}

TEST(FontAtlas, SharedAtlasesPackIntoOnePageSet) {
    // Starts from an empty page set; glyphs packed by earlier tests would otherwise upset the
    // exact count of 2 below.
    FontAtlas::clearCache();
    const auto a = FontAtlas::get(Font::get(kNanum, 30.f));
    const auto b = FontAtlas::get(Font::get(kNanum, 44.f));
    EXPECT_EQ(a->getPageSet(), b->getPageSet());
    const FontAtlas::Slot* sa = a->getGlyph(U'A');
    const FontAtlas::Slot* sb = b->getGlyph(U'A');
    ASSERT_TRUE(sa && sb);
    EXPECT_EQ(sa->page, sb->page);
    EXPECT_FALSE(overlaps(sa->rect, sb->rect));
    EXPECT_EQ(a->getPageGlyphCount(0), 2);  // the set's glyphs, of both sizes
    // An atlas made outright keeps pages of its own.
    FontAtlas own(Font::get(kNanum, 30.f), 64);
    EXPECT_NE(own.getPageSet(), a->getPageSet());
    // A cleared cache starts a new set.
    FontAtlas::clearCache();
    // The atlas held in `a` outlives the clear and still refers to its old set, so the two sets
    // can be compared.
    EXPECT_NE(FontAtlas::get(Font::get(kNanum, 30.f))->getPageSet(), a->getPageSet());
}
