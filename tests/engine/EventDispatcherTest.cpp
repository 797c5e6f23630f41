/*
 * Drives the engine's event dispatcher with key, touch and custom events and checks which
 * listeners are called, in what order, and when they fall silent. Listeners made by the fixture's
 * helpers append short names to one shared log; a test feeds input, then take() hands back the log
 * and empties it, so an expectation covers just what happened since the previous take. Tests about
 * removal, nesting and lifetime put their own callbacks in place of the logging ones. The scene
 * started in SetUp has to be running first, because scene graph listeners fire only while their
 * node is running.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Touch.h"
#include "tests/support/Harness.h"

using namespace engine;
using engine::test::Harness;
using Key = EventKeyboard::KeyCode;

namespace {

struct DispatchFixture : ::testing::Test {
    std::vector<std::string> log;  // outlives the harness, whose end may still call listeners
    Harness h;
    // Members are initialised in declaration order, so this pointer is fetched after the harness
    // has been constructed.
    EventDispatcher* ed = Director::getInstance()->getEventDispatcher();
    Scene* scene = nullptr;

    void SetUp() override {
        scene = Scene::create();
        // A fatal failure here makes gtest skip the test body, so no test runs without a scene.
        ASSERT_TRUE(h.runScene(scene));
    }
    // A press logs the bare name and a release logs the name with "^" added. The name is captured
    // by value because the callbacks run long after the argument is gone.
    EventListenerKeyboard* keys(const std::string& name) {
        auto* l = EventListenerKeyboard::create();
        l->onKeyPressed = [this, name](Key, Event*) { log.push_back(name); };
        l->onKeyReleased = [this, name](Key, Event*) { log.push_back(name + "^"); };
        return l;
    }
    // The claim value is what began returns. A listener that declines with false logs its began
    // and then hears nothing more of that touch.
    EventListenerTouchOneByOne* touches(const std::string& name, bool claim = true) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + ".began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ".moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ".ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ".cancelled"); };
        return l;
    }
    // Sends a full pair, so no key stays held for the next step of a test. Input sent with the
    // last argument true is in the log straight away, with no h.step() needed.
    void press(Key k = Key::KEY_ENTER) {
        h.keyPress(k, true);
        h.keyRelease(k, true);
    }
    // The swap leaves the log empty; a second take() with no input between returns an empty
    // vector.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

}  // namespace

// Listeners are registered in an order unlike the expected one, so the result can come only from
// the sorting rules: negative priorities ascending, then scene graph front to back, then positive
// ones ascending. Among equals the newest goes first, as with the two at -1000 and the two on the
// front node.
TEST_F(DispatchFixture, FixedNegativeThenSceneGraphFrontFirstThenFixedPositiveNewestFirstOnTies) {
    Node* back = Node::create();
    Node* front = Node::create();
    // The front node is added first but has the higher z, so z order and not insertion order must
    // decide which one is in front.
    scene->addChild(front, 2);
    scene->addChild(back, 1);
    ed->addEventListenerWithFixedPriority(keys("+5"), 5);
    ed->addEventListenerWithFixedPriority(keys("+1"), 1);
    ed->addEventListenerWithSceneGraphPriority(keys("back"), back);
    ed->addEventListenerWithSceneGraphPriority(keys("front"), front);
    ed->addEventListenerWithSceneGraphPriority(keys("front-newer"), front);
    ed->addEventListenerWithFixedPriority(keys("-1000 old"), -1000);
    ed->addEventListenerWithFixedPriority(keys("-1"), -1);
    ed->addEventListenerWithFixedPriority(keys("-1000 new"), -1000);
    h.keyPress(Key::KEY_BACK, true);
    EXPECT_EQ((std::vector<std::string>{"-1000 new", "-1000 old", "-1", "front-newer", "front", "back", "+1",
                                        "+5"}),
              take());
}

TEST_F(DispatchFixture, StopPropagationEnableFlagAndRemovalDuringDispatch) {
    auto* first = keys("first");
    auto* second = keys("second");
    auto* third = keys("third");
    ed->addEventListenerWithFixedPriority(third, 3);
    ed->addEventListenerWithFixedPriority(second, 2);
    ed->addEventListenerWithFixedPriority(first, 1);
    // Replaces just the press callback; the helper's release callback stays and still logs
    // "first^".
    first->onKeyPressed = [&](Key, Event*) {
        log.push_back("first");
        ed->removeEventListener(second);  // gets nothing further, even in this dispatch
        ed->addEventListenerWithFixedPriority(keys("added"), 1);  // from the next dispatch
    };
    h.keyPress(Key::KEY_ENTER, true);
    EXPECT_EQ((std::vector<std::string>{"first", "third"}), take());
    // Without this, the release below would be fine but the later press would register yet another
    // "added". A null callback is simply skipped, while the listener stays registered.
    first->onKeyPressed = nullptr;
    h.keyRelease(Key::KEY_ENTER, true);
    // "added" ties with first at priority 1 and is newer, so it leads.
    EXPECT_EQ((std::vector<std::string>{"added^", "first^", "third^"}), take());

    third->setEnabled(false);
    first->onKeyReleased = [&](Key, Event* e) {
        log.push_back("stop");
        e->stopPropagation();
    };
    press();
    // On the press, first is silent because its callback is null and third because it is disabled.
    // On the release, "added^" still appears since that listener runs before the one that stops
    // propagation.
    EXPECT_EQ((std::vector<std::string>{"added", "added^", "stop"}), take());
}

TEST_F(DispatchFixture, SceneGraphListenersAreInactiveWhileTheirNodeIsNotRunningAndGoWithIt) {
    Node* n = Node::create();
    // The node has no parent yet and is used again after removeFromParent(), so the test keeps its
    // own reference until the release() at the end.
    n->retain();
    ed->addEventListenerWithSceneGraphPriority(keys("n"), n);
    press();
    EXPECT_TRUE(take().empty());
    scene->addChild(n);
    press();
    EXPECT_EQ((std::vector<std::string>{"n", "n^"}), take());
    n->setVisible(false);  // visibility plays no part
    press();
    EXPECT_EQ(take().size(), 2u);
    std::size_t before = ed->getListenerCount();
    n->removeFromParent();
    // The node is still alive through the test's reference, so the listener goes because the node
    // left the scene, not because it was destroyed.
    EXPECT_EQ(ed->getListenerCount(), before - 1);
    n->release();
}

TEST_F(DispatchFixture, FixedListenerOwnedByANodeIsPausedWithItsSubtreeAndRemovedOnCleanup) {
    Layer* layer = Layer::create();
    Node* child = Node::create();
    layer->addChild(child);
    scene->addChild(layer);
    // The third argument ties a fixed priority listener to a node. The priority still sets its
    // place in the order, but pausing or removing that node, or an ancestor, now affects it.
    ed->addEventListenerWithFixedPriority(keys("owned"), -1000, child);
    ed->pauseEventListenersForTarget(layer);
    press();
    EXPECT_TRUE(take().empty());
    ed->resumeEventListenersForTarget(layer);
    press();
    EXPECT_EQ(take().size(), 2u);
    std::size_t before = ed->getListenerCount();
    // The listener belongs to the child, so removing the parent has to clean up the whole subtree
    // for the count to drop.
    layer->removeFromParent();
    EXPECT_EQ(ed->getListenerCount(), before - 1);
}

// Two modal layers over a screen: the first pauses the screen, the second pauses the screen and
// the first. Whatever order they are hidden in, the screen is live only after both have gone.
TEST_F(DispatchFixture, CountedPauseHoldsInEveryShowAndHideOrder) {
    // Both passes share the scene, so each one ends with its three layers removed and no key held.
    for (bool hideFirstModalFirst : {true, false}) {
        Layer* screen = Layer::create();
        Layer* modal1 = Layer::create();
        Layer* modal2 = Layer::create();
        scene->addChild(screen, 0);
        scene->addChild(modal1, 1);
        scene->addChild(modal2, 2);
        Node* button = Node::create();
        screen->addChild(button);
        ed->addEventListenerWithSceneGraphPriority(keys("screen"), button);
        ed->addEventListenerWithFixedPriority(keys("modal1"), -1000, modal1);
        ed->addEventListenerWithFixedPriority(keys("modal2"), -1000, modal2);

        // After these three calls the pause count is 2 for the screen and 1 for modal1, while
        // modal2 is not paused.
        ed->pauseEventListenersForTarget(screen);  // modal 1 shown
        ed->pauseEventListenersForTarget(screen);  // modal 2 shown over it
        ed->pauseEventListenersForTarget(modal1);
        Node* late = Node::create();  // added to a paused subtree later: paused too
        screen->addChild(late);
        ed->addEventListenerWithSceneGraphPriority(keys("late"), late);
        h.keyPress(Key::KEY_BACK, true);
        EXPECT_EQ((std::vector<std::string>{"modal2"}), take());
        // The release is needed because a key that is still held does not produce a second press.
        // Its "modal2^" entry is dropped by the take().
        h.keyRelease(Key::KEY_BACK, true);
        take();

        if (hideFirstModalFirst) {
            // Takes the screen's count from 2 to 1, so it must stay silent: the next press reaches
            // modal2 alone.
            ed->resumeEventListenersForTarget(screen);
            modal1->removeFromParent();
            h.keyPress(Key::KEY_BACK, true);
            EXPECT_EQ((std::vector<std::string>{"modal2"}), take()) << "modal 1 hidden first";
            ed->resumeEventListenersForTarget(screen);
            ed->resumeEventListenersForTarget(modal1);
            modal2->removeFromParent();
        } else {
            // Here the screen goes from 2 to 1 and modal1 from 1 to 0, so modal1 answers the next
            // press and the screen still does not.
            ed->resumeEventListenersForTarget(screen);
            ed->resumeEventListenersForTarget(modal1);
            modal2->removeFromParent();
            h.keyPress(Key::KEY_BACK, true);
            EXPECT_EQ((std::vector<std::string>{"modal1"}), take()) << "modal 2 hidden first";
            ed->resumeEventListenersForTarget(screen);
            modal1->removeFromParent();
        }
        h.keyRelease(Key::KEY_BACK, true);
        take();
        // An extra resume never takes the count below 0.
        ed->resumeEventListenersForTarget(screen);
        // If the extra resume had left the count at -1, this pause would bring it just to 0 and
        // the press would get through.
        ed->pauseEventListenersForTarget(screen);
        press(Key::KEY_ENTER);
        EXPECT_TRUE(take().empty());
        ed->resumeEventListenersForTarget(screen);
        press(Key::KEY_ENTER);
        // The late node was never paused by name, yet it comes back with the screen. It precedes
        // the button because it is the later sibling at the same z.
        EXPECT_EQ((std::vector<std::string>{"late", "screen", "late^", "screen^"}), take());
        screen->removeFromParent();
    }
}

TEST_F(DispatchFixture, PausingAClaimantCancelsItsTouchesAtOnce) {
    Layer* screen = Layer::create();
    scene->addChild(screen);
    Node* board = Node::create();
    screen->addChild(board);
    ed->addEventListenerWithSceneGraphPriority(touches("board"), board);
    h.touchDown(0, Vec2(10, 10), true);
    h.touchMove(0, Vec2(20, 10), true);
    // The pause itself delivers the cancel, while the finger is still down; lifting it afterwards
    // adds nothing.
    ed->pauseEventListenersForTarget(screen);
    EXPECT_EQ((std::vector<std::string>{"board.began", "board.moved", "board.cancelled"}), take());
    h.touchUp(0, Vec2(20, 10), true);
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(ed->isTouchInProgress(0));
}

TEST_F(DispatchFixture, SwallowingClaimantKeepsTheTouchFromLaterListeners) {
    auto* top = touches("top");
    auto* below = touches("below");
    // Has the lowest priority number, so it is asked first in both rounds. Declining lets the
    // touch go on to the others.
    auto* decliner = touches("decliner", false);
    ed->addEventListenerWithFixedPriority(below, 3);
    ed->addEventListenerWithFixedPriority(top, 2);
    ed->addEventListenerWithFixedPriority(decliner, 1);
    h.touchDown(0, Vec2(1, 1), true);
    h.touchUp(0, Vec2(1, 1), true);
    // Without swallowing, one touch can have several claimants: top and below both claim it and
    // both get the end.
    EXPECT_EQ(
        (std::vector<std::string>{"decliner.began", "top.began", "below.began", "top.ended", "below.ended"}),
        take());
    // Now top's claim stops the touch there. The listener below gets no began, and therefore no
    // ended either.
    top->setSwallowTouches(true);
    h.touchDown(0, Vec2(1, 1), true);
    h.touchUp(0, Vec2(1, 1), true);
    EXPECT_EQ((std::vector<std::string>{"decliner.began", "top.began", "top.ended"}), take());
}

TEST_F(DispatchFixture, TouchesAreTrackedPerIdAndTheCancelEntryEndsOnlyKnownIds) {
    ed->addEventListenerWithFixedPriority(touches("l"), 1);
    Touch* first = nullptr;
    std::vector<Vec2> deltas;
    auto* probe = EventListenerTouchOneByOne::create();
    // Claims id 0 alone, so finger 1 belongs just to the logging listener and cannot disturb the
    // recorded deltas.
    probe->onTouchBegan = [&](Touch* t, Event*) {
        if (t->getId() == 0) first = t;
        return t->getId() == 0;
    };
    probe->onTouchMoved = [&](Touch* t, Event*) {
        EXPECT_EQ(t, first);  // the same object from began to end
        deltas.push_back(t->getDelta());
        EXPECT_EQ(t->getStartLocation(), Vec2(100, 100));
    };
    ed->addEventListenerWithFixedPriority(probe, 2);
    // Sent without the trailing true, so these three events are delivered by h.step().
    h.touchDown(0, Vec2(100, 100));
    h.touchDown(1, Vec2(300, 300));
    h.touchMove(0, Vec2(110, 100));
    h.step();
    EXPECT_EQ((std::vector<std::string>{"l.began", "l.began", "l.moved"}), take());
    ASSERT_EQ(deltas.size(), 1u);
    // The move from x 100 to x 110 gives a delta of 10, compared with a small tolerance because it
    // is a float.
    EXPECT_NEAR(deltas[0].x, 10.f, 1e-3f);
    int ids[] = {0, 1, 2, 3, 4};
    float zeros[] = {0, 0, 0, 0, 0};
    // The entry names five ids but only 0 and 1 are down, so two cancels are logged and ids 2 to 4
    // are ignored. The zero coordinates do not matter to the result.
    h.view()->handleTouchesCancel(5, ids, zeros, zeros);
    EXPECT_EQ((std::vector<std::string>{"l.cancelled", "l.cancelled"}), take());
    EXPECT_EQ(ed->getTouchesInProgress(), 0u);
}

TEST_F(DispatchFixture, TouchLocationsArriveInDesignUnits) {
    Vec2 got;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        got = t->getLocation();
        return false;
    };
    ed->addEventListenerWithFixedPriority(l, 1);
    // The view counts y from the top and the design space from the bottom: 1280 - 200 = 1080 goes
    // in and 200 must come out, while x stays 100.
    float x = 100.f, y = 1280.f - 200.f;
    int id = 0;
    h.view()->handleTouchesBegin(1, &id, &x, &y);
    EXPECT_EQ(got, Vec2(100, 200));
}

TEST_F(DispatchFixture, KeysComeInPressReleasePairsAndFocusLossReleasesHeldKeys) {
    ed->addEventListenerWithFixedPriority(keys("k"), 1);
    h.keyPress(Key::KEY_LEFT_ARROW, true);
    h.keyPress(Key::KEY_LEFT_ARROW, true);  // auto-repeat while held
    h.keyRelease(Key::KEY_LEFT_ARROW, true);
    h.keyRelease(Key::KEY_LEFT_ARROW, true);  // nothing held
    EXPECT_EQ((std::vector<std::string>{"k", "k^"}), take());
    h.keyPress(Key::KEY_UP_ARROW, true);
    h.keyPress(Key::KEY_KP_ENTER, true);
    // Both held keys get their release here, which keeps every press paired even when the real
    // key-up never arrives.
    h.view()->releaseHeldKeys();
    EXPECT_EQ((std::vector<std::string>{"k", "k", "k^", "k^"}), take());
    EXPECT_FALSE(h.view()->isKeyHeld(Key::KEY_UP_ARROW));
    // These pin the numeric key codes, so adding or reordering enumerators in a way that shifts
    // them fails here.
    EXPECT_EQ(static_cast<int>(Key::KEY_BACK), 6);
    EXPECT_EQ(static_cast<int>(Key::KEY_KP_DOWN), 40);
    EXPECT_EQ(static_cast<int>(Key::KEY_BACKSLASH), 117);
    EXPECT_EQ(static_cast<int>(Key::KEY_ENTER), 161);
}

TEST_F(DispatchFixture, CustomEventsByNameIncludingTheForegroundHook) {
    int foreground = 0, other = 0;
    ed->addCustomEventListener(Director::kEventComeToForeground, [&](EventCustom*) { ++foreground; });
    ed->addCustomEventListener("kAdsDismissed", [&](EventCustom* e) {
        EXPECT_EQ(e->getEventName(), "kAdsDismissed");
        ++other;
    });
    Node* n = Node::create();
    scene->addChild(n);
    // A scene graph listener for the same name as the one above, to show that dispatch and removal
    // by name cover both kinds.
    auto* sg = EventListenerCustom::create("kAdsDismissed", [&](EventCustom*) { log.push_back("sg"); });
    ed->addEventListenerWithSceneGraphPriority(sg, n);
    h.comeToForeground();
    EXPECT_EQ(foreground, 1);
    EXPECT_EQ(other, 0);
    ed->dispatchCustomEvent("kAdsDismissed");
    EXPECT_EQ(other, 1);
    EXPECT_EQ((std::vector<std::string>{"sg"}), take());
    // Removes by name, so the counter stays at 1 and the log stays empty on the second dispatch.
    ed->removeCustomEventListeners("kAdsDismissed");
    ed->dispatchCustomEvent("kAdsDismissed");
    EXPECT_EQ(other, 1);
    EXPECT_TRUE(take().empty());
}

TEST_F(DispatchFixture, ClaimOfATouchEndedInsideItsOwnBeganIsCancelledNotLost) {
    // A button that opens a modal from its began: the modal cancels the touches in progress and
    // pauses the screen's listeners. The claimant learns its claim ended either way.
    Layer* screen = Layer::create();
    scene->addChild(screen);
    struct Case {
        const char* name;
        std::function<void()> inBegan;
    };
    int ids[] = {0, 1, 2, 3, 4};
    float zeros[] = {0, 0, 0, 0, 0};
    const Case cases[] = {
        {"cancel entry", [&] { h.view()->handleTouchesCancel(5, ids, zeros, zeros); }},
        {"pause of its subtree", [&] { ed->pauseEventListenersForTarget(screen); }},
        {"disabled", [&] { /* set below */ }},
    };
    for (const Case& c : cases) {
        Node* button = Node::create();
        screen->addChild(button);
        auto* l = touches("b");
        // Keeps a copy of the logging callback before it is replaced, so the wrapper can call it;
        // calling through the listener would recurse into the wrapper itself.
        auto began = l->onTouchBegan;
        l->onTouchBegan = [&, began, l](Touch* t, Event* e) {
            bool claimed = began(t, e);
            // The case table is built before any listener exists, so this case is carried out here
            // and its table entry does nothing.
            if (std::string(c.name) == "disabled") l->setEnabled(false);
            c.inBegan();
            return claimed;
        };
        ed->addEventListenerWithSceneGraphPriority(l, button);
        h.touchDown(0, Vec2(10, 10), true);
        // The callback still returns true although its touch was ended during the call, so the
        // claim has to be answered with a cancel, after the began.
        EXPECT_EQ((std::vector<std::string>{"b.began", "b.cancelled"}), take()) << c.name;
        h.touchUp(0, Vec2(10, 10), true);
        EXPECT_TRUE(take().empty()) << c.name;
        EXPECT_EQ(ed->getTouchesInProgress(), 0u) << c.name;
        // Undoes the pause case. For the other two it is a surplus resume, which has no effect
        // because the count does not go below 0.
        ed->resumeEventListenersForTarget(screen);
        button->removeFromParent();
    }
}

