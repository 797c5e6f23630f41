/*
 * Plays the game service inside the test process, with answers taken from state the test has set.
 * A client built by create reaches the one LocalService through its ScriptedBackend. Asynchronous
 * calls go through post, onto a shared worker or a thread per call, while blocking snapshot calls
 * run on the caller's thread. _mutex guards the shared state and is let go before a client
 * callback runs or a latch is waited on, as both can lead back into the service. A hold must be
 * placed before the call it is to stop.
 */
#include "tests/support/LocalService.h"

#include <cstdio>

#include "engine/base/Log.h"

namespace gpg {

namespace {

// Turns a Java object into text that can be kept after the JNI call, when a local reference is no
// longer valid. With an env it is the object's toString, or an empty string if that fails; without
// one it is the pointer value.
std::string describe(JNIEnv* env, jobject obj) {
    if (!obj) return "null";
    if (env) {
        std::string text;
        jclass cls = env->GetObjectClass(obj);
        jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
        if (toString) {
            jstring s = static_cast<jstring>(env->CallObjectMethod(obj, toString));
            // A pending Java exception forbids most further JNI calls, so it is cleared before the
            // string is touched, and the result is dropped.
            if (env->ExceptionCheck()) {
                env->ExceptionClear();
                s = nullptr;
            }
            if (s) {
                const char* chars = env->GetStringUTFChars(s, nullptr);
                if (chars) {
                    text = chars;
                    env->ReleaseStringUTFChars(s, chars);
                }
                // Local references are freed by hand because a native thread may not return to
                // Java for a long time, and the table of them is limited.
                env->DeleteLocalRef(s);
            }
        }
        // Catches what a failed GetMethodID leaves pending, so the caller's env comes back without
        // an exception of ours.
        if (env->ExceptionCheck()) env->ExceptionClear();
        if (cls) env->DeleteLocalRef(cls);
        return text;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", static_cast<void*>(obj));
    return buf;
}

}  // namespace

// The scripted service as one client sees it.
class ScriptedBackend : public ServiceBackend {
public:
    // Set by create once the client exists. Not owned; it tells destroyed which client is going
    // away.
    GameServices* client = nullptr;

    bool isAuthorized() override { return LocalService::get().isAuthorized(); }
    void startAuthorizationUI() override { LocalService::get().startAuthorizationUI(); }
    void signOut() override { LocalService::get().signOut(); }
    void fetchSelf(PlayerManager::FetchSelfCallback cb) override {
        LocalService::get().fetchSelf(std::move(cb));
    }
    void showAllUI() override { LocalService::get().showAllUI(); }
    void setStepsAtLeast(const std::string& id, uint32_t steps) override {
        LocalService::get().setStepsAtLeast(id, steps);
    }
    void fetchAll(AchievementManager::FetchAllCallback cb) override {
        LocalService::get().fetchAll(std::move(cb));
    }
    void open(const std::string& fileName, SnapshotConflictPolicy policy,
              SnapshotManager::OpenCallback cb) override {
        // The answer is worked out when the task runs, not when open is called. A status or
        // contents set while the task is held therefore still counts, unlike in fetchSelf and
        // fetchAll.
        LocalService::get().post("snapshot_open", [fileName, policy, cb = std::move(cb)] {
            SnapshotManager::OpenResponse response = LocalService::get().openSnapshot(fileName, policy);
            if (cb) cb(response);
        });
    }
    SnapshotManager::OpenResponse openBlocking(const std::string& fileName,
                                               SnapshotConflictPolicy policy) override {
        // The hold is waited on before openSnapshot takes _mutex, so a stopped caller does not
        // block the rest of the service. The other blocking calls follow the same order.
        if (auto latch = LocalService::get().takeHold("open_blocking")) latch->arriveAndWait();
        return LocalService::get().openSnapshot(fileName, policy);
    }
    SnapshotManager::ReadResponse readBlocking(const SnapshotMetadata& metadata) override {
        if (auto latch = LocalService::get().takeHold("read_blocking")) latch->arriveAndWait();
        return LocalService::get().readSnapshot(metadata);
    }
    SnapshotManager::CommitResponse commitBlocking(const SnapshotMetadata& metadata,
                                                   const SnapshotMetadataChange& change,
                                                   const std::vector<uint8_t>& contents) override {
        if (auto latch = LocalService::get().takeHold("commit_blocking")) latch->arriveAndWait();
        return LocalService::get().commitSnapshot(metadata, change, contents);
    }
    SnapshotManager::CommitResponse resolveBlocking(const SnapshotMetadata& metadata,
                                                    const SnapshotMetadataChange& change,
                                                    const std::string& conflictId) override {
        if (auto latch = LocalService::get().takeHold("resolve_blocking")) latch->arriveAndWait();
        return LocalService::get().resolveSnapshot(metadata, change, conflictId);
    }
    void post(const std::string& name, std::function<void()> fn) override {
        LocalService::get().post(name, std::move(fn));
    }
    // Passes the pointer along so that the service can tell the current client from one already
    // replaced.
    void clientDestroyed() override { LocalService::get().destroyed(client); }
};

// --- Latch

void Latch::release() {
    std::lock_guard<std::mutex> lock(_mutex);
    _released = true;
    _cv.notify_all();
}

bool Latch::released() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _released;
}

bool Latch::reached() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _reached;
}

