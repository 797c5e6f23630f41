#pragma once

#include <string>

#include "engine/Sprite.h"

namespace engine {
class EventListenerCustom;
}

// A sprite drawn through the blur program, for popup backgrounds.
class SpriteBlur : public engine::Sprite {
public:
    // Autoreleased; null when the texture is null or initialisation fails.
    static SpriteBlur* createWithTexture(engine::Texture2D* texture, const engine::Rect& rect);
    static SpriteBlur* createWithTexture(engine::Texture2D* texture);
    static SpriteBlur* create(const std::string& filename);

    ~SpriteBlur() override;
    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect) override;
    using engine::Sprite::initWithTexture;

    void initGLProgram();
    void setBlurSize(float radius);
    void setBlurSampleNum(float num);

    float getBlurSize() const { return _blurRadius; }
    float getBlurSampleNum() const { return _sampleNum; }

private:
    float _blurRadius = 0.f;
    float _sampleNum = 0.f;
};
