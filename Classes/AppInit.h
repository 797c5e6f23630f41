#pragma once

#include <jni.h>

// Called once by the start-up, after the GL view exists and before the launch hook. Linux runners
// pass (nullptr, nullptr).
extern "C" void appInit(JNIEnv* env, jobject activity);
