/*
 * Runs static Java methods through JNI, or through registered C++ functions when there is no Java
 * environment. The JavaStaticMethod constructor picks the back end and resolves the method; the
 * typed callers then go through call, which checks the signature against the wanted return type
 * and the arguments before either back end runs. A failed call comes back as an empty JavaValue,
 * which the typed callers turn into the default. The VM, the activity and the registry share one
 * non-recursive mutex, so code holding it must not call a function that locks it.
 */
#include "platform/JniHelper.h"

#include <map>
#include <mutex>
#include <tuple>

#include "engine/base/Log.h"

namespace platform {

namespace {

using Key = std::tuple<std::string, std::string, std::string>;

// The activity is a global reference when it was set with an environment, otherwise the raw
// handle. The signature is part of the registry key, so overloads of one method can be registered
// side by side.
struct State {
    std::mutex mutex;
    JavaVM* vm = nullptr;
    jobject activity = nullptr;
    std::map<Key, JavaFunction> registry;
};

State& state() {
    // Built on first use, so it is ready even for registrations made during static initialisation.
    static State s;
    return s;
}

// The type is one parameter code from parseJniSignature. An int32 is accepted for 'J' because
// widening loses nothing, while an int64 for 'I' is refused, and '?' matches no value. callJni
// depends on this check: its std::get would throw on a mismatch.
bool argFits(const JavaValue& v, char type) {
    switch (type) {
        case 'Z':
            return std::holds_alternative<bool>(v);
        case 'I':
            return std::holds_alternative<int32_t>(v);
        case 'J':
            return std::holds_alternative<int64_t>(v) || std::holds_alternative<int32_t>(v);
        case 'S':
            return std::holds_alternative<std::string>(v);
        default:
            return false;
    }
}

}  // namespace

// Walks the text once and adds one code per parameter, so positions in params match positions in
// the argument list. "(Ljava/lang/String;[IJ)Z" gives "S?J" and 'Z'. The outputs are written only
// on success, and either pointer may be null.
bool parseJniSignature(const std::string& sig, std::string* params, char* returnType) {
    if (sig.size() < 3 || sig[0] != '(') return false;
    std::string p;
    size_t i = 1;
    while (i < sig.size() && sig[i] != ')') {
        char c = sig[i];
        if (c == 'L') {
            size_t end = sig.find(';', i);
            if (end == std::string::npos) return false;
            p += sig.compare(i, end - i + 1, "Ljava/lang/String;") == 0 ? 'S' : '?';
            i = end + 1;
        } else if (c == '[') {
            // Arrays are not passed by the game; skip the element type.
            while (i < sig.size() && sig[i] == '[') ++i;
            if (i < sig.size() && sig[i] == 'L') {
                size_t end = sig.find(';', i);
                if (end == std::string::npos) return false;
                // Stops on the ';' so that the shared step below moves past the element type, just
                // as it does for a one-letter one.
                i = end;
            }
            ++i;
            p += '?';
        } else if (std::string("ZBCSIJFD").find(c) != std::string::npos) {
            p += (c == 'Z' || c == 'I' || c == 'J') ? c : '?';
            ++i;
        } else {
            return false;
        }
    }
    // Also catches a text that ends inside an array type: "([[" leaves i at 4 for a size of 3, and
    // sig[i] is then not read.
    if (i >= sig.size() || sig[i] != ')') return false;
    std::string ret = sig.substr(i + 1);
    char r;
    if (ret == "V" || ret == "Z" || ret == "I" || ret == "J") {
        r = ret[0];
    } else if (ret == "Ljava/lang/String;") {
        r = 'S';
    } else if (!ret.empty()) {
        // No typed caller asks for '?', so call refuses a method with such a return type.
        r = '?';
    } else {
        return false;
    }
    if (params) *params = p;
    if (returnType) *returnType = r;
    return true;
}

void JniHelper::setJavaVM(JavaVM* vm) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().vm = vm;
}

