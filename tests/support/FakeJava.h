#pragma once

#include <string>
#include <vector>

#include "platform/JniHelper.h"

namespace testing_support {

// Recording stand-ins for static Java methods. Each `add` puts one (class, method, signature) in
// the JNI helper's registry; every call is recorded with its arguments and answered with the
// given result. The registry is cleared when this goes.
class FakeJava {
public:
    struct Call {
        std::string className;
        std::string method;
        std::string signature;
        platform::JavaArgs args;
    };

    FakeJava() = default;
    ~FakeJava();
    FakeJava(const FakeJava&) = delete;
    FakeJava& operator=(const FakeJava&) = delete;

    void add(const std::string& className, const std::string& method, const std::string& signature,
             platform::JavaValue result = {});
    // Shorthands for the app's classes.
    void addUtils(const std::string& method, const std::string& signature, platform::JavaValue result = {});
    void addActivity(const std::string& method, const std::string& signature,
                     platform::JavaValue result = {});

    const std::vector<Call>& calls() const { return _calls; }
    std::vector<Call> callsOf(const std::string& method) const;

private:
    std::vector<Call> _calls;
};

}  // namespace testing_support
