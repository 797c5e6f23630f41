#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The game-service SDK's value types, as the game uses them.
namespace gpg {

enum class AuthOperation : int32_t { SIGN_IN = 1, SIGN_OUT = 2 };

enum class AuthStatus : int32_t {
    VALID = 1,
    ERROR_INTERNAL = -2,
    ERROR_NOT_AUTHORIZED = -3,
    ERROR_VERSION_UPDATE_REQUIRED = -4,
    ERROR_TIMEOUT = -5,
};

enum class ResponseStatus : int32_t {
    VALID = 1,
    VALID_BUT_STALE = 2,
    ERROR_LICENSE_CHECK_FAILED = -1,
    ERROR_INTERNAL = -2,
    ERROR_NOT_AUTHORIZED = -3,
    ERROR_VERSION_UPDATE_REQUIRED = -4,
    ERROR_TIMEOUT = -5,
};

// The open of a snapshot: a conflict is a success whose metadata is not valid.
enum class SnapshotOpenStatus : int32_t {
    VALID = 1,
    VALID_WITH_CONFLICT = 3,
    ERROR_INTERNAL = -2,
    ERROR_NOT_AUTHORIZED = -3,
    ERROR_TIMEOUT = -5,
    ERROR_SNAPSHOT_NOT_FOUND = -4000,
};

enum class LogLevel : int32_t { VERBOSE = 1, INFO = 2, WARNING = 3, ERROR = 4 };

enum class SnapshotConflictPolicy : int32_t {
    MANUAL = 1,
    LONGEST_PLAYTIME = 2,
    LAST_KNOWN_GOOD = 3,
    MOST_RECENTLY_MODIFIED = 4,
};

enum class AchievementType : int32_t { STANDARD = 1, INCREMENTAL = 2 };

inline bool IsSuccess(ResponseStatus status) {
    return static_cast<int32_t>(status) > 0;
}
inline bool IsSuccess(AuthStatus status) {
    return static_cast<int32_t>(status) > 0;
}
inline bool IsSuccess(SnapshotOpenStatus status) {
    return static_cast<int32_t>(status) > 0;
}

// The enumerator's name; "UNKNOWN" for a value outside the enumeration.
const std::string& DebugString(AuthStatus status);
const std::string& DebugString(ResponseStatus status);
const std::string& DebugString(SnapshotOpenStatus status);
const std::string& DebugString(AchievementType type);

using OnLogCallback = std::function<void(LogLevel level, const std::string& message)>;
using AuthActionStartedCallback = std::function<void(AuthOperation op)>;
using AuthActionFinishedCallback = std::function<void(AuthOperation op, AuthStatus status)>;

// The SDK's default log function: writes to the engine log.
void DEFAULT_ON_LOG(LogLevel level, const std::string& message);

}  // namespace gpg
