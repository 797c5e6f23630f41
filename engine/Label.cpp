/*
 * Lays out text and keeps one sprite per visible character, drawing from textures shared between
 * labels. A change of text, alignment or size runs relayout, which drops the old letters, computes
 * the layout, packs the glyphs into the atlas, and then makes sprites over the page textures. A
 * change of colour or opacity skips that and goes straight to applyLetterColors. The page textures
 * live in a process-wide map with no lock, outside any single label.
 */
#include "engine/Label.h"

#include <cstring>
#include <map>
#include <new>

#include "engine/FontAtlas.h"
#include "engine/GLProgramCache.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// One texture per page of a page set, shared by every letter on it (of every font and size that
// packs into the set). The page set's coverage is the only copy of the pixels: a new context
// uploads the whole page from it, a live texture takes just the glyph rectangles added since.
struct PageTexture {
    // Weak, so the texture map doesn't keep a page set alive; it also shows whether the entry
    // still belongs to the set at that address.
    std::weak_ptr<FontAtlas::PageSet> pages;
    Texture2D* texture = nullptr;
    int glyphs = 0;  // glyphs of the page the texture shows
};
std::map<std::pair<const FontAtlas::PageSet*, int>, PageTexture>& pageTextures() {
    // Lives until the process ends, like the font caches.
    static auto* textures = new std::map<std::pair<const FontAtlas::PageSet*, int>, PageTexture>();
    return *textures;
}

// Brings a live texture up to date with the glyphs from entry.glyphs up to the page's current
// count. This relies on a page's glyphs keeping their index, with new ones added at the end.
void uploadNewGlyphs(PageTexture& entry, const FontAtlas::PageSet& pages, int page) {
    const int count = pages.glyphCount(page);
    if (entry.glyphs >= count) return;
    if (entry.texture->isUploaded()) {
        const std::vector<uint8_t>& coverage = pages.pixels(page);
        const int stride = pages.pageSize();
        std::vector<uint8_t> rect;
        for (int i = entry.glyphs; i < count; ++i) {
            const Rect& r = pages.glyphRect(page, i);
            const int x = static_cast<int>(r.origin.x), y = static_cast<int>(r.origin.y);
            const int w = static_cast<int>(r.size.width), h = static_cast<int>(r.size.height);
            rect.resize(static_cast<std::size_t>(w) * h);
            for (int row = 0; row < h; ++row) {
                // Rows are packed tightly in rect but lie a full page width apart in the coverage.
                // On a page 256 wide, row 2 of a glyph at x 10, y 3 starts at (3 + 2) * 256 + 10 =
                // 1290.
                std::memcpy(&rect[static_cast<std::size_t>(row) * w],
                            &coverage[static_cast<std::size_t>(y + row) * stride + x],
                            static_cast<std::size_t>(w));
            }
            entry.texture->updateRect(x, y, w, h, rect.data());
        }
    }
    // A texture not on the GPU yet takes the whole page at its upload.
    entry.glyphs = count;
}

// Finds or makes the texture for one page and adds the glyphs it lacks. The map holds its own
// reference to the texture. On failure the entry keeps a null texture, so the next call tries
// again.
Texture2D* pageTexture(const std::shared_ptr<FontAtlas::PageSet>& pages, int page) {
    PageTexture& entry = pageTextures()[{pages.get(), page}];
    // A cleared atlas cache may hand out the same address for a new page set.
    if (entry.texture && entry.pages.lock() != pages) {
        entry.texture->release();
        entry.texture = nullptr;
    }
    if (!entry.texture) {
        auto* texture = new (std::nothrow) Texture2D();
        std::weak_ptr<FontAtlas::PageSet> weak = pages;
        // Captures the weak pointer, not the shared one: the texture outlives labels in the map
        // and would otherwise pin the page set. Once the set is gone, the source returns false and
        // supplies no pixels.
        auto source = [weak, page](std::vector<unsigned char>& pixels) {
            std::shared_ptr<FontAtlas::PageSet> p = weak.lock();
            if (!p || page >= p->count()) return false;
            pixels = p->pixels(page);
            return true;
        };
        if (!texture || !texture->initWithSource(pages->pageSize(), pages->pageSize(),
                                                 Texture2D::PixelFormat::A8, source)) {
            delete texture;
            return nullptr;
        }
        entry.pages = pages;
        entry.texture = texture;
        // A new texture gets its pixels from the source, which copies the full page, so the glyphs
        // present now count as shown and the call below has nothing to send.
        entry.glyphs = pages->glyphCount(page);
    }
    uploadNewGlyphs(entry, *pages, page);
    return entry.texture;
}

GLProgram* letterProgram() {
    return GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTextureA8ColorNoMvp);
}

