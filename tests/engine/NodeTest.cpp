/*
 * Exercises the scene graph: child ordering, coordinate conversion, colour inheritance, lifecycle
 * hooks and what cleanup tears down. The ordering and transform tests work on nodes outside any
 * running scene, while the hook and cleanup tests first run a scene through the Harness, because
 * entering, actions and input depend on a live scene. Nodes come from create() without an owning
 * reference, so a test that detaches one and goes on using it has to retain it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "tests/support/Harness.h"

using namespace engine;
using engine::test::Harness;

namespace {

void expectNear(const Vec2& actual, const Vec2& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// Appends its label and the hook's name to a shared log after calling the base class. Since the
// base call passes the event on to the children first, the log shows children ahead of their
// parent. Logging before the base call would reverse that order.
class HookNode : public Node {
public:
    static HookNode* create(const std::string& label, std::vector<std::string>* log) {
        auto* n = createWith<HookNode>();
        // Label and log are filled in only after createWith returns, so a hook running during
        // creation would meet a null _log.
        n->_label = label;
        n->_log = log;
        return n;
    }
    void onEnter() override {
        Node::onEnter();
        _log->push_back(_label + ".onEnter");
    }
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        _log->push_back(_label + ".onEnterTransitionDidFinish");
    }
    void onExitTransitionDidStart() override {
        Node::onExitTransitionDidStart();
        _log->push_back(_label + ".onExitTransitionDidStart");
    }
    void onExit() override {
        Node::onExit();
        _log->push_back(_label + ".onExit");
    }
    void cleanup() override {
        Node::cleanup();
        _log->push_back(_label + ".cleanup");
    }

private:
    std::string _label;
    std::vector<std::string>* _log = nullptr;
};

}  // namespace

TEST(NodeGraph, ChildrenAreOrderedByZThenArrival) {
    Harness h;
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, -1);
    parent->addChild(c, 1);
    parent->addChild(d, 0);
    // b has z -1 and d has 0; a and c tie at 1, so the earlier arrival, a, comes first.
    EXPECT_EQ((std::vector<Node*>{b, d, a, c}), parent->getChildren());
    a->setLocalZOrder(1);  // a new arrival among equals
    EXPECT_EQ((std::vector<Node*>{b, d, c, a}), parent->getChildren());
    b->setLocalZOrder(5);
    EXPECT_EQ((std::vector<Node*>{d, c, a, b}), parent->getChildren());
    parent->addChild(Node::create(), 0, 42);
    parent->addChild(Node::create(), 0, "named");
    EXPECT_EQ(parent->getChildByTag(42)->getTag(), 42);
    EXPECT_EQ(parent->getChildByName("named")->getName(), "named");
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    EXPECT_EQ(Node::create()->getTag(), Node::kInvalidTag);
}

TEST(NodeGraph, TransformsFollowAnchorAndTheAnchorSwitch) {
    Harness h;
    struct Case {
        const char* name;
        Vec2 position, anchor;
        Size size;
        bool ignoreAnchor;
        float sx, sy, rotation;
        Vec2 local, world;
    };
    // In "scaled about anchor" the anchor lies at local (50, 25). The local corner (100, 50) is
    // (50, 25) away from it, which doubles to (100, 50) around a position of (0, 0). With the
    // switch on, the position places the unscaled bottom-left corner instead, so the anchor stays
    // at (50, 25) and the corner moves to 50 - 2 * 50 = -50 and 25 - 2 * 25 = -25. A clockwise
    // turn of 90 degrees takes +x to -y.
    const Case cases[] = {
        {"plain", {10, 20}, {0, 0}, {100, 50}, false, 1, 1, 0, {0, 0}, {10, 20}},
        {"centre anchor", {10, 20}, {0.5f, 0.5f}, {100, 50}, false, 1, 1, 0, {50, 25}, {10, 20}},
        {"anchor switch", {10, 20}, {0.5f, 0.5f}, {100, 50}, true, 1, 1, 0, {0, 0}, {10, 20}},
        {"scaled about anchor", {0, 0}, {0.5f, 0.5f}, {100, 50}, false, 2, 2, 0, {100, 50}, {100, 50}},
        {"switch, scaled about anchor", {0, 0}, {0.5f, 0.5f}, {100, 50}, true, 2, 2, 0, {0, 0}, {-50, -25}},
        {"mirrored", {0, 0}, {0, 0}, {100, 50}, false, -1, 1, 0, {10, 0}, {-10, 0}},
        {"rotated clockwise", {0, 0}, {0, 0}, {100, 50}, false, 1, 1, 90, {10, 0}, {0, -10}},
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        n->setPosition(c.position);
        n->setAnchorPoint(c.anchor);
        n->setContentSize(c.size);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        n->setScale(c.sx, c.sy);
        n->setRotation(c.rotation);
        expectNear(n->convertToWorldSpace(c.local), c.world, c.name);
        // The same row is run backwards, so the inverse is checked against the expected world
        // point rather than against the forward result.
        expectNear(n->convertToNodeSpace(c.world), c.local, c.name);
    }
}

TEST(NodeGraph, NestedTransformsBoundingBoxAndDefaults) {
    Harness h;
    Layer* layer = Layer::create();
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(Scene::create()->isIgnoreAnchorPointForPosition());
    EXPECT_FALSE(Node::create()->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getContentSize(), h.director()->getVisibleSize());
    LayerColor* lc = LayerColor::create(Color4B(10, 20, 30, 40), 200, 100);
    ASSERT_NE(lc, nullptr);
    EXPECT_EQ(lc->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(lc->getOpacity(), 40);
    lc->setPosition(100, 100);  // placed by its bottom-left corner
    EXPECT_EQ(lc->getBoundingBox(), Rect(100, 100, 200, 100));

    Node* parent = Node::create();
    parent->setPosition(100, 0);
    parent->setScale(2.f);
    Node* child = Node::create();
    child->setPosition(10, 10);
    child->setContentSize(Size(5, 5));
    parent->addChild(child);
    // The parent's scale applies to the child's offset as well: 100 + 2 * 10 = 120 and 0 + 2 * 10
    // = 20.
    expectNear(child->convertToWorldSpace(Vec2(0, 0)), Vec2(120, 20), "nested");
    // Undoing the parent gives ((130 - 100) / 2, 30 / 2) = (15, 15), and taking off the child's
    // position leaves (5, 5).
    expectNear(child->convertToNodeSpace(Vec2(130, 30)), Vec2(5, 5), "nested inverse");
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setScale(2.f);
    // The box is in the parent's space, so the parent's own scale of 2 plays no part. The size is
    // 5 * 2 = 10, centred on (10, 10), which puts the origin at 5.
    EXPECT_EQ(child->getBoundingBox(), Rect(5, 5, 10, 10));
}

TEST(NodeGraph, OpacityAndColourDoNotCascade) {
    Harness h;
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    child->setOpacity(127);
    parent->setOpacity(0);
    parent->setColor(Color3B(1, 2, 3));
    EXPECT_EQ(child->getOpacity(), 127);
    EXPECT_EQ(child->getColor(), Color3B::kWhite);
}

TEST(NodeGraph, HooksOnAddingAndRemovingRunningChildren) {
    std::vector<std::string> log;  // outlives the harness, whose end runs the hooks
    Harness h;
    Scene* scene = Scene::create();
    ASSERT_TRUE(h.runScene(scene));
    HookNode* parent = HookNode::create("p", &log);
    HookNode* child = HookNode::create("c", &log);
    parent->addChild(child);
    // The parent is not in the running scene yet, so adding the child to it fires no hooks.
    EXPECT_FALSE(child->isRunning());
    scene->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    // The whole subtree finishes onEnter before the first onEnterTransitionDidFinish, and this
    // happens inside addChild without a frame being stepped.
    EXPECT_EQ((std::vector<std::string>{"c.onEnter", "p.onEnter", "c.onEnterTransitionDidFinish",
                                        "p.onEnterTransitionDidFinish"}),
              log);
    log.clear();
    parent->removeFromParent();
    EXPECT_EQ((std::vector<std::string>{"c.onExitTransitionDidStart", "p.onExitTransitionDidStart",
                                        "c.onExit", "p.onExit", "c.cleanup", "p.cleanup"}),
              log);
    EXPECT_FALSE(child->isRunning());
}

TEST(NodeGraph, CleanupStopsActionsAndListenersButReparentingKeepsThem) {
    Harness h;
    Scene* scene = Scene::create();
    ASSERT_TRUE(h.runScene(scene));
    Node* a = Node::create();
    Node* b = Node::create();
    Node* n = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    a->addChild(n);
    n->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    auto* l = EventListenerKeyboard::create();
    // The extra reference keeps the listener readable after cleanup has unregistered it; the last
    // line gives it back.
    l->retain();
    int keys = 0;
    l->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { ++keys; };
    h.director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    h.step(2);
    float x = n->getPositionX();
    EXPECT_GT(x, 0.f);

    // Removal drops the parent's reference, so without this retain n could be destroyed before b
    // takes it over.
    n->retain();
    // Passing false skips cleanup, which is why both the running move and the keyboard listener
    // carry on under b.
    n->removeFromParentAndCleanup(false);
    b->addChild(n);
    n->release();
    h.step();
    EXPECT_GT(n->getPositionX(), x);
    h.keyPress(EventKeyboard::KeyCode::KEY_ENTER, true);
    EXPECT_EQ(keys, 1);

    n->retain();
    // Without an argument, removal also cleans up: the action is dropped and the listener
    // unregistered. The retain above lets n be queried afterwards.
    n->removeFromParent();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(l->isRegistered());
    n->release();
    l->release();
}
