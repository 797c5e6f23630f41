/*
 * Builds autoreleased frames that pair a rect with a texture retained until the frame dies;
 * create() relies on createWithTexture() to turn a failed image load into a null frame.
 */
#include "engine/SpriteFrame.h"

#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return nullptr;
    auto* f = new (std::nothrow) SpriteFrame();
    if (!f) return nullptr;
    texture->retain();
    f->_texture = texture;
    f->_rect = rect;
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    return createWithTexture(TextureCache::getInstance()->addImage(filename), rect);
}

SpriteFrame::~SpriteFrame() {
    if (_texture) _texture->release();
}

}  // namespace engine