TEST_F(DispatchFixture, TouchListenersRemovedInsideCallbacksGetNothingFurther) {
    auto* self = touches("self");
    auto* other = touches("other");
    auto* quitter = touches("quitter");
    ed->addEventListenerWithFixedPriority(quitter, 1);
    ed->addEventListenerWithFixedPriority(self, 2);
    ed->addEventListenerWithFixedPriority(other, 3);
    quitter->onTouchBegan = [this, quitter](Touch*, Event*) {
        log.push_back("quitter.began");
        // Unlike the disabled listener in the test above, a removed one is not even sent a cancel
        // for the claim it returns.
        ed->removeEventListener(quitter);  // claims, but is gone
        return true;
    };
    self->onTouchMoved = [this, self, other](Touch*, Event*) {
        log.push_back("self.moved");
        // At priority 2 this runs before the other listener at 3, so removing that one here keeps
        // even the current move from it.
        ed->removeEventListener(other);
        ed->removeEventListener(self);
    };
    h.touchDown(0, Vec2(1, 1), true);
    h.touchMove(0, Vec2(2, 1), true);
    h.touchMove(0, Vec2(3, 1), true);
    h.touchUp(0, Vec2(3, 1), true);
    EXPECT_EQ((std::vector<std::string>{"quitter.began", "self.began", "other.began", "self.moved"}), take());
    EXPECT_EQ(ed->getListenerCount(), 0u);
}

