#pragma once

#include "BuildSettings.h"

// The exported name of a native method of a class in the app's Java package:
// JNI_NAME(AppActivity, nativeMainLoop) -> Java_<package with _>_AppActivity_nativeMainLoop.
// The package path must not contain '_' (JNI would need it escaped).
#define PULO_JNI_CAT2(a, b) a##b
#define PULO_JNI_CAT(a, b) PULO_JNI_CAT2(a, b)
#define JNI_NAME(cls, method)                                                               \
    PULO_JNI_CAT(PULO_JNI_CAT(PULO_JNI_CAT(PULO_JNI_CAT(Java_, PULO_JNI_PACKAGE), _), cls), \
                 PULO_JNI_CAT(_, method))
