#pragma once

#include "engine/Node.h"

namespace engine {

// The root of a screen. Its content size is the visible size.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    // Starts at the last child that covers the screen (a popup's opaque background), if any.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    Scene();
};

}  // namespace engine
