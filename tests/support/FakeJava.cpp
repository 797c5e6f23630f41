/*
 * Answers static Java calls from canned results. Registration goes through add, which stores a
 * handler in the JNI helper's registry; the handler logs the call in this object and returns its
 * result, and callsOf filters that log by method name.
 */
#include "tests/support/FakeJava.h"

#include "platform/JavaSide.h"

namespace testing_support {

FakeJava::~FakeJava() {
    // The handlers hold this, so they must not outlive the object.
    platform::JniHelper::clearRegistry();
}

void FakeJava::add(const std::string& className, const std::string& method, const std::string& signature,
                   platform::JavaValue result) {
    platform::JniHelper::registerStaticMethod(
        className, method, signature,
        [this, className, method, signature, result = std::move(result)](const platform::JavaArgs& args) {
            _calls.push_back({className, method, signature, args});
            // Returns a copy, so repeated calls get the same answer.
            return result;
        });
}

void FakeJava::addUtils(const std::string& method, const std::string& signature, platform::JavaValue result) {
    add(platform::JavaSide::utilsClass(), method, signature, std::move(result));
}

void FakeJava::addActivity(const std::string& method, const std::string& signature,
                           platform::JavaValue result) {
    add(platform::JavaSide::activityClass(), method, signature, std::move(result));
}

// Matches the name alone, across classes and signatures, in call order.
std::vector<FakeJava::Call> FakeJava::callsOf(const std::string& method) const {
    std::vector<Call> out;
    for (const auto& c : _calls)
        if (c.method == method) out.push_back(c);
    return out;
}

}  // namespace testing_support
