#include "Classes/AppInit.h"

#include <malloc.h>

#include "Classes/AppDelegate.h"
#include "Classes/GooglePlayGame.h"
#include "engine/Director.h"
#include "engine/RenderMode.h"
#include "engine/Scheduler.h"
#include "engine/base/Log.h"
#include "platform/JavaSide.h"
#include "platform/JniHelper.h"
#include "platform/gpg/Gpg.h"

namespace {

#if defined(__aarch64__)
// Picked by the compiler's target macros, so it names the architecture of this build; it is used
// only in the log.
const char* const kArch = "arm64-v8a";
#elif defined(__arm__)
const char* const kArch = "armeabi-v7a";
#elif defined(__x86_64__)
const char* const kArch = "x86_64";
#elif defined(__i386__)
const char* const kArch = "x86";
#else
const char* const kArch = "unknown";
#endif

// The function runs after the caller has moved on, so its captures must be copies and not
// references to locals.
void performInMainThread(std::function<void()> fn) {
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(fn));
}

// Service thread: only logs and hands copies to the main thread.
void authActionStartedLambda(gpg::AuthOperation op) {
    engine::log("Sign in/out started");
    performInMainThread([op] { GooglePlayGame::getInstance()->onAuthActionStarted(op); });
}

void authActionFinishedLambda(gpg::AuthOperation op, gpg::AuthStatus status) {
    engine::log("Sign in/out finished with a result of %d", static_cast<int>(status));
    performInMainThread([op, status] { GooglePlayGame::getInstance()->onAuthActionFinished(op, status); });
}

void initGameServicesLambda() {
    engine::log("appInit: performFunctionInMainThread");
    engine::log("google play game init");
    // The SDK needs the Java VM before its other calls, so this comes ahead of the configuration
    // and the builder.
    gpg::AndroidInitialization::JNI_OnLoad(platform::JniHelper::getJavaVM());
    gpg::AndroidPlatformConfiguration config;
    config.SetActivity(platform::JniHelper::getActivity());
    // A callback may fire as soon as the client exists. Since it only queues work and this
    // function itself occupies the main thread, that work finds _gpg already assigned.
    std::unique_ptr<gpg::GameServices> client = gpg::GameServices::Builder()
                                                    .SetLogging(gpg::DEFAULT_ON_LOG, gpg::LogLevel::VERBOSE)
                                                    .SetOnAuthActionStarted(authActionStartedLambda)
                                                    .SetOnAuthActionFinished(authActionFinishedLambda)
                                                    .EnableSnapshots()
                                                    .Create(config);
    // The pointer is logged before the move, which leaves client empty.
    engine::log("GameServices g=%p", static_cast<void*>(client.get()));
    GooglePlayGame::getInstance()->_gpg = std::move(client);
}

}  // namespace

extern "C" void appInit(JNIEnv* /*env*/, jobject activity) {
#if defined(__GLIBC__)
    // A fixed threshold: glibc otherwise raises it to the size of each large block freed (a
    // decoded sheet, a texture copy), after which blocks of up to that size stay in the heap and
    // its freed top is kept, all counted in the resident memory.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    engine::log("appInit (%s)", kArch);
    if (activity) platform::JniHelper::setActivity(activity);
    // The director asks the activity to switch frame modes through this.
    engine::setRenderModeLookup([] { return platform::JavaSide::findSetRenderMode(); });
    new AppDelegate();  // registers itself as the application; never freed
    performInMainThread(initGameServicesLambda);
}
