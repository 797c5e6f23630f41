#pragma once

#include <jni.h>

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// One argument or result of a static Java call. The types are the ones the game's signatures use:
// Z (bool), I (int32), J (int64), Ljava/lang/String; (string); V gives no value.
using JavaValue = std::variant<std::monostate, bool, int32_t, int64_t, std::string>;
using JavaArgs = std::vector<JavaValue>;
// A desktop or test stand-in for one static Java method.
using JavaFunction = std::function<JavaValue(const JavaArgs& args)>;

// Static Java calls by class path, method name and JNI signature. Two back ends: the JDK's JNI when
// a Java VM is attached, else a registry of C++ functions keyed by (class, method, signature).
// A method that cannot be found is reported as missing and the caller's default applies.
// Main thread only (the registry itself is locked, so tests may fill it from anywhere).
class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The calling thread's environment, attaching it when needed; null without a VM.
    static JNIEnv* getEnv();

    // Keeps a global reference to the activity (null clears it). Without a VM the handle is kept
    // as it is, so Linux runs can pass opaque values.
    static void setActivity(jobject activity);
    static jobject getActivity();

    static std::string jstring2string(JNIEnv* env, jstring str);

    // Desktop back end. Registering the same key again replaces the function.
    static void registerStaticMethod(const std::string& className, const std::string& method,
                                     const std::string& signature, JavaFunction fn);
    static void unregisterStaticMethod(const std::string& className, const std::string& method,
                                       const std::string& signature);
    static void clearRegistry();
};

// A looked-up static method. It holds the class reference until it goes out of scope.
class JavaStaticMethod {
public:
    JavaStaticMethod(const std::string& className, const std::string& method, const std::string& signature);
    ~JavaStaticMethod();
    JavaStaticMethod(const JavaStaticMethod&) = delete;
    JavaStaticMethod& operator=(const JavaStaticMethod&) = delete;

    bool found() const { return _found; }
    const std::string& signature() const { return _signature; }

    // Each returns the default when the method is missing, the arguments do not fit the signature,
    // the result has another type, or the Java side threw (the exception is cleared).
    void callVoid(const JavaArgs& args = {});
    std::string callString(const JavaArgs& args = {}, const std::string& defaultValue = "");
    bool callBool(const JavaArgs& args = {}, bool defaultValue = false);
    int32_t callInt(const JavaArgs& args = {}, int32_t defaultValue = 0);

private:
    JavaValue call(const JavaArgs& args, char returnType);
    JavaValue callJni(const JavaArgs& args, char returnType);

    std::string _className;
    std::string _method;
    std::string _signature;
    bool _found = false;
    JavaFunction _fn;
    JNIEnv* _env = nullptr;
    jclass _class = nullptr;
    jmethodID _methodID = nullptr;
};

// The parameter type codes of a JNI signature ('Z', 'I', 'J', 'S' for String, '?' for others) and
// its return code ('V', 'Z', 'I', 'J', 'S', '?'). False when the text is not a signature.
bool parseJniSignature(const std::string& signature, std::string* params, char* returnType);

}  // namespace platform