JavaVM* JniHelper::getJavaVM() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().vm;
}

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = getJavaVM();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // A thread created in native code has no environment until it is attached; for one the VM
    // already knows, GetEnv succeeds and this branch is skipped.
    if (rc == JNI_EDETACHED) {
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
            engine::log("JniHelper: failed to attach the thread to the Java VM");
            return nullptr;
        }
    } else if (rc != JNI_OK) {
        engine::log("JniHelper: failed to get the JNI environment (%d)", static_cast<int>(rc));
        return nullptr;
    }
    return env;
}

void JniHelper::setActivity(jobject activity) {
    // Fetched before locking, because getEnv takes the same mutex through getJavaVM and would
    // deadlock.
    JNIEnv* env = getEnv();
    std::lock_guard<std::mutex> lock(state().mutex);
    if (env) {
        if (state().activity) env->DeleteGlobalRef(state().activity);
        // The reference passed in may be valid only during the current native call; a global one
        // outlasts it.
        state().activity = activity ? env->NewGlobalRef(activity) : nullptr;
    } else {
        state().activity = activity;
    }
}

jobject JniHelper::getActivity() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().activity;
}

std::string JniHelper::jstring2string(JNIEnv* env, jstring str) {
    if (!env || !str) return "";
    const char* chars = env->GetStringUTFChars(str, nullptr);
    if (!chars) return "";
    // Copied before the release, after which chars is no longer valid.
    std::string out(chars);
    env->ReleaseStringUTFChars(str, chars);
    return out;
}

void JniHelper::registerStaticMethod(const std::string& className, const std::string& method,
                                     const std::string& signature, JavaFunction fn) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().registry[Key(className, method, signature)] = std::move(fn);
}

void JniHelper::unregisterStaticMethod(const std::string& className, const std::string& method,
                                       const std::string& signature) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().registry.erase(Key(className, method, signature));
}

void JniHelper::clearRegistry() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().registry.clear();
}

JavaStaticMethod::JavaStaticMethod(const std::string& className, const std::string& method,
                                   const std::string& signature)
    : _className(className), _method(method), _signature(signature) {
    _env = JniHelper::getEnv();
    // With an environment the registry is not consulted, even when the Java lookup fails.
    if (_env) {
        _class = _env->FindClass(className.c_str());
        if (!_class) {
            // A missing class leaves a pending exception; the caller's default applies.
            _env->ExceptionClear();
            engine::log("Failed to find class %s", className.c_str());
            return;
        }
        _methodID = _env->GetStaticMethodID(_class, method.c_str(), signature.c_str());
        if (!_methodID) {
            // The failed lookup left an exception pending, which would disturb later JNI calls.
            // _class stays set, and the destructor releases it.
            _env->ExceptionClear();
            engine::log("Failed to find static method id of %s", method.c_str());
            return;
        }
        _found = true;
        return;
    }
    std::lock_guard<std::mutex> lock(state().mutex);
    auto it = state().registry.find(Key(className, method, signature));
    // An empty function under the key counts as missing, since calling it would throw.
    if (it != state().registry.end() && it->second) {
        // A copy, so replacing or unregistering the entry later does not affect this object, and
        // call can run it without the lock.
        _fn = it->second;
        _found = true;
    }
}

JavaStaticMethod::~JavaStaticMethod() {
    if (_env && _class) _env->DeleteLocalRef(_class);
}

JavaValue JavaStaticMethod::call(const JavaArgs& args, char wantedReturn) {
    if (!_found) return {};
    std::string params;
    char ret = 0;
    if (!parseJniSignature(_signature, &params, &ret) || ret != wantedReturn) {
        engine::log("JniHelper: %s.%s %s does not return the asked type", _className.c_str(), _method.c_str(),
                    _signature.c_str());
        return {};
    }
    // Sizes are compared first, which keeps params[i] in range. With params "SS", a single string
    // is refused for its count, and a string followed by an int32 for its second type.
    bool fits = params.size() == args.size();
    for (size_t i = 0; fits && i < args.size(); ++i) fits = argFits(args[i], params[i]);
    if (!fits) {
        engine::log("JniHelper: arguments do not fit %s.%s %s", _className.c_str(), _method.c_str(),
                    _signature.c_str());
        return {};
    }
    // Here _found guarantees the back end's data: with _env, _class and _methodID are set; without
    // it, _fn holds a function.
    if (_env) return callJni(args, ret);
    return _fn(args);
}