TEST_F(DispatchFixture, DispatchIsReentrant) {
    auto* outer = EventListenerCustom::create("outer", [this](EventCustom*) {
        log.push_back("outer");
        ed->dispatchCustomEvent("inner");
        log.push_back("outer done");
    });
    ed->addEventListenerWithFixedPriority(outer, 1);
    auto* inner = ed->addCustomEventListener("inner", [this](EventCustom*) { log.push_back("inner"); });
    auto* k = keys("k");
    // Starts three nested levels: the key release dispatches "outer", whose listener dispatches
    // "inner". That "outer done" follows "inner" shows the nested dispatch finishes before its
    // call returns.
    k->onKeyReleased = [this](Key, Event*) {
        log.push_back("k^");
        ed->dispatchCustomEvent("outer");
    };
    ed->addEventListenerWithFixedPriority(k, 1);
    // A second finger's down inside the first one's began.
    auto* t = touches("t");
    t->onTouchBegan = [this](Touch* touch, Event*) {
        log.push_back("t.began" + std::to_string(touch->getId()));
        // The second finger goes down before the first one's claim has been returned. The test on
        // id 0 keeps the nested call from opening another touch.
        if (touch->getId() == 0) h.touchDown(1, Vec2(5, 5), true);
        return true;
    };
    ed->addEventListenerWithFixedPriority(t, 2);
    press();
    h.touchDown(0, Vec2(1, 1), true);
    // The fingers lift in an order unlike the nesting; two "t.ended" entries show that both claims
    // were recorded.
    h.touchUp(1, Vec2(5, 5), true);
    h.touchUp(0, Vec2(1, 1), true);
    EXPECT_EQ((std::vector<std::string>{"k", "k^", "outer", "inner", "outer done", "t.began0", "t.began1",
                                        "t.ended", "t.ended"}),
              take());
    ed->removeEventListener(inner);
}

