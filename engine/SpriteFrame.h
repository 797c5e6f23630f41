#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Texture2D;

// A rectangle of a texture (in texture pixels from the top-left). Sheets made by our packer have
// untrimmed, unrotated frames, so the original size is the rect's size.
class SpriteFrame : public Ref {
public:
    // Null for a null texture.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    // The texture of the file (through the texture cache); null when it cannot be loaded.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);

    ~SpriteFrame() override;

    Texture2D* getTexture() const { return _texture; }
    const Rect& getRect() const { return _rect; }
    Size getOriginalSize() const { return _rect.size; }

private:
    SpriteFrame() = default;
    Texture2D* _texture = nullptr;  // retained
    Rect _rect;
};

}  // namespace engine
