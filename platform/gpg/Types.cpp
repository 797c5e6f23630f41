/*
 * Turns the SDK's status and type values into names for messages, and writes its log lines to the
 * engine log. The name functions each look up a static table through nameOf.
 */
#include "platform/gpg/Types.h"

#include <map>

#include "engine/base/Log.h"

namespace gpg {

namespace {

// The result refers either to an entry of the map passed in or to kUnknown, so the map must
// outlive the use of the name; the callers pass static ones. AuthStatus value 2, for example, has
// no entry and gives "UNKNOWN".
const std::string& nameOf(const std::map<int32_t, std::string>& names, int32_t value) {
    static const std::string kUnknown = "UNKNOWN";
    auto it = names.find(value);
    return it == names.end() ? kUnknown : it->second;
}

}  // namespace

const std::string& DebugString(AuthStatus status) {
    static const std::map<int32_t, std::string> kNames = {
        {1, "VALID"},
        {-2, "ERROR_INTERNAL"},
        {-3, "ERROR_NOT_AUTHORIZED"},
        {-4, "ERROR_VERSION_UPDATE_REQUIRED"},
        {-5, "ERROR_TIMEOUT"},
    };
    return nameOf(kNames, static_cast<int32_t>(status));
}

const std::string& DebugString(ResponseStatus status) {
    static const std::map<int32_t, std::string> kNames = {
        {1, "VALID"},           {2, "VALID_BUT_STALE"},       {-1, "ERROR_LICENSE_CHECK_FAILED"},
        {-2, "ERROR_INTERNAL"}, {-3, "ERROR_NOT_AUTHORIZED"}, {-4, "ERROR_VERSION_UPDATE_REQUIRED"},
        {-5, "ERROR_TIMEOUT"},
    };
    return nameOf(kNames, static_cast<int32_t>(status));
}

const std::string& DebugString(SnapshotOpenStatus status) {
    static const std::map<int32_t, std::string> kNames = {
        {1, "VALID"},           {3, "VALID_WITH_CONFLICT"},
        {-2, "ERROR_INTERNAL"}, {-3, "ERROR_NOT_AUTHORIZED"},
        {-5, "ERROR_TIMEOUT"},  {-4000, "ERROR_SNAPSHOT_NOT_FOUND"},
    };
    return nameOf(kNames, static_cast<int32_t>(status));
}

const std::string& DebugString(AchievementType type) {
    static const std::map<int32_t, std::string> kNames = {{1, "STANDARD"}, {2, "INCREMENTAL"}};
    return nameOf(kNames, static_cast<int32_t>(type));
}

void DEFAULT_ON_LOG(LogLevel level, const std::string& message) {
    // The message goes in as an argument and not as the format, so a percent sign in it is printed
    // as it stands.
    engine::log("gpg[%d]: %s", static_cast<int>(level), message.c_str());
}

}  // namespace gpg
