#pragma once

#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gpg/Types.h"

// The game-service SDK as the game calls it. Behind it is the local service (LocalService.h),
// which answers as scripted and runs every callback on a thread of its own.
namespace gpg {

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

// Forwards of the activity's lifecycle; the stand-in records each call with its arguments.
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
};

class Achievement {
public:
    Achievement() = default;
    Achievement(std::string id, std::string name, std::string description, AchievementType type)
        : _valid(true), _id(std::move(id)), _name(std::move(name)),
          _description(std::move(description)), _type(type) {}
    bool Valid() const { return _valid; }
    const std::string& Id() const { return _id; }
    const std::string& Name() const { return _name; }
    const std::string& Description() const { return _description; }
    AchievementType Type() const { return _type; }

private:
    bool _valid = false;
    std::string _id;
    std::string _name;
    std::string _description;
    AchievementType _type = AchievementType::STANDARD;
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

private:
    friend class LocalService;
    GameServices() = default;

    PlayerManager _players;
    AchievementManager _achievements;
};

}  // namespace gpg
