#pragma once

#include "engine/Layer.h"

namespace engine {

class EventListenerTouchOneByOne;

// A view of `viewSize` onto a larger container that a drag moves. Placed by its bottom-left
// corner. Children added to the view go into the container; the content size is the container's.
//
// Its own touch listener is bound to the view and created with it, so listeners that game code
// binds to the view later run first. It never swallows and never cancels other listeners'
// touches: a touch that begins on a button inside reaches both.
class ScrollView : public Layer {
public:
    enum class Direction { NONE, HORIZONTAL, VERTICAL, BOTH };

    // Release speeds (design units a frame) below this stop at once.
    static constexpr float kMinInertiaSpeed = 0.5f;
    // The speed kept from one frame to the next after release.
    static constexpr float kInertiaDecay = 0.92f;

    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool init() override { return init(Size(200, 200), nullptr); }
    bool init(const Size& viewSize, Node* container);

    ScrollView() = default;
    ~ScrollView() override;

    void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    void setClippingToBounds(bool clipping) { _clipping = clipping; }
    bool isClippingToBounds() const { return _clipping; }
    void setBounceable(bool) {}

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return _viewSize; }
    Node* getContainer() const { return _container; }
    void setContainer(Node* container);

    // The container's size. (Through a Node pointer, getContentSize gives the view size.)
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const;

    // The container's position, stored as given.
    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const;
    // view size - container size per axis; the largest offset is (0, 0).
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const { return Vec2::kZero; }

    bool isDragging() const { return _trackedTouch != nullptr; }
    bool isTouchMoved() const { return _touchMoved; }

    // The view rectangle in world space.
    Rect getViewRect() const;

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void update(float dt) override;
    void onExit() override;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    // Moves by `delta` on the allowed axes, within [min, max]; the axis of a container smaller
    // than the view stays put.
    void scrollBy(const Vec2& delta);
    void stopInertia();

    Size _viewSize;
    Node* _container = nullptr;  // a child
    Direction _direction = Direction::BOTH;
    bool _clipping = true;
    Touch* _trackedTouch = nullptr;
    bool _touchMoved = false;
    Vec2 _velocity;
};

}  // namespace engine
