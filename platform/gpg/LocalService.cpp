/*
 * Plays the game service inside the process: it answers calls with values set beforehand, delivers
 * the callbacks on its own threads and records what was asked of it. Calls that answer by callback
 * go through post, which counts the task, attaches a held latch if its name has one, and hands it
 * to the worker or to a thread of its own. runTask then runs it and lowers the count that waitIdle
 * watches. One mutex guards the state; client callbacks are copied under it and called after it is
 * released, since they may call back into the service.
 */
#include "platform/gpg/LocalService.h"

#include <cstdio>

#include "engine/Log.h"

namespace gpg {

namespace {

// A null object gives "null" and a failed toString gives an empty string. Without an environment
// no Java call is possible, so the handle itself is printed as a pointer.
std::string describe(JNIEnv* env, jobject obj) {
    if (!obj) return "null";
    if (env) {
        std::string text;
        jclass cls = env->GetObjectClass(obj);
        jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
        if (toString) {
            jstring s = static_cast<jstring>(env->CallObjectMethod(obj, toString));
            // A pending Java exception forbids ordinary JNI calls, so it has to be cleared before
            // the code goes on.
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
                env->DeleteLocalRef(s);
            }
        }
        if (env->ExceptionCheck()) env->ExceptionClear();
        if (cls) env->DeleteLocalRef(cls);
        return text;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", static_cast<void*>(obj));
    return buf;
}

}  // namespace

// --- Latch

void Latch::release() {
    // Setting the flag under the waiters' mutex means arriveAndWait cannot miss it between testing
    // and sleeping. A release that comes before the arrival lets the task pass straight through.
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

void Latch::waitReached() {
    std::unique_lock<std::mutex> lock(_mutex);
    _cv.wait(lock, [this] { return _reached; });
}

// Announces the arrival to waitReached, then sleeps until release. Both waits share one condition
// variable, so notify_one could wake a thread whose own condition is still false.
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

LocalService::~LocalService() {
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

// While set, create still records the build but returns null before it counts a client.
void LocalService::setCreateFails(bool fails) {
    std::lock_guard<std::mutex> lock(_mutex);
    _createFails = fails;
}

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

// fetchSelf copies the answer when it is called, so a later change does not touch answers already
// posted.
void LocalService::setFetchSelfAnswer(ResponseStatus status, const Player& player) {
    std::lock_guard<std::mutex> lock(_mutex);
    _fetchSelf = {status, player};
}

void LocalService::setFetchAllAnswer(ResponseStatus status, const std::vector<Achievement>& achievements) {
    std::lock_guard<std::mutex> lock(_mutex);
    _fetchAll = {status, achievements};
}

void LocalService::fireAuthActionStarted(AuthOperation op) {
    post("auth_started", [this, op] {
        // Looked up when the task runs, not when it is posted, so a client destroyed before then
        // gets no call.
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
            // Changed before the client hears of it, so isAuthorized already agrees inside the
            // callback. A failed action leaves the state as it was.
            if (IsSuccess(status)) _authorized = (op == AuthOperation::SIGN_IN);
            cb = _onFinished;
        }
        if (cb) cb(op, status);
    });
}

void LocalService::setThreading(Threading threading) {
    std::lock_guard<std::mutex> lock(_mutex);
    _threading = threading;
}

// Takes at most one latch per call, oldest first: after two holds on "fetch_self", the next two
// posts of that name are held and the third runs freely.
void LocalService::post(const std::string& name, std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::shared_ptr<Latch> latch;
    auto held = _holds.find(name);
    if (held != _holds.end() && !held->second.empty()) {
        latch = held->second.front();
        held->second.pop_front();
    }
    // Counted under the same lock that queues the task, so waitIdle cannot see zero while a posted
    // task has yet to run.
    ++_pending;
    auto task = [this, name, fn = std::move(fn), latch] { runTask(name, fn, latch); };
    // With a thread per call, a held task does not delay the others and the order of callbacks is
    // open. Finished threads stay in the list until shutdown joins them.
    if (_threading == Threading::PER_CALL) {
        _perCall.emplace_back(std::move(task));
        return;
    }
    // The worker starts with the first task, and again with the first one after a shutdown. It
    // runs tasks in posting order, so a held one blocks those behind it.
    if (!_worker.joinable()) {
        _stopping = false;
        _worker = std::thread([this] { workerLoop(); });
    }
    _tasks.emplace_back(std::move(task), name);
    _cv.notify_all();
}

// Call it before the post it is meant to stop, because post picks its latch while queuing. The
// task then stays blocked until release is called on the returned latch.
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

// Held and running tasks count too, so calling this from inside a callback would wait for that
// callback itself.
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
        // The threads are moved out so that they are joined without the mutex, which runTask and
        // workerLoop need in order to finish.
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
    if (latch) latch->arriveAndWait();
    bool onMain;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A default thread id names no thread, so nothing counts as a violation until
        // registerMainThread is called.
        onMain = _mainThread != std::thread::id() && std::this_thread::get_id() == _mainThread;
        if (onMain) ++_violations;
    }
    if (onMain) engine::log("gpg: callback %s ran on the main thread", name.c_str());
    if (fn) fn();
    // The count falls after fn returns. A task that fn posted has already raised it, so waitIdle
    // covers chains of callbacks.
    std::lock_guard<std::mutex> lock(_mutex);
    --_pending;
    _cv.notify_all();
}

