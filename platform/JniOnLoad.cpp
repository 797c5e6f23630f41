#include <jni.h>

#include "platform/JniHelper.h"

// The Java VM calls this when it loads the game's library.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    platform::JniHelper::setJavaVM(vm);
    return JNI_VERSION_1_6;
}
