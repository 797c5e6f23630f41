#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/gpg/Backend.h"

namespace gpg {

// The service of a device without the game service, which the SDK stands on until another is
// installed: its clients are never authorized, every call of theirs answers a failure, and every
// callback runs on the service's own thread, in posting order, as the SDK's do.
class OfflineService : public Service {
public:
    static OfflineService& get();
    ~OfflineService() override;

    void jniOnLoad(JavaVM* /*vm*/) override {}
    void lifecycle(const LifecycleForward& /*call*/) override {}
    std::unique_ptr<GameServices> create(const ClientSetup& setup) override;

    // Runs fn on the service's thread.
    void post(std::function<void()> fn);

private:
    OfflineService() = default;
    void workerLoop();

    std::mutex _mutex;
    std::condition_variable _cv;
    std::deque<std::function<void()>> _tasks;
    std::thread _worker;
    bool _stopping = false;
};

}  // namespace gpg
