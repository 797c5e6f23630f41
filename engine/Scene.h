#pragma once

#include "engine/Node.h"

namespace engine {

// The root of a screen. Its content size is the visible size.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

    Scene();
};

}  // namespace engine