void LocalService::workerLoop() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _cv.wait(lock, [this] { return _stopping || !_tasks.empty(); });
        if (_tasks.empty()) return;  // stopping, and nothing left to run
        auto task = std::move(_tasks.front().first);
        _tasks.pop_front();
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

void LocalService::recordLifecycle(LifecycleCall call, JNIEnv* env, jobject activity, jobject bundle) {
    // Turned into text now, because a JNI local reference is no longer valid once the native call
    // that received it returns.
    call.env = env;
    call.activity = describe(env, activity);
    call.bundle = describe(env, bundle);
    std::function<void(const LifecycleCall&)> observer;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _lifecycle.push_back(call);
        observer = _lifecycleObserver;
    }
    if (observer) observer(call);
}

void LocalService::onJniOnLoad(JavaVM* vm) {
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

// The newest client takes over the single set of callbacks and the log level; events that run
// afterwards reach it and not an earlier client.
std::unique_ptr<GameServices> LocalService::create(const BuildRecord& record, OnLogCallback onLog,
                                                   LogLevel level, AuthActionStartedCallback onStarted,
                                                   AuthActionFinishedCallback onFinished) {
    std::unique_ptr<GameServices> client;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _builds.push_back(record);
        if (_createFails) return nullptr;
        ++_created;
        client.reset(new GameServices());
        _client = client.get();
        _onLog = std::move(onLog);
        _logLevel = level;
        _onStarted = std::move(onStarted);
        _onFinished = std::move(onFinished);
    }
    sdkLog(LogLevel::VERBOSE, "client created");
    return client;
}

void LocalService::destroyed(GameServices* client) {
    std::lock_guard<std::mutex> lock(_mutex);
    // With client A created and then B, destroying A must not wipe the callbacks that now belong
    // to B.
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
        // Levels rise with severity: with _logLevel at WARNING (3), INFO (2) is dropped and ERROR
        // (4) goes through.
        if (static_cast<int>(level) < static_cast<int>(_logLevel)) return;
        cb = _onLog;
    }
    if (cb) cb(level, message);
}

bool LocalService::isAuthorized() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _authorized;
}

void LocalService::startAuthorizationUI() {
    AuthStatus status;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        ++_startAuthUI;
        if (!_autoAuth) return;
        status = _signInStatus;
    }
    // Both calls lock the mutex in post, so the block above has to end first. The single worker
    // keeps started before finished.
    fireAuthActionStarted(AuthOperation::SIGN_IN);
    fireAuthActionFinished(AuthOperation::SIGN_IN, status);
}

void LocalService::signOut() {
    AuthStatus status;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        ++_signOut;
        if (!_autoAuth) return;
        status = _signOutStatus;
    }
    fireAuthActionStarted(AuthOperation::SIGN_OUT);
    fireAuthActionFinished(AuthOperation::SIGN_OUT, status);
}

void LocalService::fetchSelf(PlayerManager::FetchSelfCallback cb) {
    PlayerManager::FetchSelfResponse answer;
    {
        std::lock_guard<std::mutex> lock(_mutex);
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
    // A new id starts at 0: steps of 10, 5 and 20 leave a best of 10, 10 and 20 in turn, while
    // _steps keeps the three calls as made.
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

}  // namespace gpg
