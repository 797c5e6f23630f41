#include "engine/Scale9Sprite.h"

#include <algorithm>

#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/base/Log.h"

namespace engine {

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        log("Scale9Sprite: no sprite frame named %s", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    auto* s = new (std::nothrow) Scale9Sprite();
    if (s && s->initWithSpriteFrame(frame, capInsets)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Scale9Sprite::Scale9Sprite() {
    _anchorPoint = Vec2(0.5f, 0.5f);
}

Scale9Sprite::~Scale9Sprite() {
    if (_frame) _frame->release();
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !frame->getTexture() || !Node::init()) return false;
    _anchorPoint = Vec2(0.5f, 0.5f);
    frame->retain();
    if (_frame) _frame->release();
    _frame = frame;
    setCapInsets(capInsets);
    setContentSize(frame->getOriginalSize());
    return true;
}

Size Scale9Sprite::getOriginalSize() const {
    return _frame ? _frame->getOriginalSize() : Size::kZero;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    Size s = getOriginalSize();
    if (capInsets.equals(Rect::kZero)) {
        _capInsets = Rect(s.width / 3.f, s.height / 3.f, s.width / 3.f, s.height / 3.f);
        return;
    }
    // Insets reaching outside the frame are cut to the part inside it.
    float x0 = std::min(std::max(capInsets.getMinX(), 0.f), s.width);
    float y0 = std::min(std::max(capInsets.getMinY(), 0.f), s.height);
    float x1 = std::min(std::max(capInsets.getMaxX(), x0), s.width);
    float y1 = std::min(std::max(capInsets.getMaxY(), y0), s.height);
    _capInsets = Rect(x0, y0, x1 - x0, y1 - y0);
}

std::size_t Scale9Sprite::buildQuads(const Mat4& transform, V3F_C4B_T2F_Quad out[9]) const {
    if (!_frame) return 0;
    Texture2D* tex = _frame->getTexture();
    const Rect& fr = _frame->getRect();
    const float tw = static_cast<float>(tex->getPixelsWide());
    const float th = static_cast<float>(tex->getPixelsHigh());
    // Source edges in frame pixels: columns left to right, rows top to bottom.
    const float sx[4] = {0, _capInsets.getMinX(), _capInsets.getMaxX(), fr.size.width};
    const float sy[4] = {0, _capInsets.getMinY(), _capInsets.getMaxY(), fr.size.height};
    // Destination edges in node space. When the size is smaller than the two caps, the caps
    // shrink in proportion and the centre vanishes.
    auto edges = [](float a, float b, float total, float size, float out4[4]) {
        float caps = a + (total - b);
        float k = (caps > size && caps > 0) ? size / caps : 1.f;
        out4[0] = 0;
        out4[1] = a * k;
        out4[2] = size - (total - b) * k;
        out4[3] = size;
    };
    float dx[4], dyTop[4];
    edges(sx[1], sx[2], sx[3], _contentSize.width, dx);
    edges(sy[1], sy[2], sy[3], _contentSize.height, dyTop);
    // A stretched span with no pixels of its own (a centre of zero size, at an edge of the frame)
    // repeats the nearest pixel inside the frame, so the box has no hole.
    auto edgePixel = [](float at, float size) {
        return std::min(std::max(at, 0.5f), std::max(size - 0.5f, 0.f));
    };
    const Color4B c = premultipliedColor(_color, _opacity);
    const bool flipV = tex->isFlippedVertically();
    std::size_t n = 0;
    for (int row = 0; row < 3; ++row) {
        // Node y grows upward; row 0 is the top.
        float y1 = _contentSize.height - dyTop[row];
        float y0 = _contentSize.height - dyTop[row + 1];
        if (y1 - y0 <= 0) continue;
        float t0 = sy[row], t1 = sy[row + 1];
        if (t1 <= t0) t0 = t1 = edgePixel(t0, fr.size.height);
        for (int col = 0; col < 3; ++col) {
            float x0 = dx[col], x1 = dx[col + 1];
            if (x1 - x0 <= 0) continue;
            float s0 = sx[col], s1 = sx[col + 1];
            if (s1 <= s0) s0 = s1 = edgePixel(s0, fr.size.width);
            float u0 = (fr.getMinX() + s0) / tw, u1 = (fr.getMinX() + s1) / tw;
            float v0 = (fr.getMinY() + t0) / th, v1 = (fr.getMinY() + t1) / th;
            if (flipV) {
                v0 = 1.f - v0;
                v1 = 1.f - v1;
            }
            fillQuad(out[n++], transform, x0, y0, x1, y1, u0, v0, u1, v1, c);
        }
    }
    return n;
}

void Scale9Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    auto* r = dynamic_cast<GLRenderer*>(renderer);
    if (!r || !_frame) return;
    V3F_C4B_T2F_Quad quads[9];
    std::size_t n = buildQuads(transform, quads);
    r->addQuads(_frame->getTexture(), nullptr, BlendFunc::kAlphaPremultiplied, _globalZOrder, quads, n, this);
}

}  // namespace engine
