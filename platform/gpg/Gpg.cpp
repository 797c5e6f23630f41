/*
 * Forwards the game-service API to a backend and decides which service creates a client. The
 * builder gathers settings, and Create() hands them to the installed factory or, without one, to
 * the current service, which also hears the library load and the activity's lifecycle. A client
 * and its managers share one backend. The callback forms of read, commit and resolve are made here
 * by posting the blocking form to a service thread. Both install points have their own mutex, held
 * only while the entry is read or replaced.
 */
#include "platform/gpg/Gpg.h"

#include <mutex>

#include "platform/gpg/Backend.h"
#include "platform/gpg/OfflineService.h"

namespace gpg {

namespace {

std::mutex& serviceMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns the slot itself, so it is read and replaced through this reference; both need
// serviceMutex() held.
Service*& installedService() {
    static Service* service = nullptr;
    return service;
}

// The lock covers the lookup only. The caller uses the service after it is released, so an
// installed service must outlive every such use, even once another has replaced it.
Service& service() {
    std::lock_guard<std::mutex> lock(serviceMutex());
    Service* installed = installedService();
    return installed ? *installed : OfflineService::get();
}

void forward(const char* name, JNIEnv* env, jobject activity, jobject bundle, jint requestCode = 0,
             jint resultCode = 0) {
    LifecycleForward call;
    call.name = name;
    call.env = env;
    call.activity = activity;
    // One field carries either the state bundle or the result intent. The references go on as they
    // came, so a service that needs them after the call has to make its own global ones.
    call.bundle = bundle;
    call.requestCode = requestCode;
    call.resultCode = resultCode;
    service().lifecycle(call);
}

}  // namespace

// Takes effect at the next lookup; clients already made keep their backend.
void InstallService(Service* s) {
    std::lock_guard<std::mutex> lock(serviceMutex());
    installedService() = s;
}

void AndroidInitialization::JNI_OnLoad(JavaVM* vm) {
    // Goes to the service current at this moment. One installed later doesn't get the VM through
    // this call.
    service().jniOnLoad(vm);
}

AndroidPlatformConfiguration& AndroidPlatformConfiguration::SetActivity(jobject activity) {
    // Stores the bare JNI reference without making a global one, so it must still be valid when
    // Create() passes it on.
    _activity = activity;
    return *this;
}

void AndroidSupport::OnActivityCreated(JNIEnv* env, jobject activity, jobject savedInstanceState) {
    forward("OnActivityCreated", env, activity, savedInstanceState);
}

void AndroidSupport::OnActivityDestroyed(JNIEnv* env, jobject activity) {
    forward("OnActivityDestroyed", env, activity, nullptr);
}

void AndroidSupport::OnActivityPaused(JNIEnv* env, jobject activity) {
    forward("OnActivityPaused", env, activity, nullptr);
}

void AndroidSupport::OnActivityResumed(JNIEnv* env, jobject activity) {
    forward("OnActivityResumed", env, activity, nullptr);
}

void AndroidSupport::OnActivitySaveInstanceState(JNIEnv* env, jobject activity, jobject outState) {
    forward("OnActivitySaveInstanceState", env, activity, outState);
}

void AndroidSupport::OnActivityStarted(JNIEnv* env, jobject activity) {
    forward("OnActivityStarted", env, activity, nullptr);
}

void AndroidSupport::OnActivityStopped(JNIEnv* env, jobject activity) {
    forward("OnActivityStopped", env, activity, nullptr);
}

void AndroidSupport::OnActivityResult(JNIEnv* env, jobject activity, jint requestCode, jint resultCode,
                                      jobject data) {
    forward("OnActivityResult", env, activity, data, requestCode, resultCode);
}

// The player and achievement managers hold a plain pointer into their client, so they may be used
// only while that client lives.
void PlayerManager::FetchSelf(FetchSelfCallback callback) {
    _backend->fetchSelf(std::move(callback));
}

void AchievementManager::ShowAllUI() {
    _backend->showAllUI();
}

void AchievementManager::SetStepsAtLeast(const std::string& achievementId, uint32_t steps) {
    _backend->setStepsAtLeast(achievementId, steps);
}

void AchievementManager::FetchAll(FetchAllCallback callback) {
    _backend->fetchAll(std::move(callback));
}

void SnapshotManager::Open(const std::string& fileName, SnapshotConflictPolicy policy,
                           OpenCallback callback) {
    // Opening has a callback form in the backend itself, so nothing is posted here.
    _backend->open(fileName, policy, std::move(callback));
}

SnapshotManager::OpenResponse SnapshotManager::OpenBlocking(const std::string& fileName,
                                                            SnapshotConflictPolicy policy) {
    return _backend->openBlocking(fileName, policy);
}

void SnapshotManager::Read(const SnapshotMetadata& metadata, ReadCallback callback) {
    // The closure holds the backend rather than this manager: the client may be destroyed before
    // the closure runs, and the manager with it. The metadata is copied in for the same reason, as
    // the caller's object may be gone by then.
    std::shared_ptr<ServiceBackend> backend = _backend;
    backend->post("snapshot_read", [backend, metadata, callback = std::move(callback)] {
        ReadResponse response = backend->readBlocking(metadata);
        if (callback) callback(response);
    });
}

SnapshotManager::ReadResponse SnapshotManager::ReadBlocking(const SnapshotMetadata& metadata) {
    return _backend->readBlocking(metadata);
}

// Works as Read() does. The contents are taken by value and moved into the closure, so a caller
// that moves its buffer in avoids a copy here.
void SnapshotManager::Commit(const SnapshotMetadata& metadata, const SnapshotMetadataChange& change,
                             std::vector<uint8_t> contents, CommitCallback callback) {
    std::shared_ptr<ServiceBackend> backend = _backend;
    backend->post("snapshot_commit", [backend, metadata, change, contents = std::move(contents),
                                      callback = std::move(callback)] {
        CommitResponse response = backend->commitBlocking(metadata, change, contents);
        // An empty callback only drops the answer; the commit has been made all the same.
        if (callback) callback(response);
    });
}

SnapshotManager::CommitResponse SnapshotManager::CommitBlocking(const SnapshotMetadata& metadata,
                                                                const SnapshotMetadataChange& change,
                                                                const std::vector<uint8_t>& contents) {
    return _backend->commitBlocking(metadata, change, contents);
}

// Passes no contents: the metadata says which version of the conflict wins, and the id says which
// conflict is settled.
void SnapshotManager::ResolveConflict(const SnapshotMetadata& metadata, const SnapshotMetadataChange& change,
                                      const std::string& conflictId, CommitCallback callback) {
    std::shared_ptr<ServiceBackend> backend = _backend;
    backend->post("snapshot_resolve",
                  [backend, metadata, change, conflictId, callback = std::move(callback)] {
                      CommitResponse response = backend->resolveBlocking(metadata, change, conflictId);
                      if (callback) callback(response);
                  });
}

SnapshotManager::CommitResponse SnapshotManager::ResolveConflictBlocking(const SnapshotMetadata& metadata,
                                                                         const SnapshotMetadataChange& change,
                                                                         const std::string& conflictId) {
    return _backend->resolveBlocking(metadata, change, conflictId);
}

// Each setter returns the builder for chaining and replaces what was set before.
GameServices::Builder& GameServices::Builder::SetLogging(OnLogCallback callback, LogLevel minLevel) {
    _onLog = std::move(callback);
    _logLevel = minLevel;
    return *this;
}

GameServices::Builder& GameServices::Builder::SetOnAuthActionStarted(AuthActionStartedCallback callback) {
    _onStarted = std::move(callback);
    return *this;
}

GameServices::Builder& GameServices::Builder::SetOnAuthActionFinished(AuthActionFinishedCallback callback) {
    _onFinished = std::move(callback);
    return *this;
}

GameServices::Builder& GameServices::Builder::EnableSnapshots() {
    _snapshots = true;
    return *this;
}

namespace {

// Separate from serviceMutex(), so installing a factory and looking up a service never wait for
// each other.
std::mutex& factoryMutex() {
    static std::mutex mutex;
    return mutex;
}

ServiceFactory& factory() {
    // Never deleted, so a thread still creating a client during static destruction doesn't meet a
    // destroyed function.
    static auto* f = new ServiceFactory();  // lives to the process end
    return *f;
}

}  // namespace

void InstallServiceFactory(ServiceFactory f) {
    std::lock_guard<std::mutex> lock(factoryMutex());
    factory() = std::move(f);
}

std::unique_ptr<GameServices> GameServices::Builder::Create(const AndroidPlatformConfiguration& platform) {
    ClientSetup setup;
    // The callbacks are copied, not moved, so one builder can create several clients with the same
    // settings.
    setup.onLog = _onLog;
    setup.logLevel = _logLevel;
    setup.onStarted = _onStarted;
    setup.onFinished = _onFinished;
    setup.snapshots = _snapshots;
    setup.activity = platform.GetActivity();
    ServiceFactory make;
    {
        std::lock_guard<std::mutex> lock(factoryMutex());
        // Copied out so that the factory runs unlocked: it may install another factory, and
        // replacing it meanwhile doesn't destroy the copy in use.
        make = factory();
    }
    // An installed factory has the last word: if it returns null, so does Create(), and the
    // service is not tried.
    if (make) return make(setup);
    return service().create(setup);
}

std::unique_ptr<GameServices> GameServices::Make(std::shared_ptr<ServiceBackend> backend) {
    // The constructor is private and out of reach for std::make_unique, hence the plain new.
    return std::unique_ptr<GameServices>(new GameServices(std::move(backend)));
}

GameServices::GameServices(std::shared_ptr<ServiceBackend> backend) : _backend(std::move(backend)) {
    // Reads the member, as the parameter has been moved from. Two managers get plain pointers,
    // since they live inside the client that owns the backend; the snapshot manager gets a share
    // to hand to its posted closures. The backend must not be null, because the destructor calls
    // it.
    _players._backend = _backend.get();
    _achievements._backend = _backend.get();
    _snapshots._backend = _backend;
}

GameServices::~GameServices() {
    // Dropping the client's share may not end the backend, as posted closures can still hold it.
    // This call is what tells it to run no more callbacks.
    _backend->clientDestroyed();
}

bool GameServices::IsAuthorized() {
    return _backend->isAuthorized();
}

void GameServices::StartAuthorizationUI() {
    _backend->startAuthorizationUI();
}

void GameServices::SignOut() {
    _backend->signOut();
}

}  // namespace gpg