// Lets a test wait until the held call has really got to the latch, before it changes state around
// it.
void Latch::waitReached() {
    std::unique_lock<std::mutex> lock(_mutex);
    _cv.wait(lock, [this] { return _reached; });
}

// Reports arrival first, then blocks. If release came earlier, the wait ends at once and the call
// passes through. Both kinds of waiter share _cv, hence notify_all.
void Latch::arriveAndWait() {
    std::unique_lock<std::mutex> lock(_mutex);
    _reached = true;
    _cv.notify_all();
    _cv.wait(lock, [this] { return _released; });
}

// --- LocalService

LocalService& LocalService::get() {
    static LocalService instance;
    return instance;
}

void LocalService::install() {
    InstallService(&get());
}

// A std::thread destroyed while still joinable ends the process through std::terminate, so the
// threads are joined before the members go.
LocalService::~LocalService() {
    releaseAndShutdown();
}

void LocalService::releaseAndShutdown() {
    // A latch nobody released must not keep the process from ending.
    std::vector<std::shared_ptr<Latch>> latches;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (auto& entry : _holds)
            for (auto& l : entry.second) latches.push_back(l);
    }
    for (auto& l : latches) l->release();
    shutdown();
}

void LocalService::setCreateFails(bool fails) {
    std::lock_guard<std::mutex> lock(_mutex);
    _createFails = fails;
}

// Changes the state silently; to have the client told as well, use fireAuthActionFinished.
void LocalService::setAuthorized(bool authorized) {
    std::lock_guard<std::mutex> lock(_mutex);
    _authorized = authorized;
}

void LocalService::setAutoAuthAnswer(bool on) {
    std::lock_guard<std::mutex> lock(_mutex);
    _autoAuth = on;
}

void LocalService::setSignInStatus(AuthStatus status) {
    std::lock_guard<std::mutex> lock(_mutex);
    _signInStatus = status;
}

void LocalService::setSignOutStatus(AuthStatus status) {
    std::lock_guard<std::mutex> lock(_mutex);
    _signOutStatus = status;
}

void LocalService::setFetchSelfAnswer(ResponseStatus status, const Player& player) {
    std::lock_guard<std::mutex> lock(_mutex);
    _fetchSelf = {status, player};
}

void LocalService::setFetchAllAnswer(ResponseStatus status, const std::vector<Achievement>& achievements) {
    std::lock_guard<std::mutex> lock(_mutex);
    _fetchAll = {status, achievements};
}

