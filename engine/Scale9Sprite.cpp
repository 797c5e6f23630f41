#include "engine/Scale9Sprite.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"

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

Scale9Sprite::Scale9Sprite() { _anchorPoint = Vec2(0.5f, 0.5f); }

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

Size Scale9Sprite::getOriginalSize() const { return _frame ? _frame->getOriginalSize() : Size::ZERO; }

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    Size s = getOriginalSize();
    if (capInsets.equals(Rect::ZERO)) {
        _capInsets = Rect(s.width / 3.f, s.height / 3.f, s.width / 3.f, s.height / 3.f);
        return;
    }
    // Insets reaching outside the frame are clamped to it.
    float x = std::min(std::max(capInsets.origin.x, 0.f), s.width);
    float y = std::min(std::max(capInsets.origin.y, 0.f), s.height);
    float w = std::min(std::max(capInsets.size.width, 0.f), s.width - x);
    float h = std::min(std::max(capInsets.size.height, 0.f), s.height - y);
    _capInsets = Rect(x, y, w, h);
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
    const Color4B c = premultipliedColor(_color, _opacity);
    const bool flipV = tex->isFlippedVertically();
    std::size_t n = 0;
    for (int row = 0; row < 3; ++row) {
        // Node y grows upward; row 0 is the top.
        float y1 = _contentSize.height - dyTop[row];
        float y0 = _contentSize.height - dyTop[row + 1];
        if (y1 - y0 <= 0 || sy[row + 1] - sy[row] <= 0) continue;
        for (int col = 0; col < 3; ++col) {
            float x0 = dx[col], x1 = dx[col + 1];
            if (x1 - x0 <= 0 || sx[col + 1] - sx[col] <= 0) continue;
            float u0 = (fr.getMinX() + sx[col]) / tw, u1 = (fr.getMinX() + sx[col + 1]) / tw;
            float v0 = (fr.getMinY() + sy[row]) / th, v1 = (fr.getMinY() + sy[row + 1]) / th;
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
    r->addQuads(_frame->getTexture(), nullptr, BlendFunc::ALPHA_PREMULTIPLIED, _globalZOrder, quads, n, this);
}

}  // namespace engine