JavaValue JavaStaticMethod::callJni(const JavaArgs& args, char ret) {
    std::vector<jvalue> values(args.size());
    // Local references made for string arguments. The Java call reads them through values, so they
    // are released only after it.
    std::vector<jstring> strings;
    std::string params;
    parseJniSignature(_signature, &params, nullptr);
    for (size_t i = 0; i < args.size(); ++i) {
        const JavaValue& a = args[i];
        switch (params[i]) {
            case 'Z':
                values[i].z = std::get<bool>(a) ? JNI_TRUE : JNI_FALSE;
                break;
            case 'I':
                values[i].i = std::get<int32_t>(a);
                break;
            case 'J':
                // Both integer types end up in the 64-bit member, the one read for a 'J'
                // parameter.
                values[i].j =
                    std::holds_alternative<int64_t>(a) ? std::get<int64_t>(a) : std::get<int32_t>(a);
                break;
            case 'S': {
                jstring s = _env->NewStringUTF(std::get<std::string>(a).c_str());
                strings.push_back(s);
                values[i].l = s;
                break;
            }
        }
    }
    const jvalue* argv = values.empty() ? nullptr : values.data();
    JavaValue result;
    switch (ret) {
        case 'V':
            _env->CallStaticVoidMethodA(_class, _methodID, argv);
            break;
        case 'Z':
            result = _env->CallStaticBooleanMethodA(_class, _methodID, argv) == JNI_TRUE;
            break;
        case 'I':
            result = static_cast<int32_t>(_env->CallStaticIntMethodA(_class, _methodID, argv));
            break;
        case 'J':
            result = static_cast<int64_t>(_env->CallStaticLongMethodA(_class, _methodID, argv));
            break;
        case 'S': {
            jobject o = _env->CallStaticObjectMethodA(_class, _methodID, argv);
            // Most JNI functions must not be called while an exception is pending, so the text is
            // read only when there is none. A null from Java becomes "", not the caller's default.
            if (!_env->ExceptionCheck()) result = JniHelper::jstring2string(_env, static_cast<jstring>(o));
            if (o) _env->DeleteLocalRef(o);
            break;
        }
    }
    // Remembered because ExceptionClear wipes the state. Whatever a throwing call returned has no
    // meaning, so result is dropped below.
    bool threw = _env->ExceptionCheck();
    if (threw) {
        _env->ExceptionDescribe();
        _env->ExceptionClear();
    }
    for (jstring s : strings) _env->DeleteLocalRef(s);
    if (threw) {
        engine::log("JniHelper: %s.%s threw", _className.c_str(), _method.c_str());
        return {};
    }
    return result;
}

void JavaStaticMethod::callVoid(const JavaArgs& args) {
    call(args, 'V');
}

std::string JavaStaticMethod::callString(const JavaArgs& args, const std::string& defaultValue) {
    JavaValue v = call(args, 'S');
    // Null both for the empty value of a failed call and for a registered function that returned
    // another type; either way the default applies.
    const std::string* s = std::get_if<std::string>(&v);
    return s ? *s : defaultValue;
}

bool JavaStaticMethod::callBool(const JavaArgs& args, bool defaultValue) {
    JavaValue v = call(args, 'Z');
    const bool* b = std::get_if<bool>(&v);
    // A false from Java is a held bool and is returned as it is, so a default of true applies only
    // when no bool came back.
    return b ? *b : defaultValue;
}

int32_t JavaStaticMethod::callInt(const JavaArgs& args, int32_t defaultValue) {
    JavaValue v = call(args, 'I');
    const int32_t* i = std::get_if<int32_t>(&v);
    return i ? *i : defaultValue;
}

}  // namespace platform
