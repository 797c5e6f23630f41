#pragma once

#include <memory>
#include <string>

#include "engine/Font.h"
#include "engine/Node.h"
#include "engine/TextLayout.h"

namespace engine {

class FontAtlas;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// A TrueType label: UTF-8 text laid out by TextLayout with one font and size, drawn from the
// font's glyph atlas. The content size is always the laid-out size (every setter lays out
// again at once). Anchor (0.5, 0.5).
class Label : public Node {
public:
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlign = TextHAlignment::LEFT, int maxLineWidth = 0);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlign,
                                const Size& dimensions);

    bool initWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlign,
                     const Size& dimensions, float maxLineWidth);
    bool init(const TTFConfig& config, const std::string& text, TextHAlignment hAlign, const Size& dimensions,
              float maxLineWidth) {
        return initWithTTF(config, text, hAlign, dimensions, maxLineWidth);
    }
    using Node::init;

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    // w > 0 wraps at w and makes the content width w; h > 0 is a fixed box, h = 0 lines x line
    // height.
    void setDimensions(float width, float height);
    Size getDimensions() const { return _params.dimensions; }
    void setMaxLineWidth(float width);
    void setHorizontalAlignment(TextHAlignment align);
    void setVerticalAlignment(TextVAlignment align);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    // The colour of the letters (multiplied with the node colour and opacity).
    void setTextColor(const Color4B& color) { _textColor = color; }
    const Color4B& getTextColor() const { return _textColor; }

    // Lines laid out; 0 when the font file failed and the fallback font was used.
    int getStringNumLines() const { return _layout.getNumLines(); }
    // Characters (code points), newlines included.
    int getStringLength() const { return static_cast<int>(_layout.getLetters().size()); }
    float getLineHeight() const { return _layout.getLineHeight(); }
    const TTFConfig& getTTFConfig() const { return _config; }
    const TextLayout& getLayout() const { return _layout; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    Label();
    ~Label() override;

private:
    void relayout();

    TTFConfig _config;
    std::string _text;
    TextLayout::Params _params;
    TextLayout _layout;
    std::shared_ptr<Font> _font;
    std::shared_ptr<FontAtlas> _atlas;
    Color4B _textColor = Color4B(255, 255, 255, 255);
};

}  // namespace engine
