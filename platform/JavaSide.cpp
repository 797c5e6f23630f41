/*
 * Wraps calls into two Java classes. A function builds a lookup object from class path, method
 * name and signature, uses it if the method was found, and drops it on return, so nothing is
 * cached between calls. findSetRenderMode differs: it hands the lookup to the caller inside a
 * function object.
 */
#include "platform/JavaSide.h"

#include <memory>

#include "BuildSettings.h"
#include "platform/JniHelper.h"

namespace platform {

namespace {

// A signature picks the Java overload in the lookup and is parsed again at the call, to check the
// arguments and the wanted return type.
const char* const kSigVoidLong = "(J)V";
const char* const kSigString = "()Ljava/lang/String;";
const char* const kSigInt = "()I";
const char* const kSigBool = "()Z";
const char* const kSigVoidString = "(Ljava/lang/String;)V";

}  // namespace

// Slashes separate the parts, as FindClass expects: a package of "a/b" gives "a/b/Utils". A
// registered desktop function needs this exact string in its key.
std::string JavaSide::utilsClass() {
    return std::string(PULO_JAVA_PACKAGE) + "/Utils";
}

std::string JavaSide::activityClass() {
    return std::string(PULO_JAVA_PACKAGE) + "/AppActivity";
}

void JavaSide::vibrate(int64_t milliseconds) {
    JavaStaticMethod m(utilsClass(), "vibrate", kSigVoidLong);
    if (m.found()) m.callVoid({milliseconds});
}

std::string JavaSide::getManufacturer() {
    JavaStaticMethod m(utilsClass(), "getManufacturer", kSigString);
    return m.found() ? m.callString({}, "") : "";
}

std::string JavaSide::getModel() {
    JavaStaticMethod m(utilsClass(), "getModel", kSigString);
    return m.found() ? m.callString({}, "") : "";
}

int JavaSide::getScreenRealWidth() {
    JavaStaticMethod m(utilsClass(), "getScreenRealWidth", kSigInt);
    return m.found() ? m.callInt({}, 0) : 0;
}

int JavaSide::getScreenRealHeight() {
    JavaStaticMethod m(utilsClass(), "getScreenRealHeight", kSigInt);
    return m.found() ? m.callInt({}, 0) : 0;
}

void JavaSide::shareImg(const std::string& imagePath, const std::string& caption) {
    JavaStaticMethod m(utilsClass(), "shareImg", "(Ljava/lang/String;Ljava/lang/String;)V");
    if (m.found()) m.callVoid({imagePath, caption});
}

bool JavaSide::isAppInstalled(const std::string& packageId) {
    JavaStaticMethod m(utilsClass(), "isAppInstalled", "(Ljava/lang/String;)Z");
    // False can also mean that the method is missing or threw.
    return m.found() ? m.callBool({packageId}, false) : false;
}

void JavaSide::installApp(const std::string& packageId) {
    JavaStaticMethod m(utilsClass(), "installApp", kSigVoidString);
    if (m.found()) m.callVoid({packageId});
}

bool JavaSide::openFacebookPage() {
    JavaStaticMethod m(utilsClass(), "openFacebookPage", kSigBool);
    return m.found() ? m.callBool({}, false) : false;
}

std::string JavaSide::getUrlScheme() {
    JavaStaticMethod m(activityClass(), "getUrlScheme", kSigString);
    return m.found() ? m.callString({}, "") : "";
}

void JavaSide::setUrlScheme(const std::string& url) {
    JavaStaticMethod m(activityClass(), "setUrlScheme", kSigVoidString);
    if (m.found()) m.callVoid({url});
}

std::function<void(int64_t)> JavaSide::findSetRenderMode() {
    // Shared, because std::function needs a copyable target and JavaStaticMethod cannot be copied.
    auto m = std::make_shared<JavaStaticMethod>(activityClass(), "setRenderMode", kSigVoidLong);
    if (!m->found()) return {};
    // On JNI the captured environment and class reference belong to the current thread and native
    // call, so invoke this before control returns to Java.
    return [m](int64_t mode) { m->callVoid({mode}); };
}

}  // namespace platform
