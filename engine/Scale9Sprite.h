#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/RendererGL.h"

namespace engine {

class SpriteFrame;

// A nine-slice sprite: the frame is cut by its cap insets (a rect in frame pixels from the
// frame's top-left: the stretchable centre). Corners keep their size, edges stretch along
// one axis, the centre along both. Rect::kZero means the middle third. Its colour and opacity
// apply to its slices only; it may have children.
class Scale9Sprite : public Node {
public:
    // Null when the frame is not in the sprite-frame cache.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name,
                                                   const Rect& capInsets = Rect::kZero);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::kZero);

    Scale9Sprite();
    ~Scale9Sprite() override;

    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return _contentSize; }
    // The frame's own size.
    Size getOriginalSize() const;
    void setCapInsets(const Rect& capInsets);
    // The insets in use (Rect::kZero resolved to the middle third).
    const Rect& getCapInsets() const { return _capInsets; }
    SpriteFrame* getSpriteFrame() const { return _frame; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The slices in node space: up to nine quads (empty slices are left out).
    std::size_t buildQuads(const Mat4& transform, V3F_C4B_T2F_Quad out[9]) const;

private:
    SpriteFrame* _frame = nullptr;  // retained
    Rect _capInsets;
};

}  // namespace engine
