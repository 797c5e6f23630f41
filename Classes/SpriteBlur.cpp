/*
 * Draws a sprite through the shared blur program and feeds it the texture size, the radius and the
 * sample number. The program is attached during initialisation and again each time the application
 * returns to the foreground.
 */
#include "Classes/SpriteBlur.h"

#include <new>

#include "Classes/MyResources.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/GLProgramState.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/base/Log.h"

using namespace engine;

SpriteBlur* SpriteBlur::createWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) {
        ENGINE_ASSERT(false, "Invalid texture for sprite");
        return nullptr;
    }
    auto* sprite = new (std::nothrow) SpriteBlur();
    if (sprite && sprite->initWithTexture(texture, rect)) {
        sprite->autorelease();
        return sprite;
    }
    // Also reached with null when the allocation failed; deleting null does nothing.
    delete sprite;
    return nullptr;
}

SpriteBlur* SpriteBlur::createWithTexture(Texture2D* texture) {
    if (!texture) {
        ENGINE_ASSERT(false, "Invalid texture for sprite");
        return nullptr;
    }
    return createWithTexture(texture, Rect(Vec2::kZero, texture->getContentSize()));
}

SpriteBlur* SpriteBlur::create(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) log("SpriteBlur: cannot load %s", filename.c_str());
    // A texture that could not be loaded is passed on as null, and the overload answers it with an
    // assertion and a null result.
    return createWithTexture(texture);
}

SpriteBlur::~SpriteBlur() {}

bool SpriteBlur::initWithTexture(Texture2D* texture, const Rect& rect) {
    // Set before initGLProgram sends it to the program, so a new sprite starts with radius 0 until
    // setBlurSize is called.
    _blurRadius = 0.f;
    if (!Sprite::initWithTexture(texture, rect)) return false;

    // After a context loss MyResources has already dropped the dead blur program (its listener
    // runs first), so this picks up a fresh one.
    auto* listener = EventListenerCustom::create(Director::kEventComeToForeground,
                                                 [this](EventCustom*) { initGLProgram(); });
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    initGLProgram();
    return true;
}

void SpriteBlur::initGLProgram() {
    GLProgram* program = MyResources::getInstance()->getBlurShader();
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgram(program);
    if (!state) return;
    setGLProgramState(state);
    // The size is taken in pixels, not in points, and is 0 by 0 without a texture.
    Size pixels = _texture ? _texture->getContentSizeInPixels() : Size();
    state->setUniformVec2("resolution", Vec2(pixels.width, pixels.height));
    // Sends the kept radius again, because a fresh program knows nothing of the value given to the
    // one before.
    state->setUniformFloat("blurRadius", _blurRadius);
    state->setUniformFloat("sampleNum", 7.0f);
}

void SpriteBlur::setBlurSize(float radius) {
    _blurRadius = radius;
    // Without a program state the radius is only kept, and the next initGLProgram sends it.
    if (_programState) _programState->setUniformFloat("blurRadius", radius);
}

void SpriteBlur::setBlurSampleNum(float num) {
    _sampleNum = num;
    if (_programState) _programState->setUniformFloat("sampleNum", num);
}
