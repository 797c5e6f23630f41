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

// Makes the clients of GameServices::Builder::Create. Without one (or after installing an empty
// function) clients go to the scripted local service.
using ServiceFactory = std::function<std::unique_ptr<GameServices>(const ClientSetup& setup)>;
void InstallServiceFactory(ServiceFactory factory);

}  // namespace gpg