// The callback is looked up when the task runs, so a client destroyed in the meantime is not
// called.
void LocalService::fireAuthActionStarted(AuthOperation op) {
    post("auth_started", [this, op] {
        AuthActionStartedCallback cb;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            cb = _onStarted;
        }
        if (cb) cb(op);
    });
}

void LocalService::fireAuthActionFinished(AuthOperation op, AuthStatus status) {
    post("auth_finished", [this, op, status] {
        AuthActionFinishedCallback cb;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Only a successful result changes the state: sign-in makes it true, sign-out false,
            // and a failed sign-out leaves it alone. It is set before the callback, so
            // isAuthorized already agrees with what the callback is told.
            if (IsSuccess(status)) _authorized = (op == AuthOperation::SIGN_IN);
            cb = _onFinished;
        }
        if (cb) cb(op, status);
    });
}

// Applies to later posts; tasks already queued stay with the worker.
void LocalService::setThreading(Threading threading) {
    std::lock_guard<std::mutex> lock(_mutex);
    _threading = threading;
}

// Queues fn under a name that hold can refer to. The latch is taken here, not when the task
// starts, so a hold placed after the post stops the next call of that name instead. With the
// shared worker, a held task also keeps back those queued behind it; with PER_CALL it stops only
// its own thread.
void LocalService::post(const std::string& name, std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::shared_ptr<Latch> latch;
    auto held = _holds.find(name);
    if (held != _holds.end() && !held->second.empty()) {
        latch = held->second.front();
        held->second.pop_front();
    }
    // Counted before the task can start, so waitIdle cannot slip through between posting and
    // running.
    ++_pending;
    auto task = [this, name, fn = std::move(fn), latch] { runTask(name, fn, latch); };
    if (_threading == Threading::PER_CALL) {
        // The thread starts while _mutex is held, but runTask needs that mutex to finish, so it
        // cannot complete before this method returns. The finished thread stays in the list until
        // shutdown joins it.
        _perCall.emplace_back(std::move(task));
        return;
    }
    // Started by the first post that needs it. shutdown moves the thread out, so a post after it
    // starts a fresh one.
    if (!_worker.joinable()) {
        _stopping = false;
        _worker = std::thread([this] { workerLoop(); });
    }
    _tasks.emplace_back(std::move(task), name);
    _cv.notify_all();
}

// Each latch stops one call, in the order placed. Two holds on "fetch_all" stop the next two calls
// of that name, and a third runs freely. The blocking calls use names of their own, such as
// "read_blocking".
std::shared_ptr<Latch> LocalService::hold(const std::string& name) {
    auto latch = std::make_shared<Latch>();
    std::lock_guard<std::mutex> lock(_mutex);
    _holds[name].push_back(latch);
    return latch;
}

void LocalService::registerMainThread(std::thread::id id) {
    std::lock_guard<std::mutex> lock(_mutex);
    _mainThread = id;
}

int LocalService::mainThreadViolations() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _violations;
}

// Waits for posted tasks, held ones included, so an unreleased latch keeps it waiting. It must not
// be called from a posted callback: that task is counted until its callback returns, and would
// wait for itself. Blocking snapshot calls are not counted.
void LocalService::waitIdle() {
    std::unique_lock<std::mutex> lock(_mutex);
    _cv.wait(lock, [this] { return _pending == 0; });
}

void LocalService::shutdown() {
    std::thread worker;
    std::vector<std::thread> perCall;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        _cv.notify_all();
        // The threads are moved out under the lock and joined without it, because a running task
        // needs _mutex to finish and joining under the lock would deadlock.
        worker = std::move(_worker);
        perCall.swap(_perCall);
    }
    if (worker.joinable()) worker.join();
    for (auto& t : perCall)
        if (t.joinable()) t.join();
    std::lock_guard<std::mutex> lock(_mutex);
    _stopping = false;
}

