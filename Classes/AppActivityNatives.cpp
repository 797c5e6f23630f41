// The native methods of the app's activity: its lifecycle goes to the game-service SDK unchanged.
#include "Classes/AppActivityNatives.h"

#include <jni.h>

#include "engine/Director.h"
#include "engine/RenderMode.h"
#include "platform/JniNames.h"
#include "platform/gpg/Gpg.h"

extern "C" {

// The unused second argument is the handle JNI passes to each native method; the activity the SDK
// needs comes as an argument of its own. Android gives a null savedInstanceState on a first
// creation, and it goes on unchecked.
JNIEXPORT void JNICALL JNI_NAME(AppActivity, nativeOnActivityCreated)(JNIEnv* env, jobject /*cls*/,
                                                                      jobject activity,
                                                                      jobject savedInstanceState) {
    gpg::AndroidSupport::OnActivityCreated(env, activity, savedInstanceState);
}

JNIEXPORT void JNICALL JNI_NAME(AppActivity, nativeOnActivityDestroyed)(JNIEnv* env, jobject /*cls*/,
                                                                        jobject activity) {
    gpg::AndroidSupport::OnActivityDestroyed(env, activity);
}

JNIEXPORT void JNICALL JNI_NAME(AppActivity, nativeOnActivityPaused)(JNIEnv* env, jobject /*cls*/,
                                                                     jobject activity) {
    gpg::AndroidSupport::OnActivityPaused(env, activity);
}

JNIEXPORT void JNICALL JNI_NAME(AppActivity, nativeOnActivityResumed)(JNIEnv* env, jobject /*cls*/,
                                                                      jobject activity) {
    gpg::AndroidSupport::OnActivityResumed(env, activity);
}

// The SDK gets the caller's own outState, not a copy, so whatever it puts there lands in the
// bundle the activity is saving.
JNIEXPORT void JNICALL JNI_NAME(AppActivity, nativeOnActivitySaveInstanceState)(JNIEnv* env, jobject /*cls*/,
                                                                                jobject activity,
                                                                                jobject outState) {
    gpg::AndroidSupport::OnActivitySaveInstanceState(env, activity, outState);
}

JNIEXPORT void JNICALL JNI_NAME(AppActivity, nativeOnActivityStarted)(JNIEnv* env, jobject /*cls*/,
                                                                      jobject activity) {
    gpg::AndroidSupport::OnActivityStarted(env, activity);
}

JNIEXPORT void JNICALL JNI_NAME(AppActivity, nativeOnActivityStopped)(JNIEnv* env, jobject /*cls*/,
                                                                      jobject activity) {
    gpg::AndroidSupport::OnActivityStopped(env, activity);
}

// There is no filter on requestCode here: whatever result the Java side sends reaches the SDK. In
// Android, data is null when the finished activity returned none, and it is passed on as it is.
JNIEXPORT void JNICALL JNI_NAME(AppActivity, nativeOnActivityResult)(JNIEnv* env, jobject /*cls*/,
                                                                     jobject activity, jint requestCode,
                                                                     jint resultCode, jobject data) {
    gpg::AndroidSupport::OnActivityResult(env, activity, requestCode, resultCode, data);
}

}  // extern "C"

extern "C" {

// Both frame entry points drive the same director, so each sets its own mode on every call, before
// mainLoop; otherwise a frame would run in the mode the other one left. Mode 1 goes with the
// frames that run the scheduler only.
JNIEXPORT void JNICALL JNI_NAME(AppActivity, nativeMainLoop)(JNIEnv* /*env*/, jobject /*cls*/) {
    set_draw_call_render_mode(1);
    engine::Director::getInstance()->mainLoop();
}

// Mode 0 brings back full frames after a nativeMainLoop call has set 1.
JNIEXPORT void JNICALL JNI_NAME(EngineRenderer, nativeRender)(JNIEnv* /*env*/, jobject /*cls*/) {
    set_draw_call_render_mode(0);
    engine::Director::getInstance()->mainLoop();
}

}  // extern "C"
