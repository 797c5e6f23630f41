#include "engine/Clipping.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/RendererGL.h"

namespace engine {

Rect worldRectOf(const Node& node, const Size& size) {
    Vec2 a = node.convertToWorldSpace(Vec2::kZero);
    Vec2 b = node.convertToWorldSpace(Vec2(size.width, size.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

ScissorScope::ScissorScope(Renderer* renderer, const Rect& worldRect, bool enabled) {
    if (!enabled) return;
    // Stays null for another renderer, so the destructor pops nothing.
    _renderer = dynamic_cast<GLRenderer*>(renderer);
    if (_renderer) _renderer->pushScissor(worldRect);
}

ScissorScope::~ScissorScope() {
    if (_renderer) _renderer->popScissor();
}

}  // namespace engine
