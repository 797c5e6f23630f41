#pragma once

#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gpg/Snapshots.h"
#include "platform/gpg/Types.h"

// The game-service SDK as the game calls it. Behind a client is a service (Backend.h): by default
// one without a player (OfflineService.h), on the desktop the file-backed one
// (desktop/DesktopService.h), in tests a scripted one. Each runs every callback on a thread of its own.
namespace gpg {

class ServiceBackend;

class AndroidInitialization {
public:
    static void JNI_OnLoad(JavaVM* vm);
};

class AndroidPlatformConfiguration {
public:
    AndroidPlatformConfiguration& SetActivity(jobject activity);
    jobject GetActivity() const { return _activity; }
    bool Valid() const { return _activity != nullptr; }

private:
    jobject _activity = nullptr;
};

// Forwards of the activity's lifecycle; the stand-in passes each call to its service.
class AndroidSupport {
public:
    static void OnActivityCreated(JNIEnv* env, jobject activity, jobject savedInstanceState);
    static void OnActivityDestroyed(JNIEnv* env, jobject activity);
    static void OnActivityPaused(JNIEnv* env, jobject activity);
    static void OnActivityResumed(JNIEnv* env, jobject activity);
    static void OnActivitySaveInstanceState(JNIEnv* env, jobject activity, jobject outState);
    static void OnActivityStarted(JNIEnv* env, jobject activity);
    static void OnActivityStopped(JNIEnv* env, jobject activity);
    static void OnActivityResult(JNIEnv* env, jobject activity, jint requestCode, jint resultCode,
                                 jobject data);
};

class Player {
public:
    Player() = default;
    Player(std::string id, std::string name) : _valid(true), _id(std::move(id)), _name(std::move(name)) {}
    bool Valid() const { return _valid; }
    const std::string& Id() const { return _id; }
    const std::string& Name() const { return _name; }

private:
    bool _valid = false;
    std::string _id;
    std::string _name;
};

class PlayerManager {
public:
    struct FetchSelfResponse {
        ResponseStatus status;
        Player data;
    };
    using FetchSelfCallback = std::function<void(const FetchSelfResponse&)>;
    // The answer comes on a service thread.
    void FetchSelf(FetchSelfCallback callback);

private:
    friend class GameServices;
    ServiceBackend* _backend = nullptr;
};

class Achievement {
public:
    Achievement() = default;
    Achievement(std::string id, std::string name, std::string description, AchievementType type,
                uint32_t currentSteps = 0, uint32_t totalSteps = 0)
        : _valid(true),
          _id(std::move(id)),
          _name(std::move(name)),
          _description(std::move(description)),
          _type(type),
          _currentSteps(currentSteps),
          _totalSteps(totalSteps) {}
    bool Valid() const { return _valid; }
    const std::string& Id() const { return _id; }
    const std::string& Name() const { return _name; }
    const std::string& Description() const { return _description; }
    AchievementType Type() const { return _type; }
    uint32_t CurrentSteps() const { return _currentSteps; }
    // The steps that unlock it, as the service defines it; 0 when not known.
    uint32_t TotalSteps() const { return _totalSteps; }

private:
    bool _valid = false;
    std::string _id;
    std::string _name;
    std::string _description;
    AchievementType _type = AchievementType::STANDARD;
    uint32_t _currentSteps = 0;
    uint32_t _totalSteps = 0;
};

class AchievementManager {
public:
    struct FetchAllResponse {
        ResponseStatus status;
        std::vector<Achievement> data;
    };
    using FetchAllCallback = std::function<void(const FetchAllResponse&)>;
    void ShowAllUI();
    // Never blocks: it is called on the main thread while a service thread may wait on it.
    void SetStepsAtLeast(const std::string& achievementId, uint32_t steps);
    void FetchAll(FetchAllCallback callback);

private:
    friend class GameServices;
    ServiceBackend* _backend = nullptr;
};

// Saved games. The callback forms answer on a service thread; the blocking forms answer on the
// calling thread (the game calls them from service threads).
class SnapshotManager {
public:
    struct OpenResponse {
        SnapshotOpenStatus status = SnapshotOpenStatus::ERROR_INTERNAL;
        // Valid unless the open failed or reports a conflict.
        SnapshotMetadata data;
        // In a conflict: its id, the version the cloud holds and this device's unmerged one.
        std::string conflict_id;
        SnapshotMetadata conflict_original;
        SnapshotMetadata conflict_unmerged;
    };
    struct ReadResponse {
        ResponseStatus status = ResponseStatus::ERROR_INTERNAL;
        std::vector<uint8_t> data;
    };
    struct CommitResponse {
        ResponseStatus status = ResponseStatus::ERROR_INTERNAL;
        SnapshotMetadata data;
    };
    using OpenCallback = std::function<void(const OpenResponse&)>;
    using ReadCallback = std::function<void(const ReadResponse&)>;
    using CommitCallback = std::function<void(const CommitResponse&)>;

