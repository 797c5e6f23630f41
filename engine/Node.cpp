/*
 * Implements the scene-graph node: an ordered, retained child list, the enter and exit lifecycle,
 * transforms, the draw walk, and thin wrappers over the shared scheduler, action manager and event
 * dispatcher. Entering a running parent starts a node's timers and actions, and exiting pauses
 * them; cleanup() removes them for good. Lifecycle walks go over retained copies of the child list
 * because hooks may change it, while drawing walks the live list. Drawing depends on the list
 * staying sorted by local z, which insertChild() and setLocalZOrder() maintain.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
// Shared by all parents and raised at each insertion or z change, so a later arrival has a larger
// number. A node that was never inserted keeps 0.
unsigned long s_globalOrderOfArrival = 1;
}

Node* Node::create() {
    return createWith<Node>();
}

Node::Node() {
    Director* director = Director::getInstance();
    _scheduler = director->getScheduler();
    _actionManager = director->getActionManager();
    _eventDispatcher = director->getEventDispatcher();
    // Each node holds its own references, so the destructor can still call these three objects
    // whatever else has let go of them.
    _scheduler->retain();
    _actionManager->retain();
    _eventDispatcher->retain();
}

Node::~Node() {
    for (Node* child : _children) {
        // A child may outlive this node if someone else retains it, so its parent pointer is
        // cleared before the release.
        child->_parent = nullptr;
        child->release();
    }
    _children.clear();
    // These registrations are keyed by this node's address and must be gone before the memory is.
    // They also need the three objects, so the releases come last.
    _actionManager->removeAllActionsFromTarget(this);
    _scheduler->unscheduleAllForTarget(this);
    _eventDispatcher->removeEventListenersForTarget(this, false);
    _scheduler->release();
    _actionManager->release();
    _eventDispatcher->release();
}

bool Node::init() {
    return true;
}

void Node::setPosition(const Vec2& position) {
    _position = position;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    _anchorPoint = anchor;
}

Vec2 Node::getAnchorPointInPoints() const {
    // Anchor (0.5, 0.5) on a 100 x 40 node gives (50, 20), before scale and rotation.
    return Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height);
}

void Node::setContentSize(const Size& size) {
    _contentSize = size;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    _ignoreAnchorPointForPosition = ignore;
}

void Node::setScale(float scale) {
    // Goes through the virtual per-axis setters, so a subclass that overrides those also sees
    // uniform scaling.
    setScaleX(scale);
    setScaleY(scale);
}

void Node::setScale(float sx, float sy) {
    setScaleX(sx);
    setScaleY(sy);
}

void Node::setScaleX(float sx) {
    _scaleX = sx;
}
void Node::setScaleY(float sy) {
    _scaleY = sy;
}
void Node::setRotation(float degrees) {
    _rotation = degrees;
}

// --- hierarchy ---

void Node::addChild(Node* child) {
    // Keeps the z the child already has, for example one set by setLocalZOrder() while it had no
    // parent. Null is passed on for the other overload to reject.
    addChild(child, child ? child->_localZOrder : 0);
}

// Refuses a null child, one that still has a parent, and the node itself; the returns hold even
// where an assertion lets execution go on. To move a child, remove it from its old parent first.
void Node::addChild(Node* child, int localZOrder) {
    ENGINE_ASSERT(child != nullptr, "child must not be null");
    if (!child) return;
    ENGINE_ASSERT(child->_parent == nullptr, "child already added; it can't be added again");
    if (child->_parent) return;
    ENGINE_ASSERT(child != this, "a node can't be its own child");
    if (child == this) return;
    insertChild(child, localZOrder);
    // Under a parent that is not running the child only joins the list, and the parent's onEnter()
    // starts it later. The second hook is sent only if the parent has already had its own;
    // otherwise it arrives with the parent's.
    if (_running) {
        child->onEnter();
        if (_enterTransitionFinished) child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // Set before the insertion so that the child's onEnter() already sees its tag.
    if (child) child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->setName(name);
    addChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
    child->retain();
    child->_parent = this;
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = s_globalOrderOfArrival++;
    // After every child with z <= localZOrder: (z, arrival) order.
    auto it = std::upper_bound(_children.begin(), _children.end(), localZOrder,
                               [](int z, const Node* n) { return z < n->_localZOrder; });
    // With z values -1, 0, 0, 2, a new child of z 0 goes in at index 3, after its equals and
    // before the 2, so it is drawn over the older zeros. The binary search needs a sorted list.
    _children.insert(it, child);
}

void Node::setLocalZOrder(int z) {
    if (!_parent) {
        _localZOrder = z;
        return;
    }
    auto& siblings = _parent->_children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end()) {
        _localZOrder = z;
        return;
    }
    // The node leaves the list before its z changes, because the search below needs the remaining
    // siblings in order. The list's reference moves with it, so there is no retain or release.
    siblings.erase(it);
    _localZOrder = z;
    // Counts as a new arrival even when z is unchanged: for siblings A and B, both at 0, setting A
    // to 0 again gives B, A.
    _orderOfArrival = s_globalOrderOfArrival++;
    auto pos = std::upper_bound(siblings.begin(), siblings.end(), z,
                                [](int zz, const Node* n) { return zz < n->_localZOrder; });
    siblings.insert(pos, this);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    // A node that is not a direct child is ignored.
    if (it == _children.end()) return;
    detachChild(child, static_cast<std::size_t>(it - _children.begin()), cleanup);
}

void Node::detachChild(Node* child, std::size_t index, bool cleanup) {
    // Hooks may change the child list; look the child up again afterwards.
    child->retain();
    if (_running) {
        // The exit hooks and cleanup run while the child is still attached, so they can reach its
        // parent.
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    (void)index;
    auto it = std::find(_children.begin(), _children.end(), child);
    // If a hook has already removed the child, the list's reference is gone too and must not be
    // released twice. The reference taken at the top keeps the child valid up to the last line.
    if (it != _children.end()) {
        _children.erase(it);
        child->_parent = nullptr;
        child->release();
    }
    child->release();
}

void Node::removeChildren(const std::vector<Node*>& children, bool cleanup) {
    std::unordered_set<Node*> leaving;
    std::vector<Node*> order;
    for (Node* c : children) {
        // Skips nulls and nodes with another parent. The set also drops duplicates, so a node
        // listed twice gets its hooks and its release once.
        if (c && c->_parent == this && leaving.insert(c).second) {
            c->retain();
            order.push_back(c);
        }
    }
    for (Node* c : order) {
        if (_running) {
            c->onExitTransitionDidStart();
            c->onExit();
        }
        if (cleanup) c->cleanup();
    }
    // Hooks may have moved a child elsewhere; only those still here leave the list.
    std::size_t kept = 0;
    // Closes the gaps in place: A, B, C, D with B and D leaving becomes A, C and the list is cut
    // to 2. Survivors keep their order, so it stays sorted.
    for (std::size_t i = 0; i < _children.size(); ++i) {
        Node* n = _children[i];
        if (leaving.count(n)) {
            n->_parent = nullptr;
            // Gives up the list's reference only; the one taken for `order` keeps the node alive
            // until the end.
            n->release();
        } else {
            _children[kept++] = n;
        }
    }
    _children.resize(kept);
    for (Node* c : order) c->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* child = getChildByTag(tag);
    if (child) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    Node* child = getChildByName(name);
    if (child) removeChild(child, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> children = _children;
    for (Node* c : children) c->retain();
    for (Node* c : children) {
        // A hook of an earlier child may have removed this one or moved it to another parent,
        // hence the check. Going through the virtual removeChild() lets subclasses react to each
        // removal.
        if (c->_parent == this) removeChild(c, cleanup);
        c->release();
    }
}

// Looks at direct children only. If several share the tag, the first in list order wins, which is
// the one with the lowest z and earliest arrival.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : _children) {
        if (c->_tag == tag) return c;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : _children) {
        if (c->_name == name) return c;
    }
    return nullptr;
}

// --- lifecycle ---

namespace {
// Copies of the child list, retained: hooks may add or remove children.
std::vector<Node*> retainedCopy(const std::vector<Node*>& children) {
    // Each copy must be handed to releaseAll() once the walk is over, or its nodes are never
    // freed.
    std::vector<Node*> copy = children;
    for (Node* c : copy) c->retain();
    return copy;
}
void releaseAll(const std::vector<Node*>& nodes) {
    for (Node* c : nodes) c->release();
}
}  // namespace

void Node::onEnter() {
    _enterTransitionFinished = false;
    auto children = retainedCopy(_children);
    for (Node* c : children) {
        // An earlier sibling's hook may have detached this child or already started it; the check
        // prevents a second onEnter().
        if (c->_parent == this && !c->_running) c->onEnter();
    }
    releaseAll(children);
    resume();
    // Set last, so children entering above still see this parent as not running.
    _running = true;
}

void Node::onEnterTransitionDidFinish() {
    _enterTransitionFinished = true;
    auto children = retainedCopy(_children);
    for (Node* c : children) {
        // No running check here: the walk reaches each child still attached to this node.
        if (c->_parent == this) c->onEnterTransitionDidFinish();
    }
    releaseAll(children);
}

void Node::onExitTransitionDidStart() {
    auto children = retainedCopy(_children);
    for (Node* c : children) {
        if (c->_parent == this) c->onExitTransitionDidStart();
    }
    releaseAll(children);
}

void Node::onExit() {
    // The reverse of onEnter(): this node stops first and its children after it, so they see a
    // parent that is no longer running.
    pause();
    _running = false;
    _enterTransitionFinished = false;
    auto children = retainedCopy(_children);
    for (Node* c : children) {
        if (c->_parent == this && c->_running) c->onExit();
    }
    releaseAll(children);
    // Scene-graph listeners of this subtree are now inactive: end their touches.
    _eventDispatcher->cancelClaimsOfInactiveListeners();
}

// Does not detach the node or change its running state, and works on nodes that never entered.
// removeChild() with cleanup false skips it, which keeps timers and actions for a node that will
// be added again.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
    _eventDispatcher->removeEventListenersForTarget(this, false);
    auto children = retainedCopy(_children);
    for (Node* c : children) c->cleanup();
    releaseAll(children);
}

// --- transforms ---

Mat4 Node::getNodeToParentTransform() const {
    // The product applies to a point from right to left: shift by -a, scale, rotate, then move to
    // the position. For size 100 x 40, anchor (0.5, 0.5), scale 2 and position (200, 100), the
    // local origin goes to (-50, -20), (-100, -40) and finally (100, 60).
    Vec2 a = getAnchorPointInPoints();
    Mat4 t = Mat4::translation(_position.x, _position.y);
    if (_ignoreAnchorPointForPosition) t = t * Mat4::translation(a.x, a.y);
    // Clockwise degrees: a negative angle in the usual sense.
    if (_rotation != 0.f) t = t * Mat4::rotationZ(-_rotation * static_cast<float>(M_PI) / 180.f);
    if (_scaleX != 1.f || _scaleY != 1.f) t = t * Mat4::scaling(_scaleX, _scaleY);
    if (a.x != 0.f || a.y != 0.f) t = t * Mat4::translation(-a.x, -a.y);
    return t;
}

Mat4 Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().getInversed();
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    // Each ancestor multiplies from the left, so the nearest parent applies first. Nothing is
    // cached: a moved ancestor counts at once, and the cost grows with depth.
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

Mat4 Node::getWorldToNodeTransform() const {
    // An inverse exists only if no node on the path to the root has a zero scale.
    return getNodeToWorldTransform().getInversed();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().transformPoint(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().transformPoint(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // With the anchor at (50, 20), the node-space point (60, 20) becomes (10, 0).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    // A null touch yields (0, 0), which callers can't tell from a real touch on the node's origin.
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2::kZero;
}

Rect Node::getBoundingBox() const {
    Mat4 t = getNodeToParentTransform();
    // All four corners are needed because rotation or a negative scale can make any of them the
    // extreme one. A 100 x 40 node turned by 90 degrees gives a box of 40 x 100; children are not
    // counted.
    const Vec2 corners[4] = {t.transformPoint(Vec2(0.f, 0.f)),
                             t.transformPoint(Vec2(_contentSize.width, 0.f)),
                             t.transformPoint(Vec2(0.f, _contentSize.height)),
                             t.transformPoint(Vec2(_contentSize.width, _contentSize.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// --- drawing ---

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    Mat4 transform = parentTransform * getNodeToParentTransform();
    // The flag is set on every visit, since the transform is computed anew each time.
    uint32_t flags = parentFlags | kFlagsTransformDirty;
    std::size_t i = 0;
    // The index carries on into the loop after draw(), which works because the list is sorted by
    // z. With z values -1, 0, 3 the first child is drawn behind this node and the other two over
    // it.
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) {
        _children[i]->visit(renderer, transform, flags);
    }
    draw(renderer, transform, flags);
    for (; i < _children.size(); ++i) _children[i]->visit(renderer, transform, flags);
}

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

// Must use the same split at z 0 as visit(), or the two orders would differ. Unlike visit(), it
// does not skip hidden nodes.
void Node::collectInDrawOrder(std::vector<Node*>& out) {
    std::size_t i = 0;
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) {
        _children[i]->collectInDrawOrder(out);
    }
    out.push_back(this);
    for (; i < _children.size(); ++i) _children[i]->collectInDrawOrder(out);
}

// --- actions ---

Action* Node::runAction(Action* action) {
    ENGINE_ASSERT(action != nullptr, "action must not be null");
    if (!action) return nullptr;
    // On a node that is not running the action is added paused, and resume() in onEnter() sets it
    // going.
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() {
    _actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    _actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    _actionManager->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return _actionManager->getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return _actionManager->getNumberOfRunningActionsInTarget(this);
}

// --- scheduling ---

namespace {
// The scheduler does not own its targets: a node that removes itself from its own callback is
// kept alive until the call returns.
std::function<void(float)> holdingNode(Node* node, std::function<void(float)> callback) {
    // Holds a plain pointer and retains only for the length of a call; a lasting reference would
    // keep the node alive for as long as it was scheduled.
    return [node, callback = std::move(callback)](float dt) {
        node->retain();
        // Calling an empty std::function throws, so an empty callback is skipped.
        if (callback) callback(dt);
        node->release();
    };
}
}  // namespace

void Node::scheduleUpdate() {
    // Keeps the timer from ticking until onEnter() resumes the target.
    if (!_running) _scheduler->pauseTarget(this);
    _scheduler->scheduleUpdate(this, holdingNode(this, [this](float dt) { update(dt); }), false);
}

void Node::unscheduleUpdate() {
    _scheduler->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(std::function<void(float)> callback, const std::string& key) {
    schedule(std::move(callback), 0.f, Scheduler::kRepeatForever, 0.f, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, Scheduler::kRepeatForever, 0.f, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    if (!_running) _scheduler->pauseTarget(this);
    _scheduler->schedule(holdingNode(this, std::move(callback)), this, interval, repeat, delay, false, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // The repeat count of 0 is what limits this to a single run after the delay.
    schedule(std::move(callback), 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    _scheduler->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    // The cast is there because the scheduler takes a non-const target; this query does not change
    // the node.
    return _scheduler->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks() {
    _scheduler->unscheduleAllForTarget(this);
    // Pauses the target again after its timers are dropped, so a node that is not running stays
    // paused for whatever is scheduled next.
    if (!_running) _scheduler->pauseTarget(this);
}

void Node::pause() {
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
}

// onEnter() calls this unconditionally, so a pause made by hand before the node enters does not
// last.
void Node::resume() {
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
}

}  // namespace engine
