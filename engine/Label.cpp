#include "engine/Label.h"

#include <map>
#include <new>
#include <vector>

#include "engine/FontAtlas.h"
#include "engine/RendererGL.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace engine {

namespace {

// One texture per atlas page, shared by every label of that font and size; remade when the
// page has gained glyphs since.
struct PageTexture {
    Texture2D* texture = nullptr;  // retained
    unsigned int version = 0;
};

std::map<std::pair<const FontAtlas*, int>, PageTexture>& pageTextures() {
    // Never freed: textures outlive every label, up to process end.
    static auto* textures = new std::map<std::pair<const FontAtlas*, int>, PageTexture>();
    return *textures;
}

Texture2D* textureForPage(const FontAtlas& atlas, int page) {
    PageTexture& entry = pageTextures()[{&atlas, page}];
    const unsigned int version = atlas.getPageVersion(page);
    if (entry.texture && entry.version == version) return entry.texture;
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return entry.texture;
    const std::vector<uint8_t> rgba = atlas.getPageRGBA(page);
    if (!texture->initWithRGBAData(rgba.data(), atlas.getPageSize(), atlas.getPageSize())) {
        texture->release();
        return entry.texture;
    }
    if (entry.texture) entry.texture->release();
    entry.texture = texture;
    entry.version = version;
    return texture;
}

TextLayout::HAlign toLayout(TextHAlignment a) {
    switch (a) {
        case TextHAlignment::CENTER: return TextLayout::HAlign::CENTER;
        case TextHAlignment::RIGHT: return TextLayout::HAlign::RIGHT;
        default: return TextLayout::HAlign::LEFT;
    }
}

TextLayout::VAlign toLayout(TextVAlignment a) {
    switch (a) {
        case TextVAlignment::CENTER: return TextLayout::VAlign::CENTER;
        case TextVAlignment::BOTTOM: return TextLayout::VAlign::BOTTOM;
        default: return TextLayout::VAlign::TOP;
    }
}

}  // namespace

Label::Label() { _anchorPoint = Vec2(0.5f, 0.5f); }

Label::~Label() = default;

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlign,
                            int maxLineWidth) {
    return createWith<Label>(config, text, hAlign, Size::ZERO, static_cast<float>(maxLineWidth));
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlign,
                            const Size& dimensions) {
    return createWith<Label>(config, text, hAlign, dimensions, 0.f);
}

bool Label::initWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlign,
                        const Size& dimensions, float maxLineWidth) {
    if (!Node::init()) return false;
    _config = config;
    _text = text;
    _params.dimensions = dimensions;
    _params.maxLineWidth = maxLineWidth;
    _params.hAlign = toLayout(hAlign);
    _params.vAlign = TextLayout::VAlign::TOP;
    _font = Font::get(config.fontFilePath, config.fontSize);
    relayout();
    return true;
}

void Label::relayout() {
    if (!_font) return;
    _layout = TextLayout::layout(*_font, _text, _params);
    setContentSize(_layout.getContentSize());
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

void Label::setHorizontalAlignment(TextHAlignment align) {
    _params.hAlign = toLayout(align);
    relayout();
}

void Label::setVerticalAlignment(TextVAlignment align) {
    _params.vAlign = toLayout(align);
    relayout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    _params.hAlign = toLayout(h);
    _params.vAlign = toLayout(v);
    relayout();
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    auto* r = dynamic_cast<GLRenderer*>(renderer);
    if (!r || !_font || _layout.getLetters().empty()) return;
    if (!_atlas) _atlas = FontAtlas::get(_font);
    if (!_atlas) return;
    const Color4B color = premultipliedColor(
        Color3B(static_cast<uint8_t>(_textColor.r * _color.r / 255), static_cast<uint8_t>(_textColor.g * _color.g / 255),
                static_cast<uint8_t>(_textColor.b * _color.b / 255)),
        static_cast<uint8_t>(_textColor.a * _opacity / 255));
    const float page = static_cast<float>(_atlas->getPageSize());
    // Packing glyphs may open pages; collect the slots first, then make the page textures.
    struct Placed {
        int page;
        V3F_C4B_T2F_Quad quad;
    };
    std::vector<Placed> placed;
    for (const TextLayout::Letter& letter : _layout.getLetters()) {
        if (!letter.visible) continue;
        const FontAtlas::Slot* slot = _atlas->getGlyph(letter.code);
        if (!slot) continue;
        Placed p;
        p.page = slot->page;
        const float x0 = letter.center.x - letter.size.width / 2.f;
        const float y0 = letter.center.y - letter.size.height / 2.f;
        fillQuad(p.quad, transform, x0, y0, x0 + letter.size.width, y0 + letter.size.height,
                 slot->rect.origin.x / page, slot->rect.origin.y / page,
                 (slot->rect.origin.x + slot->rect.size.width) / page,
                 (slot->rect.origin.y + slot->rect.size.height) / page, color);
        placed.push_back(p);
    }
    GLProgramState* state = GLRenderer::getDefaultProgramState();
    for (const Placed& p : placed) {
        Texture2D* texture = textureForPage(*_atlas, p.page);
        if (texture) r->addQuads(texture, state, BlendFunc::ALPHA_PREMULTIPLIED, _globalZOrder, &p.quad, 1, this);
    }
}

}  // namespace engine
