/*
 * Provides a container sized to the visible area and a variant that fills its box with one colour.
 * The size is read from the director during init, so a design size set later doesn't reach an
 * existing layer through this code. The colour layer keeps its colour and alpha in the node's own
 * fields, and draw turns them into one quad.
 */
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/RendererGL.h"
#include "engine/Sprite.h"

namespace engine {

Layer* Layer::create() {
    return createWith<Layer>();
}

Layer::Layer() {
    _ignoreAnchorPointForPosition = true;
    _anchorPoint = Vec2(0.5f, 0.5f);
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

LayerColor::LayerColor() = default;

LayerColor* LayerColor::create() {
    return createWith<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color) {
    return createWith<LayerColor>(color);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createWith<LayerColor>(color, width, height);
}

bool LayerColor::init() {
    Size s = Director::getInstance()->getVisibleSize();
    // Starts with zero alpha, so draw skips the layer until its opacity is raised.
    return initWithColor(Color4B(0, 0, 0, 0), s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size s = Director::getInstance()->getVisibleSize();
    return initWithColor(color, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    _color = Color3B(color.r, color.g, color.b);
    _opacity = color.a;
    // Must follow Layer::init, which sets the full visible size and would overwrite this one.
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width) {
    setContentSize(Size(width, _contentSize.height));
}

void LayerColor::changeHeight(float height) {
    setContentSize(Size(_contentSize.width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height) {
    setContentSize(Size(width, height));
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    // A white texel tinted by the colour, so colour layers batch with each other and with
    // nothing else changing state.
    auto* r = dynamic_cast<GLRenderer*>(renderer);
    // A renderer of another type gives null here and the layer draws nothing; empty or fully
    // transparent rectangles are dropped before they cost a quad.
    if (!r || _contentSize.width <= 0 || _contentSize.height <= 0 || _opacity == 0) return;
    V3F_C4B_T2F_Quad q;
    // The colour is premultiplied to match the blend function passed with the quad; changing one
    // without the other would give wrong edges and fades.
    fillQuad(q, transform, 0, 0, _contentSize.width, _contentSize.height, 0.5f, 0.5f, 0.5f, 0.5f,
             premultipliedColor(_color, _opacity));
    r->addQuads(GLRenderer::getWhiteTexture(), nullptr, BlendFunc::kAlphaPremultiplied, _globalZOrder, &q, 1,
                this);
}

}  // namespace engine
