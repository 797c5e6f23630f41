#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/RendererGL.h"

namespace engine {

class GLProgram;
class GLProgramState;
class SpriteFrame;
class Texture2D;

// A textured quad: a rect of a texture (texture pixels from the top-left), content size = the
// rect's size, anchor (0.5, 0.5). Drawn with colour x opacity, premultiplied.
class Sprite : public Node {
public:
    static Sprite* create();
    // Through the search paths and the texture cache; null when the file cannot be loaded.
    static Sprite* create(const std::string& filename);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Null when the frame is not in the sprite-frame cache.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    Sprite();
    ~Sprite() override;

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithTexture(Texture2D* texture);
    bool initWithFile(const std::string& filename);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

    Texture2D* getTexture() const { return _texture; }
    // Keeps the rect; a null texture draws nothing.
    void setTexture(Texture2D* texture);
    // Also sets the content size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return _rect; }
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& name);

    void setFlippedX(bool flipped) { _flippedX = flipped; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    // Uses the program's shared state. A null program keeps the current one.
    void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const;
    // A null state keeps the current one.
    void setGLProgramState(GLProgramState* state);
    GLProgramState* getGLProgramState() const { return _programState; }

    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The quad of this sprite in the given space (tests and subclasses).
    V3F_C4B_T2F_Quad makeQuad(const Mat4& transform) const;

protected:
    Texture2D* _texture = nullptr;            // retained
    GLProgramState* _programState = nullptr;  // retained, with its program
    GLProgram* _program = nullptr;            // retained
    Rect _rect;
    bool _flippedX = false;
    bool _flippedY = false;
    BlendFunc _blend = BlendFunc::kAlphaPremultiplied;
};

// Fills the quad corners of a local rectangle (x0, y0)-(x1, y1) transformed by `t`, with
// texture coordinates (u0, v0) at the top-left and (u1, v1) at the bottom-right, in one colour.
void fillQuad(V3F_C4B_T2F_Quad& q, const Mat4& t, float x0, float y0, float x1, float y1, float u0, float v0,
              float u1, float v1, const Color4B& premultipliedColor);

// Colour x opacity with the colour premultiplied by the opacity.
Color4B premultipliedColor(const Color3B& color, uint8_t opacity);

}  // namespace engine
