#include "engine/Label.h"

#include <map>
#include <new>

#include "engine/FontAtlas.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace engine {

namespace {

// One texture per atlas page, replaced by a fresh one when the page has grown; letters made
// before keep the old one (it still holds their glyphs) until their label refreshes them.
struct PageTexture {
    std::weak_ptr<FontAtlas> atlas;
    Texture2D* texture = nullptr;
    unsigned int version = 0;
};
std::map<std::pair<const FontAtlas*, int>, PageTexture>& pageTextures() {
    // Lives until the process ends, like the font caches.
    static auto* textures = new std::map<std::pair<const FontAtlas*, int>, PageTexture>();
    return *textures;
}

Texture2D* pageTexture(const std::shared_ptr<FontAtlas>& atlas, int page) {
    PageTexture& entry = pageTextures()[{atlas.get(), page}];
    const unsigned int version = atlas->getPageVersion(page);
    // A cleared atlas cache may hand out the same address for a new atlas.
    bool stale = entry.atlas.lock() != atlas || entry.version != version;
    if (entry.texture && !stale) return entry.texture;
    if (entry.texture) entry.texture->release();
    entry.texture = nullptr;
    auto* texture = new (std::nothrow) Texture2D();
    std::vector<uint8_t> rgba = atlas->getPageRGBA(page);
    if (!texture || !texture->initWithRGBAData(rgba.data(), atlas->getPageSize(), atlas->getPageSize())) {
        delete texture;
        return nullptr;
    }
    entry.atlas = atlas;
    entry.texture = texture;
    entry.version = version;
    return texture;
}

uint8_t mul(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); }

}  // namespace

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, HAlign hAlign, int maxLineWidth) {
    auto* label = new (std::nothrow) Label();
    if (label && label->initWithTTF(config, text, hAlign, Size(), static_cast<float>(maxLineWidth))) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, HAlign hAlign, const Size& dimensions) {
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

bool Label::initWithTTF(const TTFConfig& config, const std::string& text, HAlign hAlign, const Size& dimensions,
                        float maxLineWidth) {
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
    _params.hAlign = hAlign;
    _params.dimensions = dimensions;
    _params.maxLineWidth = maxLineWidth;
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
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

void Label::setAlignment(HAlign hAlign) { setAlignment(hAlign, _params.vAlign); }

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
    Node::setColor(color);
    applyLetterColors();
}

void Label::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    applyLetterColors();
}

Sprite* Label::getLetter(int index) const {
    if (index < 0 || index >= static_cast<int>(_letters.size())) return nullptr;
    return _letters[index].sprite;
}

void Label::relayout() {
    for (LetterSprite& letter : _letters) {
        if (letter.sprite) removeChild(letter.sprite, true);
    }
    _letters.clear();
    if (!_font) return;

    _layout = TextLayout::layout(*_font, _text, _params);
    Node::setContentSize(_layout.getContentSize());

    // Every glyph goes into the atlas first, so the letters share the page textures of its
    // final state rather than one texture per glyph added.
    for (const TextLayout::Letter& info : _layout.getLetters()) {
        if (info.visible) _atlas->getGlyph(info.code);
    }
    _letters.resize(_layout.getLetters().size());
    for (std::size_t i = 0; i < _letters.size(); ++i) {
        const TextLayout::Letter& info = _layout.getLetters()[i];
        if (!info.visible) continue;
        LetterSprite& letter = _letters[i];
        const FontAtlas::Slot* slot = _atlas->getGlyph(info.code);
        Sprite* sprite = nullptr;
        if (slot) {
            Texture2D* texture = pageTexture(_atlas, slot->page);
            if (texture) {
                sprite = Sprite::createWithTexture(texture, slot->rect);
                letter.page = slot->page;
                letter.version = _atlas->getPageVersion(slot->page);
            }
        }
        // Headless metrics or a glyph with no image: a letter that draws nothing but keeps its box.
        if (!sprite) {
            sprite = Sprite::create();
            if (!sprite) continue;
            sprite->setContentSize(info.size);
        }
        sprite->setPosition(info.center);
        letter.sprite = sprite;
        addChild(sprite);
    }
    applyLetterColors();
}

void Label::applyLetterColors() {
    const Color3B c(mul(_textColor.r, _color.r), mul(_textColor.g, _color.g), mul(_textColor.b, _color.b));
    const uint8_t opacity = mul(_textColor.a, _opacity);
    for (LetterSprite& letter : _letters) {
        if (!letter.sprite) continue;
        letter.sprite->setColor(c);
        letter.sprite->setOpacity(opacity);
    }
}

void Label::refreshLetterTextures() {
    for (LetterSprite& letter : _letters) {
        if (!letter.sprite || letter.page < 0) continue;
        if (letter.version == _atlas->getPageVersion(letter.page)) continue;
        Texture2D* texture = pageTexture(_atlas, letter.page);
        if (!texture) continue;
        Rect rect = letter.sprite->getTextureRect();
        letter.sprite->setTexture(texture);
        letter.sprite->setTextureRect(rect);
        letter.version = _atlas->getPageVersion(letter.page);
    }
}

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (_atlas) refreshLetterTextures();
    Node::visit(renderer, parentTransform, parentFlags);
}

}  // namespace engine
