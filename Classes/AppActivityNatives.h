#pragma once

#include <jni.h>

#include "platform/JniNames.h"

// Declared for Linux callers (tests, runners), which pass a null env and opaque handles.
extern "C" {
JNIEXPORT void JNICALL JNI_NAME(AppActivity, nativeOnActivityCreated)(JNIEnv*, jobject, jobject, jobject);
JNIEXPORT void JNICALL JNI_NAME(AppActivity, nativeOnActivityDestroyed)(JNIEnv*, jobject, jobject);
JNIEXPORT void JNICALL JNI_NAME(AppActivity, nativeOnActivityPaused)(JNIEnv*, jobject, jobject);
JNIEXPORT void JNICALL JNI_NAME(AppActivity, nativeOnActivityResumed)(JNIEnv*, jobject, jobject);
JNIEXPORT void JNICALL JNI_NAME(AppActivity, nativeOnActivitySaveInstanceState)(JNIEnv*, jobject, jobject,
                                                                                jobject);
JNIEXPORT void JNICALL JNI_NAME(AppActivity, nativeOnActivityStarted)(JNIEnv*, jobject, jobject);
JNIEXPORT void JNICALL JNI_NAME(AppActivity, nativeOnActivityStopped)(JNIEnv*, jobject, jobject);
JNIEXPORT void JNICALL JNI_NAME(AppActivity, nativeOnActivityResult)(JNIEnv*, jobject, jobject, jint, jint,
                                                                     jobject);
}

// Frame entry points: the activity's main-loop frames (scheduler only) and the GL renderer's
// frames (full).
extern "C" {
JNIEXPORT void JNICALL JNI_NAME(AppActivity, nativeMainLoop)(JNIEnv*, jobject);
JNIEXPORT void JNICALL JNI_NAME(EngineRenderer, nativeRender)(JNIEnv*, jobject);
}
