#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Font.h"
#include "engine/Node.h"
#include "engine/TextLayout.h"

namespace engine {

class FontAtlas;
class Sprite;
class Texture2D;

// A TrueType text node: one sprite child per visible letter, placed at the centre of its glyph
// quad in label space (origin at the bottom-left of the content box). Layout runs at once on
// every change, so the content size and the letters are always current. The label's colour and
// opacity, times the text colour, go to its letters; a letter may be recoloured on its own until
// the next change of the label.
// The alignment names of the label's callers.
using TextHAlignment = TextLayout::HAlign;
using TextVAlignment = TextLayout::VAlign;

class Label : public Node {
public:
    using HAlign = TextLayout::HAlign;
    using VAlign = TextLayout::VAlign;

    // Null when the config has no font file.
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                HAlign hAlign = HAlign::LEFT, int maxLineWidth = 0);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text, HAlign hAlign,
                                const Size& dimensions);

    Label();
    ~Label() override;
    bool initWithTTF(const TTFConfig& config, const std::string& text, HAlign hAlign, const Size& dimensions,
                     float maxLineWidth);

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    // Width > 0 wraps there and is the content width; height > 0 is a fixed box, 0 fits the lines.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _params.dimensions; }
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return _params.maxLineWidth; }
    void setAlignment(HAlign hAlign);
    void setAlignment(HAlign hAlign, VAlign vAlign);
    void setHorizontalAlignment(HAlign hAlign) { setAlignment(hAlign, _params.vAlign); }
    void setVerticalAlignment(VAlign vAlign) { setAlignment(_params.hAlign, vAlign); }
    HAlign getHorizontalAlignment() const { return _params.hAlign; }
    VAlign getVerticalAlignment() const { return _params.vAlign; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }

    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;

    const TTFConfig& getTTFConfig() const { return _config; }
    // 0 when the font file could not be loaded and a fallback font drew the text.
    int getStringNumLines() const { return _layout.getNumLines(); }
    // Characters (code points), newlines included.
    int getStringLength() const { return static_cast<int>(_layout.getLetters().size()); }
    // The letter of character `index` (the byte index for ASCII text); null for blanks,
    // newlines and out of range. Valid until the next change of the text or layout.
    Sprite* getLetter(int index) const;

private:
    void relayout();
    void applyLetterColors();

    TTFConfig _config;
    std::string _text;
    TextLayout::Params _params;
    Color4B _textColor = Color4B::kWhite;
    std::shared_ptr<Font> _font;
    std::shared_ptr<FontAtlas> _atlas;
    TextLayout _layout;
    std::vector<Sprite*> _letters;  // children; null for blanks and newlines
};

}  // namespace engine