void LocalService::runTask(const std::string& name, const std::function<void()>& fn,
                           const std::shared_ptr<Latch>& latch) {
    // Waits before the main-thread check and the callback, so a held task has had no effect yet.
    if (latch) latch->arriveAndWait();
    bool onMain;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A default id stands for no thread, so nothing is counted until registerMainThread has
        // been called.
        onMain = _mainThread != std::thread::id() && std::this_thread::get_id() == _mainThread;
        if (onMain) ++_violations;
    }
    if (onMain) engine::log("gpg: callback %s ran on the main thread", name.c_str());
    if (fn) fn();
    std::lock_guard<std::mutex> lock(_mutex);
    // Lowered only after fn returns. A callback that posts another task raises the count before
    // its own share drops, as in 1, 2, 1, 0, so waitIdle sees the whole chain through.
    --_pending;
    _cv.notify_all();
}

void LocalService::workerLoop() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        // Stopping alone does not end the loop: while tasks remain they are still run, and the
        // thread leaves only on an empty queue.
        _cv.wait(lock, [this] { return _stopping || !_tasks.empty(); });
        if (_tasks.empty()) return;  // stopping, and nothing left to run
        auto task = std::move(_tasks.front().first);
        _tasks.pop_front();
        // The task runs unlocked, since runTask takes _mutex itself and callbacks may post more
        // work.
        lock.unlock();
        task();
        lock.lock();
    }
}

std::vector<LocalService::LifecycleCall> LocalService::lifecycleCalls() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _lifecycle;
}

void LocalService::setLifecycleObserver(std::function<void(const LifecycleCall&)> observer) {
    std::lock_guard<std::mutex> lock(_mutex);
    _lifecycleObserver = std::move(observer);
}

void LocalService::lifecycle(const LifecycleForward& forward) {
    LifecycleCall call;
    call.name = forward.name;
    call.env = forward.env;
    // Described before the lock is taken, as toString runs Java code that could come back into the
    // service.
    call.activity = describe(forward.env, forward.activity);
    call.bundle = describe(forward.env, forward.bundle);
    call.requestCode = forward.requestCode;
    call.resultCode = forward.resultCode;
    std::function<void(const LifecycleCall&)> observer;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _lifecycle.push_back(call);
        observer = _lifecycleObserver;
    }
    // Called after the record is stored and the lock released, so the observer can already find
    // this call in lifecycleCalls.
    if (observer) observer(call);
}

void LocalService::jniOnLoad(JavaVM* vm) {
    std::lock_guard<std::mutex> lock(_mutex);
    _vm = vm;
    ++_jniOnLoad;
}

JavaVM* LocalService::javaVM() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _vm;
}

int LocalService::jniOnLoadCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _jniOnLoad;
}

// Holds one record per create, failed ones included, whereas createCount counts successes. One
// failed and one successful create give two records and a count of 1.
std::vector<LocalService::BuildRecord> LocalService::builds() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _builds;
}

int LocalService::createCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _created;
}

int LocalService::startAuthorizationUICount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _startAuthUI;
}

int LocalService::signOutCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _signOut;
}

int LocalService::showAllUICount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _showAllUI;
}

std::vector<std::pair<std::string, uint32_t>> LocalService::stepsCalls() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _steps;
}

std::map<std::string, uint32_t> LocalService::maxSteps() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _maxSteps;
}

GameServices* LocalService::currentClient() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _client;
}

// Makes the given setup the current one: its callbacks replace those of any earlier client. When
// creation is set to fail, only the record is added, and the earlier client and callbacks stay in
// place.
std::unique_ptr<GameServices> LocalService::create(const ClientSetup& setup) {
    BuildRecord record;
    record.logging = static_cast<bool>(setup.onLog);
    record.logLevel = setup.logLevel;
    record.onStarted = static_cast<bool>(setup.onStarted);
    record.onFinished = static_cast<bool>(setup.onFinished);
    record.snapshots = setup.snapshots;
    record.activity = setup.activity;
    std::unique_ptr<GameServices> client;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _builds.push_back(record);
        if (_createFails) return nullptr;
        ++_created;
        auto backend = std::make_shared<ScriptedBackend>();
        // Runs under _mutex, which is not recursive, so Make must not call back into the service.
        client = GameServices::Make(backend);
        // The client needs its backend to be made, so the backend learns of the client only
        // afterwards.
        backend->client = client.get();
        _client = client.get();
        _onLog = setup.onLog;
        _logLevel = setup.logLevel;
        _onStarted = setup.onStarted;
        _onFinished = setup.onFinished;
    }
    // Outside the block because sdkLog locks _mutex too.
    sdkLog(LogLevel::VERBOSE, "client created");
    return client;
}

