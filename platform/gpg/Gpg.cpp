#include "platform/gpg/Gpg.h"

#include "platform/gpg/LocalService.h"

namespace gpg {

void AndroidInitialization::JNI_OnLoad(JavaVM* vm) { LocalService::get().onJniOnLoad(vm); }

AndroidPlatformConfiguration& AndroidPlatformConfiguration::SetActivity(jobject activity) {
    _activity = activity;
    return *this;
}

namespace {

LocalService::LifecycleCall named(const char* name) {
    LocalService::LifecycleCall call;
    call.name = name;
    return call;
}

}  // namespace

void AndroidSupport::OnActivityCreated(JNIEnv* env, jobject activity, jobject savedInstanceState) {
    LocalService::get().recordLifecycle(named("OnActivityCreated"), env, activity, savedInstanceState);
}

void AndroidSupport::OnActivityDestroyed(JNIEnv* env, jobject activity) {
    LocalService::get().recordLifecycle(named("OnActivityDestroyed"), env, activity, nullptr);
}

void AndroidSupport::OnActivityPaused(JNIEnv* env, jobject activity) {
    LocalService::get().recordLifecycle(named("OnActivityPaused"), env, activity, nullptr);
}

void AndroidSupport::OnActivityResumed(JNIEnv* env, jobject activity) {
    LocalService::get().recordLifecycle(named("OnActivityResumed"), env, activity, nullptr);
}

void AndroidSupport::OnActivitySaveInstanceState(JNIEnv* env, jobject activity, jobject outState) {
    LocalService::get().recordLifecycle(named("OnActivitySaveInstanceState"), env, activity, outState);
}

void AndroidSupport::OnActivityStarted(JNIEnv* env, jobject activity) {
    LocalService::get().recordLifecycle(named("OnActivityStarted"), env, activity, nullptr);
}

void AndroidSupport::OnActivityStopped(JNIEnv* env, jobject activity) {
    LocalService::get().recordLifecycle(named("OnActivityStopped"), env, activity, nullptr);
}

void AndroidSupport::OnActivityResult(JNIEnv* env, jobject activity, jint requestCode,
                                      jint resultCode, jobject data) {
    LocalService::LifecycleCall call = named("OnActivityResult");
    call.requestCode = requestCode;
    call.resultCode = resultCode;
    LocalService::get().recordLifecycle(call, env, activity, data);
}

void PlayerManager::FetchSelf(FetchSelfCallback callback) {
    LocalService::get().fetchSelf(std::move(callback));
}

void AchievementManager::ShowAllUI() { LocalService::get().showAllUI(); }

void AchievementManager::SetStepsAtLeast(const std::string& achievementId, uint32_t steps) {
    LocalService::get().setStepsAtLeast(achievementId, steps);
}

void AchievementManager::FetchAll(FetchAllCallback callback) {
    LocalService::get().fetchAll(std::move(callback));
}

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

std::unique_ptr<GameServices> GameServices::Builder::Create(const AndroidPlatformConfiguration& platform) {
    LocalService::BuildRecord record;
    record.logging = static_cast<bool>(_onLog);
    record.logLevel = _logLevel;
    record.onStarted = static_cast<bool>(_onStarted);
    record.onFinished = static_cast<bool>(_onFinished);
    record.snapshots = _snapshots;
    record.activity = platform.GetActivity();
    return LocalService::get().create(record, _onLog, _logLevel, _onStarted, _onFinished);
}

GameServices::~GameServices() { LocalService::get().destroyed(this); }

bool GameServices::IsAuthorized() { return LocalService::get().isAuthorized(); }

void GameServices::StartAuthorizationUI() { LocalService::get().startAuthorizationUI(); }

void GameServices::SignOut() { LocalService::get().signOut(); }

}  // namespace gpg
