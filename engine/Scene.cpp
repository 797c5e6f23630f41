/*
 * Builds the root node of a screen, sized once in init(), and draws it from the topmost covering
 * child upward, or through Node::visit when no child covers the screen.
 */
#include "engine/Scene.h"

#include "engine/Director.h"

namespace engine {

Scene* Scene::create() {
    return createWith<Scene>();
}

Scene::Scene() {
    _ignoreAnchorPointForPosition = true;
    _anchorPoint = Vec2(0.5f, 0.5f);
}

bool Scene::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

void Scene::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    // With four children of which index 2 covers, first stops at 3 and drawing starts at index 2.
    std::size_t first = _children.size();
    while (first > 0 && !_children[first - 1]->coversScreen()) --first;
    if (first == 0) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The scene draws nothing itself, and what the cover hides would cost a frame's worth of work.
    const Mat4 transform = parentTransform * getNodeToParentTransform();
    const uint32_t flags = parentFlags | kFlagsTransformDirty;
    for (std::size_t i = first - 1; i < _children.size(); ++i)
        _children[i]->visit(renderer, transform, flags);
}

}  // namespace engine
