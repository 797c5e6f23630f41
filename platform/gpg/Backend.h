#pragma once

#include <jni.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/gpg/Gpg.h"

namespace gpg {

// What the game set on the builder.
struct ClientSetup {
    OnLogCallback onLog;
    LogLevel logLevel = LogLevel::INFO;
    AuthActionStartedCallback onStarted;
    AuthActionFinishedCallback onFinished;
    bool snapshots = false;
    jobject activity = nullptr;
};

// One client's line to a service. Callbacks given to it run on the service's threads; the blocking
// snapshot calls answer on the caller's.
class ServiceBackend {
public:
    virtual ~ServiceBackend() = default;

    virtual bool isAuthorized() = 0;
    virtual void startAuthorizationUI() = 0;
    virtual void signOut() = 0;
    virtual void fetchSelf(PlayerManager::FetchSelfCallback cb) = 0;
    virtual void showAllUI() = 0;
    virtual void setStepsAtLeast(const std::string& id, uint32_t steps) = 0;
    virtual void fetchAll(AchievementManager::FetchAllCallback cb) = 0;

    virtual void open(const std::string& fileName, SnapshotConflictPolicy policy,
                      SnapshotManager::OpenCallback cb) = 0;
    virtual SnapshotManager::OpenResponse openBlocking(const std::string& fileName,
                                                       SnapshotConflictPolicy policy) = 0;
    virtual SnapshotManager::ReadResponse readBlocking(const SnapshotMetadata& metadata) = 0;
    virtual SnapshotManager::CommitResponse commitBlocking(const SnapshotMetadata& metadata,
                                                           const SnapshotMetadataChange& change,
                                                           const std::vector<uint8_t>& contents) = 0;
    virtual SnapshotManager::CommitResponse resolveBlocking(const SnapshotMetadata& metadata,
                                                            const SnapshotMetadataChange& change,
                                                            const std::string& conflictId) = 0;
    // Runs fn on a service thread; `name` tells tests which callback it is.
    virtual void post(const std::string& name, std::function<void()> fn) = 0;

    // The client is going: no callback of it runs any more.
    virtual void clientDestroyed() = 0;
};

// One forward of the activity's lifecycle (AndroidSupport); its JNI references hold during the
// call only.
struct LifecycleForward {
    const char* name = "";  // "OnActivityCreated", ...
    JNIEnv* env = nullptr;
    jobject activity = nullptr;
    jobject bundle = nullptr;  // the saved or out state; the result intent for OnActivityResult
    jint requestCode = 0;
    jint resultCode = 0;
};

// The service the SDK stands on: it hears the VM the library is loaded in and the activity's
// lifecycle, and makes the clients while no factory is installed.
class Service {
public:
    virtual ~Service() = default;

    virtual void jniOnLoad(JavaVM* vm) = 0;
    virtual void lifecycle(const LifecycleForward& call) = 0;
    virtual std::unique_ptr<GameServices> create(const ClientSetup& setup) = 0;
};

// Not owned; it stays until the process ends. Null puts back the stand-in's own service, whose
// clients are never authorized and whose every call fails (OfflineService.h).
void InstallService(Service* service);

// Makes the clients of GameServices::Builder::Create. Without one (or after installing an empty
// function) clients go to the installed service.
using ServiceFactory = std::function<std::unique_ptr<GameServices>(const ClientSetup& setup)>;
void InstallServiceFactory(ServiceFactory factory);

}  // namespace gpg
