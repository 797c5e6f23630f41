/*
 * Gives a node an offscreen texture that other nodes can be drawn into, and shows that texture
 * through a sprite. Beginning, ending and saving only queue work with the GL renderer, and
 * drawNode belongs between begin and end. The size is fixed at initialisation, but the framebuffer
 * is made on the first bind and made again when the GL context generation has changed.
 * targetMapping works out which part of the scene lands on which pixels.
 */
#include "engine/RenderTexture.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "engine/Director.h"
#include "engine/GLContext.h"
#include "engine/RendererGL.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new (std::nothrow) RenderTexture();
    if (rt && rt->initWithWidthAndHeight(width, height)) {
        rt->autorelease();
        return rt;
    }
    // Also reached after a partial initialisation; the destructor checks each member before
    // releasing it.
    delete rt;
    return nullptr;
}

bool RenderTexture::initWithWidthAndHeight(int width, int height) {
    if (!Node::init() || width <= 0 || height <= 0) return false;
    _width = width;
    _height = height;
    _texture = new (std::nothrow) Texture2D();
    if (!_texture || !_texture->initAsRenderTarget(width, height)) return false;
    _sprite = Sprite::createWithTexture(_texture);
    if (!_sprite) return false;
    _sprite->retain();
    _sprite->setPosition(Vec2(width / 2.f, height / 2.f));
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    return true;
}

RenderTexture::~RenderTexture() {
    // A framebuffer name means something only in the context that made it. After a context loss
    // the same number could belong to another framebuffer, so it is then left alone.
    if (_fbo && _fboGeneration == GLContext::getGeneration() && GLContext::hasContext()) {
        glDeleteFramebuffers(1, &_fbo);
    }
    if (_sprite) _sprite->release();
    if (_texture) _texture->release();
}

void RenderTexture::setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport) {
    // Only stored here; targetMapping uses these values when _keepMatrix is set as well.
    _hasVirtualViewport = true;
    _rtBegin = rtBegin;
    _fullRect = fullRect;
    _fullViewport = fullViewport;
}

Renderer* RenderTexture::currentRenderer() const {
    return Director::getInstance()->getRenderer();
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    auto* renderer = dynamic_cast<GLRenderer*>(currentRenderer());
    // With any other renderer nothing is queued and _begun stays as it was, so a following end has
    // no begin to match.
    if (!renderer) return;
    _begun = true;
    renderer->queueBeginTarget(this, true, Color4F(r, g, b, a));
}

void RenderTexture::begin() {
    auto* renderer = dynamic_cast<GLRenderer*>(currentRenderer());
    if (!renderer) return;
    _begun = true;
    renderer->queueBeginTarget(this, false, Color4F());
}

void RenderTexture::end() {
    auto* renderer = dynamic_cast<GLRenderer*>(currentRenderer());
    if (!renderer || !_begun) return;
    _begun = false;
    renderer->queueEndTarget(this);
}

void RenderTexture::drawNode(Node* node) {
    if (!node) return;
    ENGINE_ASSERT(_begun, "RenderTexture::drawNode outside begin/end");
    Node* parent = node->getParent();
    // The parent's world transform puts the node where it stands in the scene; without a parent,
    // its own transform alone places it.
    node->visit(currentRenderer(), parent ? parent->getNodeToWorldTransform() : Mat4::kIdentity, 0);
}

bool RenderTexture::saveToFile(const std::string& name, Format, bool) {
    auto* renderer = dynamic_cast<GLRenderer*>(currentRenderer());
    if (!renderer || name.empty()) return false;
    renderer->queueSaveTarget(this, FileUtils::getInstance()->getWritablePath() + name);
    return true;
}

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    // The sprite is not added as a child, so it is visited by hand and given the same transform as
    // the children.
    Mat4 transform = parentTransform * getNodeToParentTransform();
    // The picture first, then any children over it.
    _sprite->visit(renderer, transform, parentFlags);
    for (Node* child : _children) child->visit(renderer, transform, parentFlags);
}

