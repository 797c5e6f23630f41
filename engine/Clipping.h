#pragma once

#include "engine/base/Types.h"

namespace engine {

class GLRenderer;
class Node;
class Renderer;

// The rectangle (0, 0, size) of a node's space, as an axis-aligned rectangle in world space.
Rect worldRectOf(const Node& node, const Size& size);

// Cuts what is queued during its life to a world rectangle; nothing when disabled or when the
// renderer cannot clip.
class ScissorScope {
public:
    ScissorScope(Renderer* renderer, const Rect& worldRect, bool enabled);
    ~ScissorScope();
    ScissorScope(const ScissorScope&) = delete;
    ScissorScope& operator=(const ScissorScope&) = delete;

private:
    GLRenderer* _renderer = nullptr;
};

}  // namespace engine
