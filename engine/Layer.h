#pragma once

#include "engine/Node.h"

namespace engine {

// A full-screen container, placed by its bottom-left corner.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

    Layer();
};

// A layer that draws a solid rectangle of its colour and opacity.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    bool init(const Color4B& color) { return initWithColor(color); }
    bool init(const Color4B& color, float width, float height) { return initWithColor(color, width, height); }
    // False when the layer cannot be set up.
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    // The colour with the node's opacity as alpha.
    Color4B getColor4B() const { return Color4B(_color, _opacity); }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    LayerColor();
};

}  // namespace engine
