/*
 * Answers a client's calls with "not authorized" when there is no game service to ask. A backend
 * made for the client builds the failure at once; blocking calls return it directly, while the
 * others pass it to the service's queue, which one worker thread empties in order. The service
 * mutex guards that queue, and a separate mutex in the backend guards the auth callbacks, which
 * are dropped when the client is destroyed. Tasks run with neither mutex held, so a callback may
 * make further calls.
 */
#include "platform/gpg/OfflineService.h"

namespace gpg {

namespace {

// One client of the offline service. Its auth callbacks go with it; answers already posted to the
// other calls still run.
class OfflineBackend : public ServiceBackend, public std::enable_shared_from_this<OfflineBackend> {
public:
    OfflineBackend(OfflineService& service, const ClientSetup& setup)
        : _service(service), _onStarted(setup.onStarted), _onFinished(setup.onFinished) {}

    bool isAuthorized() override { return false; }
    void startAuthorizationUI() override { answerAuth(AuthOperation::SIGN_IN); }
    void signOut() override { answerAuth(AuthOperation::SIGN_OUT); }
    void fetchSelf(PlayerManager::FetchSelfCallback cb) override {
        if (!cb) return;
        // The callback moves into the task, which does not refer to the backend, so the answer is
        // delivered even if the client has gone by then.
        post("fetch_self", [cb = std::move(cb)] { cb({ResponseStatus::ERROR_NOT_AUTHORIZED, Player()}); });
    }
    void showAllUI() override {}
    void setStepsAtLeast(const std::string& /*id*/, uint32_t /*steps*/) override {}
    void fetchAll(AchievementManager::FetchAllCallback cb) override {
        if (!cb) return;
        post("fetch_all", [cb = std::move(cb)] { cb({ResponseStatus::ERROR_NOT_AUTHORIZED, {}}); });
    }

    void open(const std::string& fileName, SnapshotConflictPolicy policy,
              SnapshotManager::OpenCallback cb) override {
        if (!cb) return;
        // The failure is built on the caller's thread and copied into the task; its metadata stays
        // default-made, so Valid() on it is false.
        SnapshotManager::OpenResponse response = openBlocking(fileName, policy);
        post("snapshot_open", [cb = std::move(cb), response] { cb(response); });
    }
    SnapshotManager::OpenResponse openBlocking(const std::string& /*fileName*/,
                                               SnapshotConflictPolicy /*policy*/) override {
        SnapshotManager::OpenResponse response;
        response.status = SnapshotOpenStatus::ERROR_NOT_AUTHORIZED;
        return response;
    }
    SnapshotManager::ReadResponse readBlocking(const SnapshotMetadata& /*metadata*/) override {
        SnapshotManager::ReadResponse response;
        response.status = ResponseStatus::ERROR_NOT_AUTHORIZED;
        return response;
    }
    SnapshotManager::CommitResponse commitBlocking(const SnapshotMetadata& /*metadata*/,
                                                   const SnapshotMetadataChange& /*change*/,
                                                   const std::vector<uint8_t>& /*contents*/) override {
        return notAuthorized();
    }
    SnapshotManager::CommitResponse resolveBlocking(const SnapshotMetadata& /*metadata*/,
                                                    const SnapshotMetadataChange& /*change*/,
                                                    const std::string& /*conflictId*/) override {
        return notAuthorized();
    }
    void post(const std::string& /*name*/, std::function<void()> fn) override {
        _service.post(std::move(fn));
    }

    void clientDestroyed() override {
        // Auth tasks still in the queue find empty callbacks when they run and do nothing. The
        // lock is needed because those tasks read the callbacks on the worker thread.
        std::lock_guard<std::mutex> lock(_mutex);
        _onStarted = nullptr;
        _onFinished = nullptr;
    }

private:
    static SnapshotManager::CommitResponse notAuthorized() {
        SnapshotManager::CommitResponse response;
        response.status = ResponseStatus::ERROR_NOT_AUTHORIZED;
        return response;
    }

    // As the SDK reports an auth action: started, then finished; here always without a player.
    void answerAuth(AuthOperation op) {
        // The tasks hold a shared pointer, so the backend and its mutex outlive the client until
        // both have run. This needs the backend to be owned by a shared_ptr, as create arranges
        // with make_shared.
        auto self = shared_from_this();
        post("auth_started", [self, op] {
            AuthActionStartedCallback cb;
            {
                // Copied under the lock and called outside it, because a callback that destroys
                // its client leads to clientDestroyed, which takes the same mutex.
                std::lock_guard<std::mutex> lock(self->_mutex);
                cb = self->_onStarted;
            }
            if (cb) cb(op);
        });
        post("auth_finished", [self, op] {
            AuthActionFinishedCallback cb;
            {
                std::lock_guard<std::mutex> lock(self->_mutex);
                cb = self->_onFinished;
            }
            if (cb) cb(op, AuthStatus::ERROR_NOT_AUTHORIZED);
        });
    }

    OfflineService& _service;
    std::mutex _mutex;
    AuthActionStartedCallback _onStarted;
    AuthActionFinishedCallback _onFinished;
};

}  // namespace

OfflineService& OfflineService::get() {
    static OfflineService instance;
    return instance;
}

OfflineService::~OfflineService() {
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        _cv.notify_all();
        // Moved out so that the join happens without the mutex, which the worker needs to drain
        // the queue and leave. Tasks still queued are run first.
        worker = std::move(_worker);
    }
    if (worker.joinable()) worker.join();
}

std::unique_ptr<GameServices> OfflineService::create(const ClientSetup& setup) {
    return GameServices::Make(std::make_shared<OfflineBackend>(*this, setup));
}

void OfflineService::post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(_mutex);
    // The thread starts with the first task, so a service that is never posted to has none.
    if (!_worker.joinable()) _worker = std::thread([this] { workerLoop(); });
    _tasks.push_back(std::move(fn));
    _cv.notify_all();
}

void OfflineService::workerLoop() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _cv.wait(lock, [this] { return _stopping || !_tasks.empty(); });
        if (_tasks.empty()) return;  // stopping, and nothing left to run
        auto task = std::move(_tasks.front());
        _tasks.pop_front();
        // Released while the task runs, so that the task can post another without a deadlock.
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace gpg