// Multiplies two channels as fractions of 255, rounded to nearest. 255 leaves the other value
// unchanged, and 128 with 128 gives (16384 + 127) / 255 = 64. The product is computed as int, so
// it doesn't overflow a byte.
uint8_t mul(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a * b + 127) / 255);
}

}  // namespace

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, HAlign hAlign,
                            int maxLineWidth) {
    auto* label = new (std::nothrow) Label();
    if (label && label->initWithTTF(config, text, hAlign, Size(), static_cast<float>(maxLineWidth))) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, HAlign hAlign,
                            const Size& dimensions) {
    auto* label = new (std::nothrow) Label();
    if (label && label->initWithTTF(config, text, hAlign, dimensions, 0.f)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label::Label() = default;
Label::~Label() = default;

bool Label::initWithTTF(const TTFConfig& config, const std::string& text, HAlign hAlign,
                        const Size& dimensions, float maxLineWidth) {
    if (!Node::init()) return false;
    if (config.fontFilePath.empty() || config.fontSize <= 0.f) {
        log("Label: no font file or size");
        return false;
    }
    _anchorPoint = Vec2(0.5f, 0.5f);
    _config = config;
    _font = Font::get(config.fontFilePath, config.fontSize);
    _atlas = FontAtlas::get(_font);
    _text = text;
    // The parameters are stored directly, not through the setters, so the layout runs once and not
    // once per value.
    _params.hAlign = hAlign;
    _params.dimensions = dimensions;
    _params.maxLineWidth = maxLineWidth;
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    // Equal text keeps the current letters, so pointers from getLetter stay valid and colours set
    // on single letters survive.
    if (text == _text) return;
    _text = text;
    relayout();
}

void Label::setDimensions(float width, float height) {
    _params.dimensions = Size(width, height);
    relayout();
}

void Label::setMaxLineWidth(float width) {
    _params.maxLineWidth = width;
    relayout();
}

void Label::setAlignment(HAlign hAlign) {
    setAlignment(hAlign, _params.vAlign);
}

void Label::setAlignment(HAlign hAlign, VAlign vAlign) {
    _params.hAlign = hAlign;
    _params.vAlign = vAlign;
    relayout();
}

void Label::setTextColor(const Color4B& color) {
    _textColor = color;
    applyLetterColors();
}

void Label::setColor(const Color3B& color) {
    // The node's own value is stored first because applyLetterColors reads _color from it;
    // setOpacity follows the same order with _opacity.
    Node::setColor(color);
    applyLetterColors();
}

void Label::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    applyLetterColors();
}

Sprite* Label::getLetter(int index) const {
    if (index < 0 || index >= static_cast<int>(_letters.size())) return nullptr;
    return _letters[index];
}

// Rebuilds the letters from scratch, which makes earlier getLetter pointers stale. Without a font
// the old letters still go, but the layout and content size stay as they were.
void Label::relayout() {
    removeChildren(std::vector<Node*>(_letters.begin(), _letters.end()), true);
    _letters.clear();
    if (!_font) return;

    _layout = TextLayout::layout(*_font, _text, _params);
    Node::setContentSize(_layout.getContentSize());

    // Every glyph goes into the atlas first, so each page texture takes the new glyphs at once.
    for (const TextLayout::Letter& info : _layout.getLetters()) {
        if (info.visible) _atlas->getGlyph(info.code);
    }
    // New slots start as null and stay so for characters that aren't visible, which keeps letter
    // indexes equal to character indexes: "a b" gives a sprite, null, a sprite.
    _letters.resize(_layout.getLetters().size());
    for (std::size_t i = 0; i < _letters.size(); ++i) {
        const TextLayout::Letter& info = _layout.getLetters()[i];
        if (!info.visible) continue;
        Sprite*& letter = _letters[i];
        // The slot names the page as well as the rectangle, so letters of one label can use
        // different textures.
        const FontAtlas::Slot* slot = _atlas->getGlyph(info.code);
        Sprite* sprite = nullptr;
        if (slot) {
            Texture2D* texture = pageTexture(_atlas->getPageSet(), slot->page);
            if (texture) sprite = Sprite::createWithTexture(texture, slot->rect);
            if (sprite) sprite->setGLProgram(letterProgram());
        }
        // Headless metrics or a glyph with no image: a letter that draws nothing but keeps its box.
        if (!sprite) {
            sprite = Sprite::create();
            if (!sprite) continue;
            sprite->setContentSize(info.size);
        }
        sprite->setPosition(info.center);
        letter = sprite;
        addChild(sprite);
    }
    // Fresh sprites don't carry the label's colour yet, so it is applied after they are all in
    // place.
    applyLetterColors();
}

// Combines the text colour with the node colour, channel by channel, and the text alpha with the
// node opacity. Text (255, 128, 0) under node colour (128, 255, 255) gives (128, 128, 0). It
// overwrites colours set on single letters.
void Label::applyLetterColors() {
    const Color3B c(mul(_textColor.r, _color.r), mul(_textColor.g, _color.g), mul(_textColor.b, _color.b));
    const uint8_t opacity = mul(_textColor.a, _opacity);
    for (Sprite* letter : _letters) {
        if (!letter) continue;
        letter->setColor(c);
        letter->setOpacity(opacity);
    }
}

}  // namespace engine