    // Opens (creating it when missing) the snapshot of that name. A policy other than MANUAL
    // settles a conflict by itself; MANUAL reports it.
    void Open(const std::string& fileName, SnapshotConflictPolicy policy, OpenCallback callback);
    OpenResponse OpenBlocking(const std::string& fileName, SnapshotConflictPolicy policy);
    // The contents of an opened snapshot or of either version of a conflict.
    void Read(const SnapshotMetadata& metadata, ReadCallback callback);
    ReadResponse ReadBlocking(const SnapshotMetadata& metadata);
    // Writes contents and the metadata change to an opened snapshot, which is closed by it.
    void Commit(const SnapshotMetadata& metadata, const SnapshotMetadataChange& change,
                std::vector<uint8_t> contents, CommitCallback callback);
    CommitResponse CommitBlocking(const SnapshotMetadata& metadata, const SnapshotMetadataChange& change,
                                  const std::vector<uint8_t>& contents);
    // Settles the conflict of that id with the given version of it.
    void ResolveConflict(const SnapshotMetadata& metadata, const SnapshotMetadataChange& change,
                         const std::string& conflictId, CommitCallback callback);
    CommitResponse ResolveConflictBlocking(const SnapshotMetadata& metadata,
                                           const SnapshotMetadataChange& change,
                                           const std::string& conflictId);

private:
    friend class GameServices;
    std::shared_ptr<ServiceBackend> _backend;  // kept by the callbacks it posts
};

class GameServices {
public:
    class Builder {
    public:
        Builder& SetLogging(OnLogCallback callback, LogLevel minLevel);
        Builder& SetOnAuthActionStarted(AuthActionStartedCallback callback);
        Builder& SetOnAuthActionFinished(AuthActionFinishedCallback callback);
        Builder& EnableSnapshots();
        // Null when the service cannot create a client.
        std::unique_ptr<GameServices> Create(const AndroidPlatformConfiguration& platform);

    private:
        OnLogCallback _onLog;
        LogLevel _logLevel = LogLevel::INFO;
        AuthActionStartedCallback _onStarted;
        AuthActionFinishedCallback _onFinished;
        bool _snapshots = false;
    };

    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    bool IsAuthorized();
    // The result comes later through the auth-finished callback with SIGN_IN.
    void StartAuthorizationUI();
    // The result comes through the auth-finished callback with SIGN_OUT.
    void SignOut();

    PlayerManager& Players() { return _players; }
    AchievementManager& Achievements() { return _achievements; }
    SnapshotManager& Snapshots() { return _snapshots; }

    // A client over a service; services make theirs with it.
    static std::unique_ptr<GameServices> Make(std::shared_ptr<ServiceBackend> backend);

private:
    explicit GameServices(std::shared_ptr<ServiceBackend> backend);

    std::shared_ptr<ServiceBackend> _backend;
    PlayerManager _players;
    AchievementManager _achievements;
    SnapshotManager _snapshots;
};

}  // namespace gpg
