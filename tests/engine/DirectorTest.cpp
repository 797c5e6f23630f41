/*
 * Checks how the director switches scenes, frame by frame, by comparing an ordered log of scene
 * hooks with the expected sequence. A scene request only queues a change; the harness then steps
 * frames, and the change is made near the end of a frame or, with a transition, spread over
 * several. Most tests share a fixture that holds the log, the harness and the director, start one
 * scene, clear the log, make requests and step. The remaining tests cover input and timers around
 * a switch, the node drawn above the scenes, and which pictures leave the texture cache. Logs must
 * outlive the harness, because its teardown still runs scene hooks that write to them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/Transition.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "engine/base/Log.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using namespace engine;
using engine::test::Harness;

namespace {

// Records its hooks into a shared log.
class HookScene : public Scene {
public:
    // The log is borrowed, not owned, and is set only after creation. No hook may therefore run
    // during createWith, when _log is still null.
    static HookScene* create(const std::string& name, std::vector<std::string>* log) {
        auto* s = createWith<HookScene>();
        if (s) {
            s->_label = name;
            s->_log = log;
        }
        return s;
    }
    // Each hook calls the base version first and then writes its entry, so an entry means that the
    // scene's own work for that hook has been done. Leaving out the base call would cut the scene
    // off from the behaviour under test.
    void onEnter() override {
        Scene::onEnter();
        _log->push_back(_label + ".onEnter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        _log->push_back(_label + ".onEnterTransitionDidFinish");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        _log->push_back(_label + ".onExitTransitionDidStart");
    }
    void onExit() override {
        Scene::onExit();
        _log->push_back(_label + ".onExit");
    }
    void cleanup() override {
        Scene::cleanup();
        _log->push_back(_label + ".cleanup");
    }

private:
    std::string _label;
    std::vector<std::string>* _log = nullptr;
};

}  // namespace

TEST(DirectorStartup, FirstSceneRunsAtEndOfFrameOneAndLaunchLoopFirstRunsInFrameTwo) {
    std::vector<std::string> log;  // outlives the harness, whose end runs the hooks
    Harness h;
    Director* d = h.director();
    int loopRuns = 0;
    unsigned int firstLoopFrame = 0;
    // As a launch hook does: a per-frame loop scheduled, then the first scene, then work for the
    // main thread.
    d->getScheduler()->schedule(
        [&](float) {
            // The total still counts finished frames while timers run: in the second frame it
            // reads 1, and adding 1 gives the current frame, 2. The postfix increment makes the
            // condition true on the first run alone.
            if (loopRuns++ == 0) firstLoopFrame = d->getTotalFrames() + 1;
            log.push_back("loop");
        },
        &loopRuns, 0.f, false, "loop");
    d->runWithScene(HookScene::create("title", &log));
    d->getScheduler()->performFunctionInMainThread([&] { log.push_back("main-thread"); });
    // runWithScene has only queued the scene; nothing runs until a frame is stepped.
    EXPECT_EQ(d->getRunningScene(), nullptr);

    h.step();
    EXPECT_NE(d->getRunningScene(), nullptr);
    EXPECT_EQ(loopRuns, 0);
    // Work queued for the main thread runs before the scene is switched in, although it was queued
    // after the scene was asked for. The loop has no entry yet, since its first frame only arms
    // it.
    EXPECT_EQ((std::vector<std::string>{"main-thread", "title.onEnter", "title.onEnterTransitionDidFinish"}),
              log);
    h.step();
    EXPECT_EQ(loopRuns, 1);
    EXPECT_EQ(firstLoopFrame, 2u);
}

namespace {

// Members are built in the order declared and destroyed in reverse: the harness comes after the
// log and before the director pointer is fetched. Moving log below h would let the final hooks
// write to a destroyed vector.
struct SceneFixture : ::testing::Test {
    std::vector<std::string> log;  // outlives the harness, whose end runs the hooks
    Harness h;
    Director* d = Director::getInstance();

    HookScene* make(const std::string& name) { return HookScene::create(name, &log); }
    // Brings the first scene on and drops its enter entries, so that a test's expected log starts
    // with its own first request. A failed ASSERT_TRUE leaves this helper only; the test itself
    // goes on.
    void start(Scene* s) {
        ASSERT_TRUE(h.runScene(s));
        log.clear();
    }
};

}  // namespace

TEST_F(SceneFixture, PlainSwitchesRunTheHooksInOrderAndKeepTheStack) {
    HookScene* a = make("a");
    start(a);
    HookScene* b = make("b");
    d->pushScene(b);
    EXPECT_EQ(d->getRunningScene(), a);  // switched at the frame's step 6
    h.step();
    // A push takes the old scene off screen but doesn't clean it up, as it stays on the stack for
    // its return. That is why no a.cleanup appears here.
    EXPECT_EQ((std::vector<std::string>{"a.onExitTransitionDidStart", "a.onExit", "b.onEnter",
                                        "b.onEnterTransitionDidFinish"}),
              log);
    EXPECT_EQ(d->getRunningScene(), b);
    EXPECT_EQ(d->getPreviousScene(), a);
    ASSERT_EQ(d->getSceneStack().size(), 2u);

    log.clear();
    HookScene* c = make("c");
    d->replaceScene(c);
    h.step();
    // A replace does clean up the scene it removes. The stack goes from a, b to a, c, so the
    // previous scene is still a.
    EXPECT_EQ((std::vector<std::string>{"b.onExitTransitionDidStart", "b.onExit", "b.cleanup", "c.onEnter",
                                        "c.onEnterTransitionDidFinish"}),
              log);
    EXPECT_EQ(d->getPreviousScene(), a);

    log.clear();
    d->popScene();
    h.step();
    EXPECT_EQ((std::vector<std::string>{"c.onExitTransitionDidStart", "c.onExit", "c.cleanup", "a.onEnter",
                                        "a.onEnterTransitionDidFinish"}),
              log);
    EXPECT_EQ(d->getRunningScene(), a);
    // The previous scene is the one beneath on the stack, not the one shown last: after the pop a
    // stands alone and there is none, although c has just left.
    EXPECT_EQ(d->getPreviousScene(), nullptr);
}

TEST_F(SceneFixture, PoppingTheLastSceneEndsTheDirector) {
    start(make("a"));
    d->popScene();
    // The pop is queued like other requests, so the director ends in the next frame and not inside
    // the call.
    EXPECT_FALSE(d->isEnded());
    h.step();
    EXPECT_TRUE(d->isEnded());
    EXPECT_EQ(d->getRunningScene(), nullptr);
    EXPECT_EQ((std::vector<std::string>{"a.onExitTransitionDidStart", "a.onExit", "a.cleanup"}), log);
}

TEST_F(SceneFixture, PopWithNoRunningSceneLogsTheAssertionAndCarriesOn) {
    std::vector<std::string> lines;
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    // The scene is queued but not yet running, so the pop that follows finds no running scene. It
    // must log and return rather than stop the process.
    d->runWithScene(make("a"));
    d->popSceneWithTransition<TransitionSlideInL>(0.2f);  // before frame 1: nothing runs yet
    setLogSink(nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Assert failed: running scene should not null");
}

TEST_F(SceneFixture, SlideTransitionHooksAndTiming) {
    HookScene* a = make("a");
    start(a);
    HookScene* b = make("b");
    d->replaceScene(TransitionSlideInR::create(0.2f, b));
    h.step();
    EXPECT_TRUE(d->isInTransition());
    // While the slide runs, the running scene is the transition itself, which holds neither role
    // of a or b.
    EXPECT_NE(d->getRunningScene(), a);
    EXPECT_NE(d->getRunningScene(), b);
    EXPECT_EQ((std::vector<std::string>{"a.onExitTransitionDidStart", "b.onEnter"}), log);
    EXPECT_EQ(b->getPositionX(), d->getVisibleSize().width);  // enters from the right edge

    log.clear();
    // The slide's first step (dt 0) comes in the next frame; 12 more make its 0.2 s.
    h.step(12);
    EXPECT_TRUE(d->isInTransition());
    EXPECT_TRUE(log.empty());
    EXPECT_GT(b->getPositionX(), 0.f);
    EXPECT_LT(a->getPositionX(), 0.f);  // leaves to the left
    // The twelve steps so far were one of dt 0 and eleven of 1/60 s, about 0.183 s. This step
    // brings the total to 0.2 s and ends the slide.
    h.step();
    EXPECT_FALSE(d->isInTransition());
    EXPECT_EQ(d->getRunningScene(), b);
    EXPECT_EQ((std::vector<std::string>{"a.onExit", "a.cleanup", "b.onEnterTransitionDidFinish"}), log);
    EXPECT_EQ(b->getPosition(), Vec2::kZero);
    ASSERT_EQ(d->getSceneStack().size(), 1u);
    // The stack ends up holding the target scene, not the transition that carried it in.
    EXPECT_EQ(d->getSceneStack()[0], b);
}

TEST_F(SceneFixture, PushWithTransitionKeepsTheOutgoingSceneAndPopWithTransitionReturnsToIt) {
    HookScene* a = make("a");
    start(a);
    HookScene* b = make("b");
    d->pushScene(TransitionSlideInR::create(0.2f, b));
    ASSERT_TRUE(h.stepUntilTransitionDone());
    // Compared with a replace, a.cleanup is absent: the scene slid out has to stay usable for the
    // pop below.
    EXPECT_EQ((std::vector<std::string>{"a.onExitTransitionDidStart", "b.onEnter", "a.onExit",
                                        "b.onEnterTransitionDidFinish"}),
              log);
    EXPECT_EQ(d->getPreviousScene(), a);
    EXPECT_EQ(a->getPosition(), Vec2::kZero);  // put back for its return

    log.clear();
    // The template argument picks the transition type; the scene to return to is not passed, but
    // taken from beneath on the stack.
    d->popSceneWithTransition<TransitionSlideInL>(0.2f);
    h.step();
    EXPECT_EQ(a->getPositionX(), -d->getVisibleSize().width);  // enters from the left edge
    ASSERT_TRUE(h.stepUntilTransitionDone());
    // Going back, b is the one cleaned up, and a gets its enter hooks a second time on the same
    // object.
    EXPECT_EQ((std::vector<std::string>{"b.onExitTransitionDidStart", "a.onEnter", "b.onExit", "b.cleanup",
                                        "a.onEnterTransitionDidFinish"}),
              log);
    EXPECT_EQ(d->getRunningScene(), a);
    EXPECT_EQ(d->getSceneStack().size(), 1u);
}

TEST_F(SceneFixture, SecondRequestInTheSameFrameIsRefused) {
    start(make("a"));
    std::vector<std::string> lines;
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    d->replaceScene(make("b"));
    // Had this been accepted, it would have popped the only scene and ended the director. The
    // first request of the frame wins, and each of the two refused ones logs a line, hence the
    // count of 2.
    d->popScene();  // a double back
    d->replaceScene(make("c"));
    setLogSink(nullptr);
    EXPECT_EQ(lines.size(), 2u);
    h.step();
    EXPECT_EQ((std::vector<std::string>{"a.onExitTransitionDidStart", "a.onExit", "a.cleanup", "b.onEnter",
                                        "b.onEnterTransitionDidFinish"}),
              log);
    EXPECT_EQ(d->getSceneStack().size(), 1u);
    EXPECT_FALSE(d->isEnded());
}

TEST_F(SceneFixture, RequestDuringATransitionIsHeldUntilItEndsAndLaterOnesAreRefused) {
    start(make("a"));
    d->replaceScene(TransitionSlideInR::create(0.2f, make("b")));
    h.step(3);
    // One request can wait for a transition to end. Once c holds that place, the replace and the
    // pop after it are dropped, not queued behind it.
    d->replaceScene(make("c"));  // held
    d->replaceScene(make("x"));  // refused
    d->popScene();               // refused
    // Clearing here removes the entries from the start of the slide, so the expected log opens
    // with a.onExit.
    log.clear();
    ASSERT_TRUE(h.stepUntilTransitionDone());
    EXPECT_EQ(d->getRunningScene()->getChildrenCount(), 0u);
    // The held request is carried out in a frame after the one that ended the slide, so b first
    // finishes entering and then leaves with its full set of hooks.
    h.step();
    EXPECT_EQ((std::vector<std::string>{"a.onExit", "a.cleanup", "b.onEnterTransitionDidFinish",
                                        "b.onExitTransitionDidStart", "b.onExit", "b.cleanup", "c.onEnter",
                                        "c.onEnterTransitionDidFinish"}),
              log);
    ASSERT_EQ(d->getSceneStack().size(), 1u);
    EXPECT_FALSE(d->isEnded());
}

TEST_F(SceneFixture, InputIsBlockedDuringATransitionAndTouchesInProgressAreCancelled) {
    HookScene* a = make("a");
    start(a);
    std::vector<std::string> events;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        events.push_back("began");
        // Returning true claims the touch; only a claimed touch goes on to get an ended or
        // cancelled call.
        return true;
    };
    l->onTouchEnded = [&](Touch*, Event*) { events.push_back("ended"); };
    l->onTouchCancelled = [&](Touch*, Event*) { events.push_back("cancelled"); };
    // A fixed-priority listener is tied to no node, so it outlives the scene change and can show
    // input both blocked and restored.
    d->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) { events.push_back("key"); };
    d->getEventDispatcher()->addEventListenerWithFixedPriority(k, 1);

    h.touchDown(0, Vec2(100, 100));
    h.step();
    d->replaceScene(TransitionSlideInR::create(0.2f, make("b")));
    h.step();
    EXPECT_EQ((std::vector<std::string>{"began", "cancelled"}), events);
    // This touch was already cancelled when the switch began, so its release must not reach the
    // listener, and neither must the fresh tap and key.
    h.touchUp(0, Vec2(100, 100));
    h.tap(Vec2(50, 50));
    h.keyTap(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ((std::vector<std::string>{"began", "cancelled"}), events);
    ASSERT_TRUE(h.stepUntilTransitionDone());
    // The same tap and key as before now get through, adding began, ended and key. It was the
    // transition that held them back, not the listeners.
    h.tap(Vec2(50, 50));
    h.keyTap(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ((std::vector<std::string>{"began", "cancelled", "began", "ended", "key"}), events);
}

TEST_F(SceneFixture, CustomEventsAreNotBlockedByTransitions) {
    start(make("a"));
    int got = 0;
    d->getEventDispatcher()->addCustomEventListener("kAdsDismissed", [&](EventCustom*) { ++got; });
    d->replaceScene(TransitionSlideInR::create(0.2f, make("b")));
    h.step();
    // Dispatched in the middle of the slide and counted at once, with no further step. Only
    // touches and keys are held back by a transition.
    d->getEventDispatcher()->dispatchCustomEvent("kAdsDismissed");
    EXPECT_EQ(got, 1);
}

TEST_F(SceneFixture, StoppedAnimationRunsNothingAndTheNextDeltaAfterStartIsZero) {
    start(make("a"));
    std::vector<float> dts;
    // The variable's address serves as the timer's target; its value is never read.
    int token = 0;
    d->getScheduler()->schedule([&](float dt) { dts.push_back(dt); }, &token, 0.f, false, "t");
    h.step();  // armed
    d->stopAnimation();
    bool ran = false;
    // Queued while stopped, the function is neither run nor lost: it stays waiting through five
    // steps and runs after the restart.
    d->getScheduler()->performFunctionInMainThread([&] { ran = true; });
    unsigned int frames = d->getTotalFrames();
    h.step(5);
    EXPECT_TRUE(dts.empty());
    EXPECT_FALSE(ran);
    EXPECT_EQ(d->getTotalFrames(), frames);
    d->startAnimation();
    // Of these two frames the first has dt 0 and gives the timer nothing, and the second gives one
    // normal frame. The time spent stopped thus never shows up as one large delta.
    h.step(2);
    EXPECT_TRUE(ran);
    ASSERT_EQ(dts.size(), 1u);  // the first frame after the restart has dt 0 and is skipped
    EXPECT_FLOAT_EQ(dts[0], Harness::kFrameDt);
}

TEST_F(SceneFixture, ReplaceAllScenesLeavesTheNewSceneAlone) {
    start(make("a"));
    d->pushScene(make("b"));
    h.step();
    d->pushScene(TransitionSlideInR::create(0.2f, make("c")));
    h.stepUntilTransitionDone();
    log.clear();
    HookScene* t = make("t");
    // The stack is a, b, c at this point, with c on top. The two beneath were already exited when
    // they were covered, so they log a cleanup and no exit hooks.
    d->replaceAllScenes(TransitionSlideInL::create(0.2f, t));
    // The scenes beneath go at once; the top slides out as in a replace.
    EXPECT_EQ((std::vector<std::string>{"a.cleanup", "b.cleanup"}), log);
    h.stepUntilTransitionDone();
    EXPECT_EQ(t, d->getRunningScene());
    ASSERT_EQ(1u, d->getSceneStack().size());
    EXPECT_EQ(t, d->getSceneStack().front());
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "c.cleanup"));
    // Asked for during a slide, it waits for the slide like any request.
    d->pushScene(TransitionSlideInR::create(0.2f, make("d")));
    h.step(2);
    ASSERT_TRUE(d->isInTransition());
    HookScene* u = make("u");
    // The stack holds t with d sliding in above it. The call has to wait for that slide, and the
    // two steps after it leave room for the plain switch to u.
    d->replaceAllScenes(u);
    h.stepUntilTransitionDone();
    h.step(2);
    EXPECT_EQ(u, d->getRunningScene());
    EXPECT_EQ(1u, d->getSceneStack().size());
}

TEST_F(SceneFixture, EndCleansUpEveryStackedSceneAtTheNextFrame) {
    start(make("a"));
    d->pushScene(make("b"));
    h.step();
    log.clear();
    d->end();
    EXPECT_FALSE(d->isEnded());
    h.step();
    EXPECT_TRUE(d->isEnded());
    // The stack is taken down from the top. Only b was on screen, so a logs just its cleanup.
    EXPECT_EQ((std::vector<std::string>{"b.onExitTransitionDidStart", "b.onExit", "b.cleanup", "a.cleanup"}),
              log);
}

TEST_F(SceneFixture, AutoreleasedObjectsAreDrainedInEveryKindOfFrame) {
    start(make("a"));
    // The three kinds are a full step, a main loop step that draws nothing, and a frame with no
    // elapsed time. A shortcut in one of them that skipped the pool would let objects pile up.
    for (int kind = 0; kind < 3; ++kind) {
        Node* n = Node::create();
        // Creation leaves one reference owned by the autorelease pool, and this adds the test's
        // own, making 2. Once the pool has drained, 1 is left and the object can still be
        // inspected; the release at the end of the loop frees it.
        n->retain();
        EXPECT_EQ(n->getReferenceCount(), 2u);
        if (kind == 0) h.step();
        if (kind == 1) h.stepMainLoopOnly();
        if (kind == 2) h.step(1, 0.f);  // dt below epsilon
        EXPECT_EQ(n->getReferenceCount(), 1u) << kind;
        n->release();
    }
}

TEST_F(SceneFixture, SceneChangedFromItsOwnTouchHandlerOrActionSwitchesAtTheFramesEnd) {
    HookScene* a = make("a");
    start(a);
    Node* button = Node::create();
    a->addChild(button);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("began");
        // The request comes from a listener on a node of the scene being replaced. Switching at
        // once would destroy the button and its listener while the handler is still running, so
        // the switch has to wait for the end of the frame.
        d->replaceScene(make("b"));
        return true;
    };
    l->onTouchEnded = [this](Touch*, Event*) { log.push_back("ended"); };
    l->onTouchCancelled = [this](Touch*, Event*) { log.push_back("cancelled"); };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, button);
    h.touchDown(0, Vec2(10, 10));
    h.step();
    // The claimed touch is cancelled after a has begun to leave and before it exits, so the
    // handler still runs with its scene intact.
    EXPECT_EQ((std::vector<std::string>{"began", "a.onExitTransitionDidStart", "cancelled", "a.onExit",
                                        "a.cleanup", "b.onEnter", "b.onEnterTransitionDidFinish"}),
              log);
    h.touchUp(0, Vec2(10, 10));
    h.step();
    // The finger lifts after the scene is gone: the log keeps its seven entries and gains no
    // ended.
    EXPECT_EQ(log.size(), 7u);
    EXPECT_EQ(d->getEventDispatcher()->getListenerCount(), 0u);  // went with a

    // From an action whose node goes with the old scene, with a transition.
    log.clear();
    Scene* b = d->getRunningScene();
    Node* timer = Node::create();
    b->addChild(timer);
    timer->runAction(Sequence::create(DelayTime::create(1.f / 60.f), CallFunc::create([this, b] {
                                          d->replaceScene(TransitionSlideInR::create(0.2f, make("c")));
                                          // Removes the timer node while its own action is being
                                          // stepped. The rest of the sequence must be dropped with
                                          // it, so the last callback never writes its entry.
                                          b->removeAllChildren();
                                      }),
                                      CallFunc::create([this] { log.push_back("never"); })));
    h.step(2);
    EXPECT_TRUE(d->isInTransition());
    ASSERT_TRUE(h.stepUntilTransitionDone());
    EXPECT_EQ((std::vector<std::string>{"b.onExitTransitionDidStart", "c.onEnter", "b.onExit", "b.cleanup",
                                        "c.onEnterTransitionDidFinish"}),
              log);
    EXPECT_EQ(d->getSceneStack().size(), 1u);
}

TEST_F(SceneFixture, PopWithTransitionFromTheBackKeyReturnsToTheSceneBeneath) {
    HookScene* a = make("a");
    start(a);
    HookScene* b = make("b");
    d->pushScene(TransitionSlideInR::create(0.2f, b));
    ASSERT_TRUE(h.stepUntilTransitionDone());
    EXPECT_EQ(d->getPreviousScene(), a);
    auto* k = EventListenerKeyboard::create();
    int backs = 0;
    k->onKeyReleased = [this, &backs](EventKeyboard::KeyCode code, Event*) {
        if (code != EventKeyboard::KeyCode::KEY_BACK) return;
        ++backs;
        d->popSceneWithTransition<TransitionSlideInL>(0.2f);
    };
    // Bound to b, the listener lasts only as long as that scene and can't answer a back key once a
    // has returned.
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, b);
    log.clear();
    // A double back: the second press comes while the slide runs and is not dispatched.
    h.keyTap(EventKeyboard::KeyCode::KEY_BACK);
    h.keyTap(EventKeyboard::KeyCode::KEY_BACK);
    ASSERT_TRUE(h.stepUntilTransitionDone());
    // A second accepted press would have asked for another pop, with only a left on the stack.
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(d->getRunningScene(), a);
    EXPECT_EQ(d->getPreviousScene(), nullptr);
    EXPECT_EQ((std::vector<std::string>{"b.onExitTransitionDidStart", "a.onEnter", "b.onExit", "b.cleanup",
                                        "a.onEnterTransitionDidFinish"}),
              log);
    EXPECT_EQ(a->getPosition(), Vec2::kZero);
}

namespace {

// Records when it is drawn.
class DrawRecorder : public Node {
public:
    static DrawRecorder* create(const std::string& name, std::vector<std::string>* log) {
        auto* n = createWith<DrawRecorder>();
        n->_label = name;
        n->_log = log;
        return n;
    }
    // Only the fact and the order of drawing matter, so the renderer arguments are ignored and
    // nothing is rendered.
    void draw(Renderer*, const Mat4&, uint32_t) override { _log->push_back(_label + ".draw"); }

private:
    std::string _label;
    std::vector<std::string>* _log = nullptr;
};

}  // namespace

// The node above every scene: drawn after the scene in drawn frames only, its timers run across
// scene changes, and it is exited and cleaned up when replaced or when the director ends.
TEST_F(SceneFixture, NotificationNodeIsDrawnAboveEveryScene) {
    Scene* a = make("a");
    a->addChild(DrawRecorder::create("scene", &log));
    start(a);
    HookScene* top = make("top");
    top->addChild(DrawRecorder::create("top", &log));
    int ticks = 0;
    top->schedule([&](float) { ++ticks; }, "tick");
    d->setNotificationNode(top);
    EXPECT_EQ(d->getNotificationNode(), top);
    // Unlike a scene request, setting this node takes effect inside the call: its enter hooks are
    // logged before a frame is stepped.
    EXPECT_EQ((std::vector<std::string>{"top.onEnter", "top.onEnterTransitionDidFinish"}), log);
    log.clear();

    h.step();
    EXPECT_EQ((std::vector<std::string>{"scene.draw", "top.draw"}), log);
    log.clear();
    // Ticks are compared with this starting count rather than a fixed number, so the test doesn't
    // depend on what the timer did in the first frame. The two undrawn frames must add exactly
    // two.
    const int drawnTicks = ticks;
    h.stepMainLoopOnly(2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ticks, drawnTicks + 2);

    ASSERT_TRUE(h.runScene(make("b")));
    log.clear();
    h.step();
    // Scene b has no recorder of its own, so the node above is the only thing logged. It went
    // through the switch without leaving the screen.
    EXPECT_EQ(log, std::vector<std::string>{"top.draw"});
    EXPECT_TRUE(top->isRunning());
    log.clear();

    HookScene* next = make("next");
    d->setNotificationNode(next);
    EXPECT_EQ((std::vector<std::string>{"top.onExitTransitionDidStart", "top.onExit", "top.cleanup",
                                        "next.onEnter", "next.onEnterTransitionDidFinish"}),
              log);
    log.clear();
    d->end();
    h.step();
    EXPECT_EQ(d->getNotificationNode(), nullptr);
    // The search looks for this one entry only, because the log also holds the hooks of b, which
    // ends in the same frame.
    EXPECT_NE(std::find(log.begin(), log.end(), "next.cleanup"), log.end());
}

namespace {

// Saves a 4 by 4 picture of four bytes a pixel, 64 bytes in all, each set to 200. The content
// doesn't matter; separate file names are what give separate cache entries.
void writePng(const std::string& path) {
    std::vector<unsigned char> px(4 * 4 * 4, 200);
    Image img;
    ASSERT_TRUE(img.initWithRawData(px.data(), px.size(), 4, 4, 8));
    ASSERT_TRUE(img.saveToFile(path));
}

}  // namespace

// A picture that only the scene gone showed leaves the cache (and the driver) with it; one that
// the next scene or a scene beneath still shows stays, as does one held outside any scene.
TEST_F(SceneFixture, PicturesOnlyALeftSceneShowedAreDroppedOnceItIsGone) {
    testing_support::TempDir dir;
    for (const char* n : {"only_a.png", "both.png", "held.png", "only_c.png"}) writePng(dir.file(n));
    TextureCache* cache = TextureCache::getInstance();
    auto picture = [&](const char* n) { return Sprite::create(dir.file(n)); };
    // Looks the key up without loading, so asking whether a picture is cached doesn't put it back.
    // The key is the full path, the same string used to create the sprite.
    auto cached = [&](const char* n) { return cache->getTextureForKey(dir.file(n)) != nullptr; };

    HookScene* a = make("a");
    a->addChild(picture("only_a.png"));
    a->addChild(picture("both.png"));
    start(a);
    Texture2D* held = cache->addImage(dir.file("held.png"));
    ASSERT_NE(held, nullptr);
    // This extra reference stands for a user outside the scenes; it is what keeps the picture
    // cached although no sprite shows it.
    held->retain();
    cache->addImage(dir.file("only_c.png"));  // cached, shown by nothing

    HookScene* b = make("b");
    b->addChild(picture("both.png"));
    d->replaceScene(TransitionSlideInR::create(0.2f, b));
    h.step();
    // During the slide a is still drawn, so its pictures may go only after it has been cleaned up.
    EXPECT_TRUE(cached("only_a.png"));  // still sliding out
    ASSERT_TRUE(h.stepUntilTransitionDone());
    EXPECT_FALSE(cached("only_a.png"));
    // The sweep isn't limited to what a showed: a cached picture that nothing uses goes too.
    EXPECT_FALSE(cached("only_c.png"));
    EXPECT_TRUE(cached("both.png"));
    EXPECT_TRUE(cached("held.png"));

    // A pushed scene keeps the one beneath, and its pictures.
    HookScene* c = make("c");
    c->addChild(picture("only_c.png"));
    d->pushScene(c);
    h.step();
    HookScene* e = make("e");
    // The stack changes from b, c to b, e. The picture shown by c alone is dropped, even though no
    // transition was involved.
    d->replaceScene(e);  // c goes: a plain switch
    h.step(2);
    EXPECT_FALSE(cached("only_c.png"));
    EXPECT_TRUE(cached("both.png"));  // b, beneath, still shows it
    // Loaded again on its next use.
    EXPECT_NE(picture("only_a.png"), nullptr);
    EXPECT_TRUE(cached("only_a.png"));
    // Balances the retain above, so the texture isn't kept alive past this test.
    held->release();
}
