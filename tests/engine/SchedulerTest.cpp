/*
 * Drives the scheduler one pass at a time and checks what has run by counting calls or reading a
 * log. A timer entry spends the first pass that reaches it being armed and fires from the
 * following one, so many step counts here are one higher than the calls expected. The later tests
 * cover the order of work inside a pass, functions posted from other threads, and nodes that leave
 * the scene during their own callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "tests/support/Harness.h"

using namespace engine;
using engine::test::Harness;

namespace {

// Members are destroyed in reverse order, so the harness goes before the log and target that the
// callbacks refer to.
struct SchedulerFixture : ::testing::Test {
    std::vector<std::string> log;  // outlives the harness
    int target = 0;                // any address serves as a target
    Harness h;
    // Declared after h, so the scheduler is looked up only once the harness has been constructed.
    Scheduler* s = Director::getInstance()->getScheduler();
};

}  // namespace

TEST_F(SchedulerFixture, EntryFiresFromThePassAfterItIsFirstReached) {
    int fired = 0;
    s->schedule([&](float) { ++fired; }, &target, 0.f, false, "t");
    h.step();
    EXPECT_EQ(fired, 0);  // armed
    h.step();
    EXPECT_EQ(fired, 1);
    // Interval 0 means one call per pass: 1 + 3 = 4.
    h.step(3);
    EXPECT_EQ(fired, 4);
}

TEST_F(SchedulerFixture, EntryAddedDuringAPassIsArmedInItAndFiresInTheNext) {
    int inner = 0;
    bool added = false;
    s->schedule(
        [&](float) {
            // The outer entry repeats each pass; without this guard it would schedule "inner"
            // again every time.
            if (!added) {
                added = true;
                s->schedule([&](float) { ++inner; }, &target, 0.f, false, "inner");
            }
        },
        &target, 0.f, false, "outer");
    h.step(2);  // outer armed in 1, fires in 2 and adds inner, which is armed in 2
    EXPECT_TRUE(added);
    EXPECT_EQ(inner, 0);
    h.step();
    EXPECT_EQ(inner, 1);
}

TEST_F(SchedulerFixture, CallbackMayUnscheduleAndRescheduleItselfInItsOwnCall) {
    int calls = 0;
    std::function<void(float)> cb;
    // Captures itself by reference, so cb must stay in scope for as long as an entry may still
    // fire.
    cb = [&](float) {
        ++calls;
        // Removing the running entry first leaves the key free for a new entry. The second call
        // adds none, so the key then stays unscheduled.
        s->unschedule("self", &target);
        if (calls == 1) s->schedule(cb, &target, 0.f, false, "self");
    };
    s->schedule(cb, &target, 0.f, false, "self");
    h.step(2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(s->isScheduled("self", &target));
    h.step();  // re-armed in pass 2, fires again in pass 3 and stays unscheduled
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(s->isScheduled("self", &target));
    h.step(3);
    EXPECT_EQ(calls, 2);
}

TEST_F(SchedulerFixture, IntervalRepeatAndDelay) {
    struct Case {
        const char* name;
        float interval;
        unsigned int repeat;
        float delay;
        int frames;
        int expectedCalls;
    };
    // The leading pass only arms the entry: 11 frames give 10 calls. The repeat value counts the
    // calls after the first, so 2 gives three. The two delay rows sit one pass either side of the
    // 30 that make up 0.5 s, which keeps float rounding from deciding the result.
    const Case cases[] = {
        {"every pass", 0.f, Scheduler::kRepeatForever, 0.f, 11, 10},
        {"every 0.1 s", 0.1f, Scheduler::kRepeatForever, 0.f, 1 + 60, 10},
        {"once (repeat 0)", 0.f, 0, 0.f, 10, 1},
        {"three times", 0.f, 2, 0.f, 10, 3},
        {"after 0.5 s, once", 0.f, 0, 0.5f, 1 + 29, 0},
        {"after 0.5 s, once (reached)", 0.f, 0, 0.5f, 1 + 31, 1},
    };
    for (const Case& c : cases) {
        int calls = 0;
        int key = 0;
        s->schedule([&](float) { ++calls; }, &key, c.interval, c.repeat, c.delay, false, "k");
        h.step(c.frames);
        EXPECT_EQ(calls, c.expectedCalls) << c.name;
        // Entries that repeat forever still refer to calls and key, which go out of scope at the
        // end of this iteration.
        s->unscheduleAllForTarget(&key);
    }
}

TEST_F(SchedulerFixture, PassOrderIsActionsUpdatesTimersThenMainThreadFunctions) {
    Scene* scene = Scene::create();
    h.runScene(scene);
    struct Updater : Node {
        std::vector<std::string>* log = nullptr;
        std::string label;
        void update(float) override { log->push_back(label); }
    };
    auto* a = new Updater();
    a->log = &log;
    a->label = "update-a";
    auto* b = new Updater();
    b->log = &log;
    b->label = "update-b";
    // b comes before a both as a child and in scheduleUpdate, so the expected log is the reverse
    // of the order of creation.
    scene->addChild(b);
    scene->addChild(a);
    b->scheduleUpdate();
    a->scheduleUpdate();
    s->schedule([&](float) { log.push_back("timer"); }, &target, 0.f, false, "t");
    h.step();  // timer armed
    log.clear();
    s->performFunctionInMainThread([&] { log.push_back("main"); });
    h.step();
    EXPECT_EQ((std::vector<std::string>{"update-b", "update-a", "timer", "main"}), log);
    a->release();
    b->release();
}

TEST_F(SchedulerFixture, FunctionsQueuedWhileTheBatchRunsWaitForTheNextPass) {
    s->performFunctionInMainThread([&] {
        log.push_back("first");
        // Queued from inside the running batch, so it must not join that batch; otherwise a
        // function that requeues itself could keep a pass from ending.
        s->performFunctionInMainThread([&] { log.push_back("second"); });
    });
    h.step();
    EXPECT_EQ((std::vector<std::string>{"first"}), log);
    h.step();
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), log);
}

TEST_F(SchedulerFixture, MainThreadFunctionsRunInSchedulerOnlyFramesToo) {
    s->performFunctionInMainThread([&] { log.push_back("ran"); });
    h.stepMainLoopOnly();
    EXPECT_EQ((std::vector<std::string>{"ran"}), log);
}

TEST_F(SchedulerFixture, NodeTimersAndUpdateWaitWhileTheNodeIsNotRunning) {
    Scene* scene = Scene::create();
    h.runScene(scene);
    Node* n = Node::create();
    // This reference keeps the node alive across both removals from the scene.
    n->retain();
    int ticks = 0;
    n->schedule([&](float) { ++ticks; }, "tick");
    h.step(3);
    EXPECT_EQ(ticks, 0);
    scene->addChild(n);
    h.step();  // armed
    h.step(2);
    EXPECT_EQ(ticks, 2);
    // Without clean-up the timer is kept and stays armed, so after the node returns a single step
    // brings ticks from 2 to 3.
    n->removeFromParentAndCleanup(false);
    h.step(2);
    EXPECT_EQ(ticks, 2);
    scene->addChild(n);
    h.step();
    EXPECT_EQ(ticks, 3);
    n->removeFromParent();  // clean-up unschedules
    scene->addChild(n);
    h.step(2);
    EXPECT_EQ(ticks, 3);
    n->release();
}

TEST(SchedulerThreads, FunctionsFromManyThreadsAllRunInEachThreadsOrder) {
    Harness h;
    Scheduler* s = Director::getInstance()->getScheduler();
    constexpr int kThreads = 8;
    constexpr int kEach = 200;
    // Sized up front and never resized, so references to the inner vectors stay valid while
    // functions are queued.
    std::vector<std::vector<int>> seen(kThreads);  // main thread only
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([s, t, &seen] {
            for (int i = 0; i < kEach; ++i) {
                s->performFunctionInMainThread([t, i, &seen] { seen[t].push_back(i); });
            }
        });
    }
    // Frames run while the threads post.
    for (int f = 0; f < 20; ++f) h.step();
    // After the join nothing more can be posted, so one last step is enough to run whatever is
    // still queued.
    for (auto& th : threads) th.join();
    h.step();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kEach)) << t;
        for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen[t][i], i);
    }
}

namespace {
int alive = 0;
// -1 means update has not run, which no real count of live nodes can equal.
int aliveAfterRemoval = -1;
struct Counted : Node {
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    void update(float) override {
        // Drops the scene's reference in the middle of the call; the count read next is 1 only if
        // the node is still held by something else.
        removeFromParent();
        aliveAfterRemoval = alive;
        setTag(7);  // its own members are still there
    }
};
}  // namespace

TEST_F(SchedulerFixture, NodeThatRemovesItselfFromItsOwnTimerOrUpdateLivesUntilTheCallReturns) {
    Scene* scene = Scene::create();
    h.runScene(scene);

    auto* ticking = new Counted();
    scene->addChild(ticking);
    ticking->release();  // the scene holds it alone
    int seen = -1;
    ticking->schedule(
        [&seen, ticking](float) {
            ticking->removeFromParent();
            seen = alive;
            ticking->setTag(7);
        },
        "tick");
    // Armed in the first pass, fired in the second; by the time step returns the node must be
    // gone, hence alive is 0.
    h.step(2);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(alive, 0);

    auto* updating = new Counted();
    scene->addChild(updating);
    updating->release();
    updating->scheduleUpdate();
    // Reset so that the check below can only pass on a value written by this node's update.
    aliveAfterRemoval = -1;
    h.step(2);
    EXPECT_EQ(aliveAfterRemoval, 1);
    EXPECT_EQ(alive, 0);
}