void LocalService::destroyed(GameServices* client) {
    std::lock_guard<std::mutex> lock(_mutex);
    // After A and then B are created, destroying A must not cut off B, whose callbacks are now the
    // stored ones; only the current client's end clears them.
    if (_client != client) return;
    _client = nullptr;
    _onLog = nullptr;
    _onStarted = nullptr;
    _onFinished = nullptr;
}

void LocalService::sdkLog(LogLevel level, const std::string& message) {
    OnLogCallback cb;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Messages below the level given at creation are dropped. The comparison relies on the
        // enum values rising with severity.
        if (static_cast<int>(level) < static_cast<int>(_logLevel)) return;
        cb = _onLog;
    }
    if (cb) cb(level, message);
}

bool LocalService::isAuthorized() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _authorized;
}

// Counts the call even when nothing is answered. With automatic answers off, the test plays the
// result itself through the fireAuthAction methods.
void LocalService::startAuthorizationUI() {
    AuthStatus status;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        ++_startAuthUI;
        if (!_autoAuth) return;
        status = _signInStatus;
    }
    // On the shared worker the queue keeps started ahead of finished. With PER_CALL each has its
    // own thread, and nothing orders the two.
    fireAuthActionStarted(AuthOperation::SIGN_IN);
    fireAuthActionFinished(AuthOperation::SIGN_IN, status);
}

void LocalService::signOut() {
    AuthStatus status;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        ++_signOut;
        if (!_autoAuth) return;
        // The status is fixed now, but _authorized changes only when the finished task runs, so
        // isAuthorized can still be true just after signOut returns.
        status = _signOutStatus;
    }
    fireAuthActionStarted(AuthOperation::SIGN_OUT);
    fireAuthActionFinished(AuthOperation::SIGN_OUT, status);
}

void LocalService::fetchSelf(PlayerManager::FetchSelfCallback cb) {
    PlayerManager::FetchSelfResponse answer;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The answer is copied at call time; changing it while the callback is held affects later
        // fetches only.
        answer = _fetchSelf;
    }
    post("fetch_self", [cb = std::move(cb), answer] {
        if (cb) cb(answer);
    });
}

void LocalService::showAllUI() {
    std::lock_guard<std::mutex> lock(_mutex);
    ++_showAllUI;
}

void LocalService::setStepsAtLeast(const std::string& id, uint32_t steps) {
    std::lock_guard<std::mutex> lock(_mutex);
    _steps.emplace_back(id, steps);
    // A new id starts at 0 and the value never drops: 5, 3, 8 for one id leaves 5, 5, 8 here,
    // while stepsCalls keeps the three calls as made. An id reported with 0 steps still gets an
    // entry.
    uint32_t& best = _maxSteps[id];
    if (steps > best) best = steps;
}

void LocalService::fetchAll(AchievementManager::FetchAllCallback cb) {
    AchievementManager::FetchAllResponse answer;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        answer = _fetchAll;
    }
    post("fetch_all", [cb = std::move(cb), answer] {
        if (cb) cb(answer);
    });
}

// --- Snapshots

void LocalService::setSnapshotOpenStatus(SnapshotOpenStatus status) {
    std::lock_guard<std::mutex> lock(_mutex);
    _openStatus = status;
}

// There is one stored save, whatever the file name; opens under different names see the same
// bytes.
void LocalService::setSnapshotContents(const std::vector<uint8_t>& contents) {
    std::lock_guard<std::mutex> lock(_mutex);
    _contents = contents;
}

std::vector<uint8_t> LocalService::snapshotContents() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _contents;
}

