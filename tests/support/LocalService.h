#pragma once

#include <jni.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gpg/Backend.h"
#include "platform/gpg/Gpg.h"

namespace gpg {

// Holds one callback until it is released. reached() tells whether the callback is waiting at it.
class Latch {
public:
    void release();
    bool released() const;
    bool reached() const;
    // Waits until the held callback has arrived (returns at once when it already has).
    void waitReached();

private:
    friend class LocalService;
    friend class ScriptedBackend;
    void arriveAndWait();

    mutable std::mutex _mutex;
    std::condition_variable _cv;
    bool _released = false;
    bool _reached = false;
};

// The service behind the SDK stand-in in tests: what tests script, what it records, and the threads
// its callbacks run on. One per process, installed by the tests' main; every callback runs off the
// main thread.
class LocalService : public Service {
public:
    enum class Threading {
        SHARED,    // one service thread runs every callback in posting order (the default)
        PER_CALL,  // a thread of its own per callback
    };

    struct LifecycleCall {
        std::string name;  // "OnActivityCreated", ...
        JNIEnv* env = nullptr;
        // Objects as text: their toString() when a JNI environment came with them, else the
        // handle in hex; "null" for none.
        std::string activity;
        std::string bundle;  // the saved or out state; the result intent for OnActivityResult
        int requestCode = 0;
        int resultCode = 0;
    };

    struct BuildRecord {
        bool logging = false;
        LogLevel logLevel = LogLevel::INFO;
        bool onStarted = false;
        bool onFinished = false;
        bool snapshots = false;
        jobject activity = nullptr;
    };

    // One snapshot call as the service saw it.
    struct SnapshotCall {
        std::string op;  // "open", "read", "commit", "resolve"
        std::string fileName;
        SnapshotConflictPolicy policy = SnapshotConflictPolicy::MANUAL;
        SnapshotHandle::Kind kind = SnapshotHandle::Kind::OPENED;  // of the metadata given
        std::string conflictId;
        std::vector<uint8_t> contents;  // committed ones
        std::string description;        // of the change
        int status = 0;                 // what was answered
    };

    static LocalService& get();
    // Makes it the SDK's service.
    static void install();

    // --- Scripting
    void setCreateFails(bool fails);
    void setAuthorized(bool authorized);
    // Whether StartAuthorizationUI and SignOut answer by themselves (started, then finished with
    // the given status). Off: tests fire the callbacks themselves.
    void setAutoAuthAnswer(bool on);
    void setSignInStatus(AuthStatus status);
    void setSignOutStatus(AuthStatus status);
    void setFetchSelfAnswer(ResponseStatus status, const Player& player);
    void setFetchAllAnswer(ResponseStatus status, const std::vector<Achievement>& achievements);
    // Snapshots: every open answers this status (failures carry no metadata).
    void setSnapshotOpenStatus(SnapshotOpenStatus status);
    // What the snapshot holds; a successful commit replaces it.
    void setSnapshotContents(const std::vector<uint8_t>& contents);
    std::vector<uint8_t> snapshotContents() const;
    // The next `times` opens report a conflict between these two versions, whatever the policy.
    void setSnapshotConflicts(int times, const std::vector<uint8_t>& original,
                              const std::vector<uint8_t>& unmerged);
    // Reads of metadata of that kind (or of every kind) answer this status.
    void setReadStatus(ResponseStatus status);
    void setReadStatus(SnapshotHandle::Kind kind, ResponseStatus status);
    void setCommitStatus(ResponseStatus status);
    void setResolveStatus(ResponseStatus status);
    std::vector<SnapshotCall> snapshotCalls() const;
    // Auth callbacks of the current client, fired from a service thread (solicited or not).
    void fireAuthActionStarted(AuthOperation op);
    void fireAuthActionFinished(AuthOperation op, AuthStatus status);

    // --- Threads
    void setThreading(Threading threading);
    // Runs fn on a service thread. `name` lets a latch hold it. Snapshot callbacks are
    // "snapshot_open", "snapshot_read", "snapshot_commit", "snapshot_resolve"; the blocking calls
    // can be held too, on the caller's thread, as "open_blocking", "read_blocking",
    // "commit_blocking" and "resolve_blocking".
    void post(const std::string& name, std::function<void()> fn);
    // The next callback posted with this name waits at the returned latch until it is released.
    std::shared_ptr<Latch> hold(const std::string& name);
    // Callbacks that ran on the registered main thread are counted (and logged) as violations.
    void registerMainThread(std::thread::id id = std::this_thread::get_id());
    int mainThreadViolations() const;
    // Waits until every posted callback has run. Held ones must be released first.
    void waitIdle();
    // Joins the service threads once every latch is released. Posting afterwards restarts them.
    void shutdown();
    // Releases every latch still held, then shuts down: what a test left running ends here, not
    // while the process's statics are going.
    void releaseAndShutdown();

