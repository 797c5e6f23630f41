#pragma once

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/base/Math.h"

namespace engine {

class Sprite;
class Texture2D;

// An RGBA8 texture to draw nodes into (points = pixels; a new one is transparent black).
// begin/end and every draw between them are queued and carried out in the render pass, in queue
// order; the queued commands keep the render texture alive until then.
class RenderTexture : public Node {
public:
    enum class Format { PNG };

    static RenderTexture* create(int width, int height);
    bool initWithWidthAndHeight(int width, int height);
    ~RenderTexture() override;

    // Keep the screen's projection instead of one of the texture's own size.
    void setKeepMatrix(bool keep) { _keepMatrix = keep; }
    bool isKeepMatrix() const { return _keepMatrix; }
    // With keepMatrix: `fullRect` (design units) is drawn onto `fullViewport` (texture pixels),
    // offset by -rtBegin. The popup background maps (0, 0, W, H) onto (0, 0, w, 128).
    void setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport);

    void beginWithClear(float r, float g, float b, float a);
    void begin();
    void end();
    // Between begin and end: draws `node` as it appears on screen (its world transform),
    // whatever its parent.
    void drawNode(Node* node);

    // The sprite that shows the texture (upright).
    Sprite* getSprite() const { return _sprite; }
    Texture2D* getTexture() const { return _texture; }

    // Queues a read-back and a PNG write to the writable path + name; true once queued.
    bool saveToFile(const std::string& name, Format format = Format::PNG, bool isRGBA = true);

    // Shows the texture when the render texture itself is in the scene.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // Render-pass side (the renderer calls these).
    // The projection and the viewport (texture pixels) for drawing into this target.
    void targetMapping(Mat4& projection, int viewport[4]) const;
    // Makes the framebuffer (lazily) and binds it; 0 without a context.
    unsigned int bindFramebuffer();
    // The texture's pixels (straight alpha), rows from the top; false without a context.
    bool readPixels(std::vector<unsigned char>& rgba);

private:
    RenderTexture() = default;
    Renderer* currentRenderer() const;

    Texture2D* _texture = nullptr;  // retained
    Sprite* _sprite = nullptr;      // retained
    int _width = 0;
    int _height = 0;
    bool _keepMatrix = false;
    bool _hasVirtualViewport = false;
    Vec2 _rtBegin;
    Rect _fullRect;
    Rect _fullViewport;
    unsigned int _fbo = 0;
    uint32_t _fboGeneration = 0;
    bool _begun = false;
};

}  // namespace engine