TEST_F(DispatchFixture, CleanupFreesTheListenersOfANodeAndItsDescendants) {
    // Static because the member functions of a local class cannot use the test's automatic
    // variables.
    static int alive = 0;
    struct Counted : EventListenerTouchOneByOne {
        Counted() { ++alive; }
        ~Counted() override { --alive; }
    };
    Node* panel = Node::create();
    Node* button = Node::create();
    panel->addChild(button);
    scene->addChild(panel);
    for (Node* n : {panel, button}) {
        auto* l = new Counted();
        l->onTouchBegan = [](Touch*, Event*) { return true; };
        ed->addEventListenerWithSceneGraphPriority(l, n);
        // Gives up the reference that came with new, so from here the engine's references alone
        // keep the listener alive. Without it the count could not fall to 0.
        l->release();
        auto* f = new Counted();
        ed->addEventListenerWithFixedPriority(f, -5, n);
        f->release();
    }
    h.touchDown(0, Vec2(1, 1), true);  // claimed: the touch holds its claimants
    // Two nodes with one scene graph and one fixed listener each make 4.
    EXPECT_EQ(alive, 4);
    panel->removeFromParent();
    // The finger is still down at this point, so the touch in progress must give up its claimants
    // as well as the dispatcher its registrations.
    EXPECT_EQ(alive, 0);
    h.touchUp(0, Vec2(1, 1), true);
    EXPECT_EQ(ed->getListenerCount(), 0u);
}

