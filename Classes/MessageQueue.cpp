/*
 * Posting threads append closures to a mutex-guarded vector; a scheduler callback takes the whole
 * vector and runs it on the main thread. The constructor registers that callback and the
 * destructor removes it by the same key.
 */
#include "Classes/MessageQueue.h"

#include "engine/Director.h"
#include "engine/Scheduler.h"

namespace {

const char* const kLoopKey = "MessageQueue::messageLoop";

}  // namespace

MessageQueue* MessageQueue::getInstance() {
    static std::mutex creation;
    static MessageQueue* instance = nullptr;
    std::lock_guard<std::mutex> lock(creation);
    if (!instance) instance = new MessageQueue();
    return instance;
}

MessageQueue::MessageQueue() {
    engine::Director::getInstance()->getScheduler()->schedule(
        &MessageQueue::messageLoop, this, 0.f, engine::Scheduler::kRepeatForever, 0.f, false, kLoopKey);
}

MessageQueue::~MessageQueue() {
    engine::Director::getInstance()->getScheduler()->unschedule(kLoopKey, this);
}

void MessageQueue::runOnMainThread(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(_mutex);
    _queue.push_back(std::move(task));
}

void MessageQueue::messageLoop(float /*dt*/) {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Taking the batch under the lock but running it outside lets a task post again without
        // locking the mutex twice.
        batch.swap(_queue);
    }
    for (auto& task : batch) {
        if (task) task();
    }
}