// The next opens, up to times of them, report a conflict between these two versions. An open that
// fails through setSnapshotOpenStatus does not use one up.
void LocalService::setSnapshotConflicts(int times, const std::vector<uint8_t>& original,
                                        const std::vector<uint8_t>& unmerged) {
    std::lock_guard<std::mutex> lock(_mutex);
    _conflicts = times;
    _conflictOriginal = original;
    _conflictUnmerged = unmerged;
}

// Overwrites the status of each kind, so set the general status first and the exception for one
// kind after it.
void LocalService::setReadStatus(ResponseStatus status) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto kind : {SnapshotHandle::Kind::OPENED, SnapshotHandle::Kind::ORIGINAL,
                      SnapshotHandle::Kind::UNMERGED, SnapshotHandle::Kind::COMMITTED})
        _readStatus[kind] = status;
}

void LocalService::setReadStatus(SnapshotHandle::Kind kind, ResponseStatus status) {
    std::lock_guard<std::mutex> lock(_mutex);
    _readStatus[kind] = status;
}

void LocalService::setCommitStatus(ResponseStatus status) {
    std::lock_guard<std::mutex> lock(_mutex);
    _commitStatus = status;
}

void LocalService::setResolveStatus(ResponseStatus status) {
    std::lock_guard<std::mutex> lock(_mutex);
    _resolveStatus = status;
}

std::vector<LocalService::SnapshotCall> LocalService::snapshotCalls() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _snapshotCalls;
}

// Removes the latch as it hands it out, so the next call of that name is not stopped by it. Null
// means no hold is waiting.
std::shared_ptr<Latch> LocalService::takeHold(const std::string& name) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto held = _holds.find(name);
    if (held == _holds.end() || held->second.empty()) return nullptr;
    auto latch = held->second.front();
    held->second.pop_front();
    return latch;
}

namespace {

SnapshotMetadata makeMetadata(const void* owner, SnapshotHandle::Kind kind, const std::string& fileName,
                              const std::vector<uint8_t>& contents, const std::string& conflictId) {
    auto handle = std::make_shared<SnapshotHandle>();
    handle->owner = owner;
    handle->kind = kind;
    handle->fileName = fileName;
    // The handle keeps its own copy, so reads through it show the bytes as they were when it was
    // made, even after a later commit.
    handle->contents = contents;
    handle->conflictId = conflictId;
    // Only a cleanly opened snapshot can be committed; conflict versions and commit results start
    // closed.
    handle->open = kind == SnapshotHandle::Kind::OPENED;
    return SnapshotMetadata(handle);
}

}  // namespace

// Gives either a conflict pair or one open snapshot, and no metadata on failure. The policy is
// recorded but does not change the result.
SnapshotManager::OpenResponse LocalService::openSnapshot(const std::string& fileName,
                                                         SnapshotConflictPolicy policy) {
    std::lock_guard<std::mutex> lock(_mutex);
    SnapshotCall call;
    call.op = "open";
    call.fileName = fileName;
    call.policy = policy;
    SnapshotManager::OpenResponse response;
    response.status = _openStatus;
    if (IsSuccess(_openStatus)) {
        if (_conflicts > 0) {
            // With 2 conflicts set, two successful opens report a conflict and the third gets the
            // stored save.
            --_conflicts;
            response.status = SnapshotOpenStatus::VALID_WITH_CONFLICT;
            // The serial is raised first, so each conflict gets a new id, and both versions carry
            // it.
            response.conflict_id = "conflict-" + std::to_string(++_conflictSerial);
            response.conflict_original = makeMetadata(this, SnapshotHandle::Kind::ORIGINAL, fileName,
                                                      _conflictOriginal, response.conflict_id);
            response.conflict_unmerged = makeMetadata(this, SnapshotHandle::Kind::UNMERGED, fileName,
                                                      _conflictUnmerged, response.conflict_id);
            call.conflictId = response.conflict_id;
        } else {
            response.data = makeMetadata(this, SnapshotHandle::Kind::OPENED, fileName, _contents, "");
        }
    }
    call.status = static_cast<int>(response.status);
    _snapshotCalls.push_back(call);
    return response;
}

