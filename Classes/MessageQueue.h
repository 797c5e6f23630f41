#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "engine/base/Ref.h"

// Hands work from any thread to the main thread: closures posted with runOnMainThread run once
// per frame, in posting order; closures posted while a batch runs wait for the next frame.
class MessageQueue : public engine::Ref {
public:
    // The first call (on the main thread) creates the queue and schedules its loop.
    static MessageQueue* getInstance();

    // Any thread; never runs the task itself.
    void runOnMainThread(std::function<void()> task);

    // Main thread, once per frame (scheduled by the constructor).
    void messageLoop(float dt);

    ~MessageQueue() override;

private:
    MessageQueue();

    std::vector<std::function<void()>> _queue;
    std::mutex _mutex;
};