TEST_F(DispatchFixture, NodeRemovedFromItsOwnListenerLivesUntilTheCallbackReturns) {
    static int alive = 0;
    struct Counted : Node {
        Counted() { ++alive; }
        ~Counted() override { --alive; }
    };
    std::vector<int> seen;
    for (int kind = 0; kind < 3; ++kind) {
        auto* n = new Counted();
        scene->addChild(n);
        n->release();  // the scene holds it alone
        // The node pointer is captured by value since it changes with each pass, and the vector by
        // reference so that results add up across passes.
        auto gone = [&seen, n] {
            n->removeFromParent();
            // Reads 1 if the node still exists after leaving its parent, inside the callback; the
            // write to its tag then uses the node once more.
            seen.push_back(alive);
            n->setTag(1);
        };
        // The three passes cover a scene graph touch listener, a fixed keyboard listener owned by
        // the node, and a scene graph custom listener.
        if (kind == 0) {
            auto* l = EventListenerTouchOneByOne::create();
            l->onTouchBegan = [](Touch*, Event*) { return true; };
            l->onTouchEnded = [gone](Touch*, Event*) { gone(); };
            ed->addEventListenerWithSceneGraphPriority(l, n);
            h.touchDown(0, Vec2(1, 1), true);
            h.touchUp(0, Vec2(1, 1), true);
        } else if (kind == 1) {
            auto* k = EventListenerKeyboard::create();
            k->onKeyReleased = [gone](Key, Event*) { gone(); };
            ed->addEventListenerWithFixedPriority(k, -1000, n);
            press();
        } else {
            ed->addEventListenerWithSceneGraphPriority(
                EventListenerCustom::create("close", [gone](EventCustom*) { gone(); }), n);
            ed->dispatchCustomEvent("close");
        }
        // Once the dispatch has returned, nothing may still hold the node, so the keeping alive
        // must last no longer than the call.
        EXPECT_EQ(alive, 0) << kind;
    }
    // One entry per pass also shows that each callback ran exactly once.
    EXPECT_EQ((std::vector<int>{1, 1, 1}), seen);
}
