// Test helpers for the JVM check, linked against the game's library.
#include <jni.h>

#include <string>
#include <vector>

#include "platform/JavaSide.h"
#include "platform/JniNames.h"
#include "tests/support/LocalService.h"

namespace {

// The game's library keeps no record of what the SDK is told: the scripted service does, from the
// load of these helpers on.
struct ScriptedService {
    // Runs while the library's static objects are built, so the service is installed before Java
    // can enter either native function below.
    ScriptedService() { gpg::LocalService::install(); }
} scriptedService;

// Returns a local reference, which stays valid as the native method's result. An empty list gives
// an array of length 0, not null.
jobjectArray toArray(JNIEnv* env, const std::vector<std::string>& items) {
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray out = env->NewObjectArray(static_cast<jsize>(items.size()), stringClass, nullptr);
    for (size_t i = 0; i < items.size(); ++i) {
        jstring s = env->NewStringUTF(items[i].c_str());
        env->SetObjectArrayElement(out, static_cast<jsize>(i), s);
        // The array keeps the string alive. Dropping the local reference in each pass stops a long
        // list from filling the local reference table.
        env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(stringClass);
    return out;
}

}  // namespace

extern "C" {

JNIEXPORT jobjectArray JNICALL JNI_NAME(NativeCheck, recordedLifecycle)(JNIEnv* env, jclass) {
    std::vector<std::string> out;
    for (const auto& c : gpg::LocalService::get().lifecycleCalls()) {
        // A JNIEnv belongs to one thread, so " env " means the recorded call carried the pointer
        // of the thread now asking, and " other-env " a different one.
        out.push_back(c.name + (c.env == env ? " env " : " other-env ") + c.activity + " " + c.bundle + " " +
                      std::to_string(c.requestCode) + " " + std::to_string(c.resultCode));
    }
    return toArray(env, out);
}

// Calls that return a value add a line to the result. The void ones leave no line of their own, so
// they show here only through a pending exception.
JNIEXPORT jobjectArray JNICALL JNI_NAME(NativeCheck, callJavaSide)(JNIEnv* env, jclass) {
    using platform::JavaSide;
    std::vector<std::string> out;
    out.push_back("manufacturer " + JavaSide::getManufacturer());
    out.push_back("model " + JavaSide::getModel());
    out.push_back("screen " + std::to_string(JavaSide::getScreenRealWidth()) + "x" +
                  std::to_string(JavaSide::getScreenRealHeight()));
    // If only the first package is installed, this reads "installed true false".
    out.push_back(std::string("installed ") +
                  (JavaSide::isAppInstalled("com.corvu.fendal") ? "true" : "false") +
                  (JavaSide::isAppInstalled("x.y") ? " true" : " false"));
    JavaSide::installApp("com.corvu.fendal");  // missing: skipped
    out.push_back(std::string("facebook ") + (JavaSide::openFacebookPage() ? "true" : "false"));
    JavaSide::vibrate(10);
    // The two escaped bytes are é in UTF-8, so the caption takes non-ASCII text across JNI.
    JavaSide::shareImg("/w/p.png", "caption \xc3\xa9");
    std::string url = JavaSide::getUrlScheme();
    JavaSide::setUrlScheme("");
    // The url copy was taken before the set, so the line shows the scheme on both sides of it.
    out.push_back("url " + url + " then " + JavaSide::getUrlScheme());
    auto setRenderMode = JavaSide::findSetRenderMode();
    bool a = static_cast<bool>(setRenderMode);
    if (a) setRenderMode(1);
    // The second lookup overwrites the first result, which is why its outcome was saved in a.
    setRenderMode = JavaSide::findSetRenderMode();
    bool b = static_cast<bool>(setRenderMode);
    if (b) setRenderMode(0);
    out.push_back(std::string("renderMode ") + (a ? "true" : "false") + (b ? " true" : " false"));
    if (env->ExceptionCheck()) out.push_back("pending exception");
    return toArray(env, out);
}

}  // extern "C"