SnapshotManager::ReadResponse LocalService::readSnapshot(const SnapshotMetadata& metadata) {
    std::lock_guard<std::mutex> lock(_mutex);
    SnapshotCall call;
    call.op = "read";
    SnapshotManager::ReadResponse response;
    // A handle made by another owner is refused like an invalid one. Whether it is still open does
    // not matter, so a snapshot can be read after its commit.
    if (!metadata.Valid() || metadata.handle()->owner != this) {
        response.status = ResponseStatus::ERROR_INTERNAL;
    } else {
        call.fileName = metadata.handle()->fileName;
        call.kind = metadata.handle()->kind;
        call.conflictId = metadata.handle()->conflictId;
        auto scripted = _readStatus.find(call.kind);
        // A kind with no scripted status reads as VALID.
        response.status = scripted == _readStatus.end() ? ResponseStatus::VALID : scripted->second;
        if (IsSuccess(response.status)) response.data = metadata.handle()->contents;
    }
    call.status = static_cast<int>(response.status);
    _snapshotCalls.push_back(call);
    return response;
}

SnapshotManager::CommitResponse LocalService::commitSnapshot(const SnapshotMetadata& metadata,
                                                             const SnapshotMetadataChange& change,
                                                             const std::vector<uint8_t>& contents) {
    std::lock_guard<std::mutex> lock(_mutex);
    SnapshotCall call;
    call.op = "commit";
    call.contents = contents;
    call.description = change.Description();
    SnapshotManager::CommitResponse response;
    // The order of the tests matters: Valid guards the handle, and exchange comes last so that
    // only a fitting handle is used up. It closes the handle in the same step, so a second commit
    // through it gives ERROR_INTERNAL. A scripted failure uses it up as well, and a retry needs a
    // new open.
    bool open = metadata.Valid() && metadata.handle()->owner == this &&
                metadata.handle()->kind == SnapshotHandle::Kind::OPENED &&
                metadata.handle()->open.exchange(false);
    if (!open) {
        response.status = ResponseStatus::ERROR_INTERNAL;
    } else {
        call.fileName = metadata.handle()->fileName;
        response.status = _commitStatus;
        if (IsSuccess(response.status)) {
            // The stored save changes only here and in setSnapshotContents, so a failed commit
            // leaves the old bytes for the next open.
            _contents = contents;
            response.data = makeMetadata(this, SnapshotHandle::Kind::COMMITTED, call.fileName, contents, "");
        }
    }
    call.status = static_cast<int>(response.status);
    _snapshotCalls.push_back(call);
    return response;
}

// Accepts a handle of any kind from this service. conflictId is recorded as given and not compared
// with the handle's own.
SnapshotManager::CommitResponse LocalService::resolveSnapshot(const SnapshotMetadata& metadata,
                                                              const SnapshotMetadataChange& change,
                                                              const std::string& conflictId) {
    std::lock_guard<std::mutex> lock(_mutex);
    SnapshotCall call;
    call.op = "resolve";
    call.conflictId = conflictId;
    call.description = change.Description();
    SnapshotManager::CommitResponse response;
    if (!metadata.Valid() || metadata.handle()->owner != this) {
        response.status = ResponseStatus::ERROR_INTERNAL;
    } else {
        call.fileName = metadata.handle()->fileName;
        call.kind = metadata.handle()->kind;
        response.status = _resolveStatus;
        // On success the result carries the bytes of the version passed in, under a new handle
        // that can be read but not committed.
        if (IsSuccess(response.status))
            response.data = makeMetadata(this, SnapshotHandle::Kind::COMMITTED, call.fileName,
                                         metadata.handle()->contents, "");
    }
    call.status = static_cast<int>(response.status);
    _snapshotCalls.push_back(call);
    return response;
}

}  // namespace gpg