void RenderTexture::targetMapping(Mat4& projection, int viewport[4]) const {
    viewport[0] = 0;
    viewport[1] = 0;
    viewport[2] = _width;
    viewport[3] = _height;
    if (_keepMatrix && _hasVirtualViewport) {
        // GL viewports are whole pixels but the area may end mid-pixel (W / H x 128): take the
        // whole pixels around it and widen the projection to match, so the mapping stays exact.
        auto axis = [](float d0, float dSize, float p0, float pSize, int& vp0, int& vpSize, float& lo,
                       float& hi) {
            // A viewport from 10.5 with size 100 covers pixels 10 to 111, so vpSize is 101. If it
            // shows 200 units starting at 0, a pixel is 2 units and the projection widens to
            // -1..201, which keeps unit 0 at pixel 10.5.
            vp0 = static_cast<int>(std::floor(p0));
            vpSize = static_cast<int>(std::ceil(p0 + pSize)) - vp0;
            // An empty viewport would otherwise divide by zero.
            const float unitsPerPixel = pSize > 0 ? dSize / pSize : 0.f;
            lo = d0 - (p0 - static_cast<float>(vp0)) * unitsPerPixel;
            hi = lo + static_cast<float>(vpSize) * unitsPerPixel;
        };
        float left, right, bottom, top;
        // Subtracting _rtBegin turns the full viewport's origin into a position relative to this
        // texture, which may be negative.
        axis(_fullRect.getMinX(), _fullRect.size.width, _fullViewport.origin.x - _rtBegin.x,
             _fullViewport.size.width, viewport[0], viewport[2], left, right);
        axis(_fullRect.getMinY(), _fullRect.size.height, _fullViewport.origin.y - _rtBegin.y,
             _fullViewport.size.height, viewport[1], viewport[3], bottom, top);
        projection = Mat4::orthographic(left, right, bottom, top, -1024, 1024);
    } else if (_keepMatrix) {
        projection = GLRenderer::getScreenProjection();
    } else {
        projection =
            Mat4::orthographic(0, static_cast<float>(_width), 0, static_cast<float>(_height), -1024, 1024);
    }
}

unsigned int RenderTexture::bindFramebuffer() {
    if (!GLContext::hasContext()) return 0;
    if (!_fbo || _fboGeneration != GLContext::getGeneration()) {
        // New, or made in a context that has been lost: a fresh (transparent) target.
        GLuint tex = _texture->getName();
        // Leaves before a framebuffer is made, so a later call can try again once the texture has
        // a name.
        if (!tex) return 0;
        // The old name is dropped without a delete call, since it belonged to the earlier context.
        _fbo = 0;
        glGenFramebuffers(1, &_fbo);
        _fboGeneration = GLContext::getGeneration();
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log("RenderTexture: framebuffer incomplete");
            return 0;
        }
        return _fbo;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    return _fbo;
}

bool RenderTexture::readPixels(std::vector<unsigned char>& rgba) {
    // Binding comes first because the pixels are read from the bound framebuffer, which stays
    // bound afterwards.
    if (!bindFramebuffer()) return false;
    if (!readFramebufferPixels(0, 0, _width, _height, rgba)) return false;
    // Back to straight alpha for the file.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        unsigned a = rgba[i + 3];
        // Alpha 0 would divide by zero, and at 255 the colour is already the same in both forms.
        if (a == 0 || a == 255) continue;
        for (int k = 0; k < 3; ++k) {
            // Adding half of alpha rounds to the nearest value: colour 64 with alpha 128 gives
            // (16320 + 64) / 128 = 128. A colour above its alpha would pass 255, as 200 with alpha
            // 100 gives 510, hence the limit below.
            unsigned v = (rgba[i + k] * 255u + a / 2) / a;
            rgba[i + k] = static_cast<unsigned char>(v > 255 ? 255 : v);
        }
    }
    return true;
}

}  // namespace engine
