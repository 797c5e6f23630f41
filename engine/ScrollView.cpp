/*
 * Scrolls by moving a container child while the view stays put: child and content-size calls are
 * forwarded to the container, and the offset is simply its position. A touch that begins inside
 * the view drags it through scrollBy(), which applies the limits, and the last delta carries on as
 * a glide in update() after release. Drag, glide and animated move all write the same position, so
 * a new touch or setContentOffset() first stops the glide and the tagged action.
 */
#include "engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/ActionInterval.h"
#include "engine/Clipping.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Touch.h"

namespace engine {

namespace {
const int kAnimationTag = 0x5c011;
const float kAnimationDuration = 0.15f;
}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return createWith<ScrollView>(viewSize, container);
}

bool ScrollView::init(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    _anchorPoint = Vec2::kZero;
    setContainer(container ? container : Layer::create());
    if (!_container) return false;
    setViewSize(viewSize);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](Touch* t, Event*) { onTouchEnded(t); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

ScrollView::~ScrollView() = default;

void ScrollView::setContainer(Node* container) {
    if (!container || container == _container) return;
    if (_container) Layer::removeChild(_container, true);
    // Set before the add below, so that an addChild override reached from there sees the node as
    // the container and does not forward it to itself.
    _container = container;
    _container->setIgnoreAnchorPointForPosition(false);
    _container->setAnchorPoint(Vec2::kZero);
    _container->setPosition(Vec2::kZero);
    Layer::addChild(_container);
}

void ScrollView::setViewSize(const Size& size) {
    _viewSize = size;
    // Goes to Node directly, because this class's own setContentSize() would resize the container
    // instead.
    Node::setContentSize(size);
}

void ScrollView::setContentSize(const Size& size) {
    // Called by Layer::init before the container exists: that size is the view's.
    if (!_container) {
        Node::setContentSize(size);
        return;
    }
    _container->setContentSize(size);
}

const Size& ScrollView::getContentSize() const {
    return _container ? _container->getContentSize() : Node::getContentSize();
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (!_container) return;
    stopInertia();
    _container->stopActionByTag(kAnimationTag);
    if (animated) {
        Action* move = MoveTo::create(kAnimationDuration, offset);
        move->setTag(kAnimationTag);
        _container->runAction(move);
    } else {
        _container->setPosition(offset);
    }
}

Vec2 ScrollView::getContentOffset() const {
    return _container ? _container->getPosition() : Vec2::kZero;
}

// A view 200 wide over a container 500 wide at scale 1 gives -300. At scale 0.3 the container is
// 150 wide and the result is 50, above the maximum of 0, which scrollBy() takes as an axis with
// nothing to scroll.
Vec2 ScrollView::minContainerOffset() const {
    const Size& c = getContentSize();
    return Vec2(_viewSize.width - c.width * (_container ? _container->getScaleX() : 1.f),
                _viewSize.height - c.height * (_container ? _container->getScaleY() : 1.f));
}

Rect ScrollView::getViewRect() const {
    return worldRectOf(*this, _viewSize);
}

void ScrollView::addChild(Node* child) {
    addChild(child, child ? child->getLocalZOrder() : 0);
}

void ScrollView::addChild(Node* child, int localZOrder) {
    if (!_container || child == _container) {
        Layer::addChild(child, localZOrder);
        return;
    }
    _container->addChild(child, localZOrder);
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    if (!_container || child == _container) {
        Layer::addChild(child, localZOrder, tag);
        return;
    }
    _container->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!_container || child == _container) {
        Layer::addChild(child, localZOrder, name);
        return;
    }
    _container->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (_container && child && child != _container && child->getParent() == _container) {
        _container->removeChild(child, cleanup);
        return;
    }
    Layer::removeChild(child, cleanup);
}

// Empties the container but keeps it in place, since it is the view's own child and the other
// methods work through it.
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    if (_container) _container->removeAllChildrenWithCleanup(cleanup);
}

void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    // Lives until the function returns, so the scissor is in force for the whole Layer::visit
    // below.
    ScissorScope scissor(renderer, getViewRect(), _clipping);
    Layer::visit(renderer, parentTransform, parentFlags);
}

bool ScrollView::onTouchBegan(Touch* touch) {
    // One touch at a time: a second finger is refused until the tracked one ends.
    if (_trackedTouch || _direction == Direction::NONE) return false;
    // A hidden ancestor hides the view even while the view's own flag is still set.
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!Rect(0, 0, _viewSize.width, _viewSize.height).containsPoint(local)) return false;
    stopInertia();
    if (_container) _container->stopActionByTag(kAnimationTag);
    _trackedTouch = touch;
    _touchMoved = false;
    _velocity = Vec2::kZero;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (touch != _trackedTouch) return;
    // Both points are converted before subtracting, so the delta is in the view's own units even
    // when the view is scaled.
    Vec2 delta = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
    if (delta.x != 0 || delta.y != 0) _touchMoved = true;
    _velocity = delta;
    scrollBy(delta);
}

// Also runs for a cancelled touch, which can therefore start a glide too. _touchMoved keeps its
// value until the next touch begins.
void ScrollView::onTouchEnded(Touch* touch) {
    if (touch != _trackedTouch) return;
    _trackedTouch = nullptr;
    if (std::fabs(_velocity.x) >= kMinInertiaSpeed || std::fabs(_velocity.y) >= kMinInertiaSpeed) {
        scheduleUpdate();
    } else {
        _velocity = Vec2::kZero;
    }
}

void ScrollView::scrollBy(const Vec2& delta) {
    if (!_container) return;
    Vec2 offset = getContentOffset();
    Vec2 lo = minContainerOffset();
    Vec2 hi = maxContainerOffset();
    bool horizontal = _direction == Direction::HORIZONTAL || _direction == Direction::BOTH;
    bool vertical = _direction == Direction::VERTICAL || _direction == Direction::BOTH;
    // With lo -300, offset -280 and delta -50 the result is -300, not -330. An offset that
    // setContentOffset() put outside the limits is pulled back inside here.
    if (horizontal && lo.x <= hi.x) offset.x = std::min(hi.x, std::max(lo.x, offset.x + delta.x));
    if (vertical && lo.y <= hi.y) offset.y = std::min(hi.y, std::max(lo.y, offset.y + delta.y));
    _container->setPosition(offset);
}

void ScrollView::update(float) {
    if (_trackedTouch) return;
    // The decay is per call and ignores dt. A release at 10 moves by 9.2, then by about 8.46, and
    // falls below the minimum on the 36th call unless a limit ends it sooner.
    _velocity = _velocity * kInertiaDecay;
    if (std::fabs(_velocity.x) < kMinInertiaSpeed && std::fabs(_velocity.y) < kMinInertiaSpeed) {
        stopInertia();
        return;
    }
    Vec2 before = getContentOffset();
    scrollBy(_velocity);
    // No movement means that a limit or the direction held the container, so further calls would
    // change nothing.
    if (getContentOffset() == before) stopInertia();
}

void ScrollView::stopInertia() {
    _velocity = Vec2::kZero;
    unscheduleUpdate();
}

void ScrollView::onExit() {
    // If the end of this touch never arrived, a pointer left here would make onTouchBegan() refuse
    // every later touch.
    _trackedTouch = nullptr;
    stopInertia();
    Layer::onExit();
}

}  // namespace engine