    // --- Records
    std::vector<LifecycleCall> lifecycleCalls() const;
    // Called during each lifecycle forward, while its JNI references are valid.
    void setLifecycleObserver(std::function<void(const LifecycleCall&)> observer);
    JavaVM* javaVM() const;
    int jniOnLoadCount() const;
    std::vector<BuildRecord> builds() const;
    int createCount() const;
    int startAuthorizationUICount() const;
    int signOutCount() const;
    int showAllUICount() const;
    // Every SetStepsAtLeast in order, and the highest steps asked per id.
    std::vector<std::pair<std::string, uint32_t>> stepsCalls() const;
    std::map<std::string, uint32_t> maxSteps() const;
    GameServices* currentClient() const;

    ~LocalService() override;

private:
    friend class ScriptedBackend;

    LocalService() = default;
    // What the SDK tells its service.
    void jniOnLoad(JavaVM* vm) override;
    void lifecycle(const LifecycleForward& call) override;
    std::unique_ptr<GameServices> create(const ClientSetup& setup) override;
    void destroyed(GameServices* client);
    bool isAuthorized();
    void startAuthorizationUI();
    void signOut();
    void fetchSelf(PlayerManager::FetchSelfCallback cb);
    void showAllUI();
    void setStepsAtLeast(const std::string& id, uint32_t steps);
    void fetchAll(AchievementManager::FetchAllCallback cb);
    SnapshotManager::OpenResponse openSnapshot(const std::string& fileName, SnapshotConflictPolicy policy);
    SnapshotManager::ReadResponse readSnapshot(const SnapshotMetadata& metadata);
    SnapshotManager::CommitResponse commitSnapshot(const SnapshotMetadata& metadata,
                                                   const SnapshotMetadataChange& change,
                                                   const std::vector<uint8_t>& contents);
    SnapshotManager::CommitResponse resolveSnapshot(const SnapshotMetadata& metadata,
                                                    const SnapshotMetadataChange& change,
                                                    const std::string& conflictId);
    std::shared_ptr<Latch> takeHold(const std::string& name);
    void sdkLog(LogLevel level, const std::string& message);
    void runTask(const std::string& name, const std::function<void()>& fn,
                 const std::shared_ptr<Latch>& latch);
    void workerLoop();

    mutable std::mutex _mutex;
    std::condition_variable _cv;
    // Script
    bool _createFails = false;
    bool _authorized = false;
    bool _autoAuth = true;
    AuthStatus _signInStatus = AuthStatus::VALID;
    AuthStatus _signOutStatus = AuthStatus::VALID;
    PlayerManager::FetchSelfResponse _fetchSelf{ResponseStatus::ERROR_NOT_AUTHORIZED, Player()};
    AchievementManager::FetchAllResponse _fetchAll{ResponseStatus::ERROR_NOT_AUTHORIZED, {}};
    SnapshotOpenStatus _openStatus = SnapshotOpenStatus::VALID;
    std::vector<uint8_t> _contents;
    int _conflicts = 0;
    int _conflictSerial = 0;
    std::vector<uint8_t> _conflictOriginal;
    std::vector<uint8_t> _conflictUnmerged;
    std::map<SnapshotHandle::Kind, ResponseStatus> _readStatus;
    ResponseStatus _commitStatus = ResponseStatus::VALID;
    ResponseStatus _resolveStatus = ResponseStatus::VALID;
    std::vector<SnapshotCall> _snapshotCalls;
    // Client
    GameServices* _client = nullptr;
    OnLogCallback _onLog;
    LogLevel _logLevel = LogLevel::INFO;
    AuthActionStartedCallback _onStarted;
    AuthActionFinishedCallback _onFinished;
    // Threads
    Threading _threading = Threading::SHARED;
    std::thread _worker;
    bool _stopping = false;
    std::deque<std::pair<std::function<void()>, std::string>> _tasks;
    std::vector<std::thread> _perCall;
    int _pending = 0;
    std::map<std::string, std::deque<std::shared_ptr<Latch>>> _holds;
    std::thread::id _mainThread;
    int _violations = 0;
    // Records
    std::vector<LifecycleCall> _lifecycle;
    std::function<void(const LifecycleCall&)> _lifecycleObserver;
    JavaVM* _vm = nullptr;
    int _jniOnLoad = 0;
    std::vector<BuildRecord> _builds;
    int _created = 0;
    int _startAuthUI = 0;
    int _signOut = 0;
    int _showAllUI = 0;
    std::vector<std::pair<std::string, uint32_t>> _steps;
    std::map<std::string, uint32_t> _maxSteps;
};

}  // namespace gpg
