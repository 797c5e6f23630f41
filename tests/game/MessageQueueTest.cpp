/*
 * Posts closures to the queue and steps the harness frame by frame to check when and in what order
 * they run. runOnMainThread() only stores a closure; a later frame runs it on the main thread,
 * once, in posting order. The first frame merely arms the loop, so most tests step once before
 * they post. The thread tests post from several threads at once and check the order within each
 * thread, since the order between threads is open.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "Classes/MessageQueue.h"
#include "tests/support/Harness.h"

using engine::test::Harness;

TEST(MessageQueue, RunsClosuresOncePerFrameInPostingOrder) {
    Harness h;
    MessageQueue* q = MessageQueue::getInstance();
    std::vector<int> ran;
    h.step();  // the loop is armed in the first pass
    for (int i = 0; i < 5; ++i) q->runOnMainThread([&ran, i] { ran.push_back(i); });
    EXPECT_TRUE(ran.empty());  // never run by the poster
    h.step();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    h.step();
    EXPECT_EQ(ran.size(), 5u);  // each runs once
}

TEST(MessageQueue, ScheduledBeforeTheFirstFrameFirstRunsInFrameTwo) {
    Harness h;
    int frameOfRun = 0;
    int frame = 0;
    // The closure reads frame when it runs, not when it is posted. Frame 1 arms the loop and frame
    // 2 runs the closure, so 2 is stored; 0 would mean that it never ran.
    MessageQueue::getInstance()->runOnMainThread([&] { frameOfRun = frame; });
    for (frame = 1; frame <= 3; ++frame) h.step();
    EXPECT_EQ(frameOfRun, 2);
}

TEST(MessageQueue, ClosurePostedByAClosureRunsNextFrame) {
    Harness h;
    MessageQueue* q = MessageQueue::getInstance();
    h.step();
    std::vector<std::string> ran;
    q->runOnMainThread([&] {
        ran.push_back("first");
        // Posted while the queue is being worked through, this one must wait for the next frame. A
        // closure that keeps posting itself therefore cannot hold up a frame.
        q->runOnMainThread([&] { ran.push_back("posted by first"); });
    });
    q->runOnMainThread([&] { ran.push_back("second"); });
    h.step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    h.step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "posted by first"}));
}

TEST(MessageQueue, RunsInSchedulerOnlyFrames) {
    Harness h;
    MessageQueue* q = MessageQueue::getInstance();
    h.step();
    bool ran = false;
    q->runOnMainThread([&] { ran = true; });
    h.stepMainLoopOnly();
    EXPECT_TRUE(ran);
}

TEST(MessageQueue, EmptyLoopDoesNothing) {
    Harness h;
    MessageQueue::getInstance();
    h.step(3);
    SUCCEED();
}

namespace {

// Posts n closures from each of `threads` threads; returns what ran, as (thread, index) pairs.
std::vector<std::pair<int, int>> postFromThreads(Harness& h, int threads, int n) {
    MessageQueue* q = MessageQueue::getInstance();
    h.step();
    std::vector<std::pair<int, int>> ran;  // main thread only
    std::vector<std::thread> posters;
    posters.reserve(threads);
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([q, &ran, t, n] {
            // The worker only posts. The push into ran happens inside step() on the main thread,
            // which is why ran needs no lock.
            for (int i = 0; i < n; ++i) q->runOnMainThread([&ran, t, i] { ran.emplace_back(t, i); });
        });
    // Frames run while the posters work.
    for (int i = 0; i < 5; ++i) h.step();
    for (auto& p : posters) p.join();
    // After the joins no more posts can come, so these frames run what is left.
    h.step(2);
    return ran;
}

void expectEachThreadInOrder(const std::vector<std::pair<int, int>>& ran, int threads, int n) {
    ASSERT_EQ(ran.size(), static_cast<size_t>(threads * n));
    // next[t] is the index due from thread t. After a mismatch it continues from the index seen,
    // so one gap is not reported again for every later closure.
    std::vector<int> next(threads, 0);
    for (auto [t, i] : ran) {
        EXPECT_EQ(i, next[t]) << "thread " << t;
        next[t] = i + 1;
    }
}

}  // namespace

TEST(MessageQueueThreads, TwoThreadsKeepTheirOwnOrder) {
    Harness h;
    expectEachThreadInOrder(postFromThreads(h, 2, 2000), 2, 2000);
}

TEST(MessageQueueThreads, ManyThreadsLoseNothing) {
    Harness h;
    expectEachThreadInOrder(postFromThreads(h, 16, 500), 16, 500);
}
