#pragma once

// The engine's base and the game's logic are built without the layers above them.
#ifdef PULO_ENGINE_FREE
#error "engine-free code includes the scene graph"
#endif

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scheduler;
class Touch;

// The scene-graph node.
//
// A local point q maps to position + M (q - a), with a = anchor x content size and M = scale and
// rotation. With ignoreAnchorPointForPosition it maps to position + a + M (q - a): the unscaled
// bottom-left corner sits at the position, scaling and rotating about the anchor.
//
// Children are kept ordered by (local z, arrival). Opacity and colour belong to the node alone;
// subclasses that draw parts of their own (images, letters) override setOpacity/setColor.
class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;
    // Flags passed down the visit.
    static constexpr uint32_t kFlagsTransformDirty = 1;

    static Node* create();
    virtual bool init();

    Node();
    ~Node() override;

    // Identity.
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    // Geometry.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
    virtual void setScale(float scale);
    void setScale(float sx, float sy);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    // The x scale (both are the same unless set apart).
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation; }

    // Look. A hidden node and its children are not drawn.
    virtual void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }
    virtual void setOpacity(uint8_t opacity) { _opacity = opacity; }
    uint8_t getOpacity() const { return _opacity; }
    virtual void setColor(const Color3B& color) { _color = color; }
    const Color3B& getColor() const { return _color; }
    virtual void setGlobalZOrder(float z) { _globalZOrder = z; }
    float getGlobalZOrder() const { return _globalZOrder; }

    // Hierarchy.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    // Removes with clean-up.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    const std::vector<Node*>& getChildren() const { return _children; }
    std::size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    bool isRunning() const { return _running; }

    // Lifecycle. Overrides must call the base.
    // Children first, then this node's actions, timers and listeners resume; running = true.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    // Pauses this node and its children; running = false.
    virtual void onExit();
    // Stops actions, unschedules, removes the listeners bound to or owned by the node; recursive.
    virtual void cleanup();

    // Transforms.
    Mat4 getNodeToParentTransform() const;
    Mat4 getParentToNodeTransform() const;
    Mat4 getNodeToWorldTransform() const;
    Mat4 getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle in the parent's space (axis-aligned bounds).
    Rect getBoundingBox() const;

    // Drawing: visit walks children with z < 0, draws this node, then the rest.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // Queues this node's drawing; nothing by default.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    // This node and its descendants, back-most first (the order they are drawn in).
    virtual void collectInDrawOrder(std::vector<Node*>& out);
    // True while the node, as drawn, hides the whole visible screen behind opaque pixels: a scene
    // then neither visits nor draws its children drawn before it.
    virtual bool coversScreen() const { return false; }

    // Actions.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // Scheduling (paused while the node is not running).
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    void schedule(std::function<void(float)> callback, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // Pauses or resumes this node's actions and timers (not its children, not listeners).
    void pause();
    void resume();

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

    // Whether onEnterTransitionDidFinish has run since the last onEnter.
    bool isEnterTransitionFinished() const { return _enterTransitionFinished; }

protected:
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, std::size_t index, bool cleanup);
    // Removes those of `children` that are this node's children in one pass over the child list,
    // so a node with very many children (a long label's letters) drops them in linear time.
    void removeChildren(const std::vector<Node*>& children, bool cleanup);

    int _tag = kInvalidTag;
    std::string _name;
    void* _userData = nullptr;
    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    bool _ignoreAnchorPointForPosition = false;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    float _rotation = 0.f;
    bool _visible = true;
    uint8_t _opacity = 255;
    Color3B _color = Color3B::kWhite;
    float _globalZOrder = 0.f;
    int _localZOrder = 0;
    unsigned long _orderOfArrival = 0;
    Node* _parent = nullptr;
    std::vector<Node*> _children;  // retained
    bool _running = false;
    bool _enterTransitionFinished = false;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;

private:
    friend class EventDispatcher;
    int _listenerPauseCount = 0;      // pauses of the subtree
    int _listenerSelfPauseCount = 0;  // pauses of this node's own listeners
};

}  // namespace engine
