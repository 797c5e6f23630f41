#pragma once

#include <string>
#include <unordered_map>

#include "engine/Font.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {
class EventListenerCustom;
class GLProgram;
class Scale9Sprite;
}  // namespace engine

// The resource singleton: the sprite sheet, localized strings, fonts, nine-slice insets, the blur
// and invert programs and the sound effects. Main thread only.
class MyResources : public engine::Ref {
public:
    static MyResources* getInstance();
    // The instance when it has been made, else null; makes none (for the desktop's own views).
    static MyResources* existingInstance();

    // The text of the key in the current locale; the key itself when the table lacks it.
    std::string getString(const std::string& key) const;
    // "en", "ko" or "ja".
    const char* getLocaleCode() const;
    const std::string& getFontName() const { return _fontName; }
    const std::string& getNumFontName() const { return _numFontName; }
    // The text font at `size`: glyphs on demand, no distance field, no outline.
    engine::TTFConfig getFont(int size) const;

    // The stretchable centre of a frame in frame pixels; Rect(0, 0, 0, 0) for an unknown frame.
    engine::Rect get9PatchRect(const std::string& frameName) const;
    // Autoreleased; null when the frame is not in the sprite-frame cache.
    engine::Scale9Sprite* createScale9Sprite(const std::string& frameName, const engine::Size& size) const;

    // (Re)loads the string table and the fonts for the current locale.
    void initLocale();

    // Built on first use; the engine's built-in textured program when the custom one cannot be
    // built. Null only when even the built-in one is missing.
    engine::GLProgram* getBlurShader();
    engine::GLProgram* getInvertShader();
    // The GL context was re-created: the custom programs are dead.
    void reloadCustomShader();
    bool isBlurShaderDefault() const { return _blurShaderIsDefault; }
    bool isInvertShaderDefault() const { return _invertShaderIsDefault; }

    void playClickSound() const;
    void playFanfareSound() const;

private:
    MyResources();
    ~MyResources() override;
    void init();
    void loadCapInsets();

    // One program slot: the custom program from `fragmentFile`, else the built-in one.
    engine::GLProgram* buildShader(engine::GLProgram*& slot, bool& isDefault, const char* fragmentFile,
                                   const char* assertText, const char* recordLabel);

    std::unordered_map<std::string, engine::Rect> _capInsets;
    std::unordered_map<std::string, std::string> _strings;
    std::string _fontName;
    std::string _numFontName;
    engine::GLProgram* _blurShader = nullptr;
    engine::GLProgram* _invertShader = nullptr;
    bool _blurShaderIsDefault = false;
    bool _invertShaderIsDefault = false;
    engine::EventListenerCustom* _foregroundListener = nullptr;
};
