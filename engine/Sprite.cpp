/*
 * Turns a rectangle of a texture into one coloured quad and hands it to the GL renderer. The
 * create functions and most init variants narrow down to initWithTexture with a rect, which sets
 * texture, rect and content size and picks the default program state if none is set. Nothing is
 * cached for drawing: makeQuad works out corners, texture coordinates and colour afresh on each
 * draw, so setters just store values. Texture, program state and program are held by reference
 * count, which assignRetained keeps balanced.
 */
#include "engine/Sprite.h"

#include "engine/GLProgram.h"
#include "engine/GLProgramState.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
template <class T>
void assignRetained(T*& slot, T* value) {
    // The new value is retained before the old one is released. When both are the same object and
    // the slot holds its last reference, the other order would destroy it before it's stored
    // again.
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}
}  // namespace

Color4B premultipliedColor(const Color3B& color, uint8_t opacity) {
    // Adding 127 rounds to nearest instead of down: colour 50 at opacity 50 gives (2500 + 127) /
    // 255 = 10, where plain division would give 9. The product is computed as int, so it doesn't
    // overflow a byte.
    auto mul = [opacity](uint8_t c) { return static_cast<uint8_t>((c * opacity + 127) / 255); };
    return Color4B(mul(color.r), mul(color.g), mul(color.b), opacity);
}

void fillQuad(V3F_C4B_T2F_Quad& q, const Mat4& t, float x0, float y0, float x1, float y1, float u0, float v0,
              float u1, float v1, const Color4B& c) {
    // The matrix is stored by columns, with the translation in elements 12 to 14. Local z is 0, so
    // the third column plays no part, and no division by w is made: the transform has to be
    // affine.
    const float* m = t.m;
    auto set = [&](V3F_C4B_T2F& v, float x, float y, float u, float w) {
        v.x = m[0] * x + m[4] * y + m[12];
        v.y = m[1] * x + m[5] * y + m[13];
        v.z = m[2] * x + m[6] * y + m[14];
        v.r = c.r;
        v.g = c.g;
        v.b = c.b;
        v.a = c.a;
        v.u = u;
        v.v = w;
    };
    set(q.bl, x0, y0, u0, v1);
    set(q.br, x1, y0, u1, v1);
    set(q.tl, x0, y1, u0, v0);
    set(q.tr, x1, y1, u1, v0);
}

Sprite* Sprite::create() {
    return createWith<Sprite>();
}

Sprite* Sprite::create(const std::string& filename) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithFile(filename)) {
        s->autorelease();
        return s;
    }
    // A failed init comes before autorelease, so the object is deleted directly; deleting null
    // after a failed allocation does nothing.
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(Vec2::kZero, texture->getContentSize()));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* s = new (std::nothrow) Sprite();
    // A null texture is refused here although initWithTexture accepts one; create() without
    // arguments is the way to a sprite with no texture yet.
    if (s && texture && s->initWithTexture(texture, rect)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new (std::nothrow) Sprite();
    if (s && frame && s->initWithSpriteFrame(frame)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        log("Sprite: no sprite frame named %s", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite::Sprite() {
    _anchorPoint = Vec2(0.5f, 0.5f);
}

Sprite::~Sprite() {
    if (_texture) _texture->release();
    // The state goes before the program, since it refers to the program without keeping it alive.
    if (_programState) _programState->release();
    if (_program) _program->release();
}

bool Sprite::init() {
    // An empty sprite still gets a program state, so it can be drawn once setTexture and
    // setTextureRect, or setSpriteFrame, have given it an image and a size.
    return initWithTexture(nullptr, Rect::kZero);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!Node::init()) return false;
    _anchorPoint = Vec2(0.5f, 0.5f);
    setTexture(texture);
    setTextureRect(rect);
    // A state that is already set survives a second init, so a sprite can be given a new image
    // without losing its own shader.
    if (!_programState) setGLProgramState(GLRenderer::getDefaultProgramState());
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2::kZero, texture->getContentSize()));
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* t = TextureCache::getInstance()->addImage(filename);
    if (!t) {
        log("Sprite: cannot load %s", filename.c_str());
        return false;
    }
    return initWithTexture(t);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    // The sprite takes the frame's texture and rect but keeps no reference to the frame, so
    // removing the frame from the cache later leaves the sprite as it is.
    return initWithTexture(frame->getTexture(), frame->getRect());
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

void Sprite::setTexture(Texture2D* texture) {
    // The rect stays in pixels and is divided by the texture's size when the quad is made, so
    // after a change to a texture of another size the same pixel rect is cut from the new one.
    assignRetained(_texture, texture);
}

void Sprite::setTextureRect(const Rect& rect) {
    _rect = rect;
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    setTexture(frame->getTexture());
    setTextureRect(frame->getRect());
}

void Sprite::setSpriteFrame(const std::string& name) {
    // An unknown name arrives as null and leaves the current image in place, without a log.
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

void Sprite::setGLProgram(GLProgram* program) {
    if (!program) return;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgram(program));
}

GLProgram* Sprite::getGLProgram() const {
    return _programState ? _programState->getGLProgram() : nullptr;
}

void Sprite::setGLProgramState(GLProgramState* state) {
    if (!state) return;
    assignRetained(_programState, state);
    // The shared state does not keep its program alive; the sprite does.
    assignRetained(_program, state->getGLProgram());
}

V3F_C4B_T2F_Quad Sprite::makeQuad(const Mat4& transform) const {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    // Without a texture, or with one of zero size, the coordinates stay at 0 to 1, which avoids a
    // division by zero. For a 256x128 texture, the rect at (64, 32) sized 32x16 gives u 0.25 to
    // 0.375 and v 0.25 to 0.375; stored upside down, v becomes 0.75 to 0.625.
    if (_texture && _texture->getPixelsWide() > 0 && _texture->getPixelsHigh() > 0) {
        const float tw = static_cast<float>(_texture->getPixelsWide());
        const float th = static_cast<float>(_texture->getPixelsHigh());
        u0 = _rect.getMinX() / tw;
        u1 = _rect.getMaxX() / tw;
        v0 = _rect.getMinY() / th;  // the rect's top edge
        v1 = _rect.getMaxY() / th;
        if (_texture->isFlippedVertically()) {
            v0 = 1.f - v0;
            v1 = 1.f - v1;
        }
    }
    // Flipping swaps texture coordinates and not corners, so the sprite keeps its place and the
    // quad its winding. It comes after the correction for upside-down textures, so the two
    // combine.
    if (_flippedX) std::swap(u0, u1);
    if (_flippedY) std::swap(v0, v1);
    V3F_C4B_T2F_Quad q;
    fillQuad(q, transform, 0, 0, _contentSize.width, _contentSize.height, u0, v0, u1, v1,
             premultipliedColor(_color, _opacity));
    return q;
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    // With any other kind of renderer the sprite draws nothing. The transform is already applied
    // to the corners by makeQuad, so the quad goes out in the space that transform leads to.
    auto* r = dynamic_cast<GLRenderer*>(renderer);
    if (!r || !_texture || _contentSize.width <= 0 || _contentSize.height <= 0) return;
    V3F_C4B_T2F_Quad q = makeQuad(transform);
    r->addQuads(_texture, _programState, _blend, _globalZOrder, &q, 1, this);
}

}  // namespace engine
