#pragma once

#include <functional>
#include <string>

namespace engine {

// One call, one line. Callable from any thread. The sink gets the formatted text with no prefix
// and no trailing newline.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string& line)>;

// Replaces where lines go (stderr by default). An empty sink restores the default. Tests use it
// to capture exact lines.
void setLogSink(LogSink sink);

// Logs "Assert failed: <msg>" and then "<file> <function>:<line>". Never aborts.
void assertFailed(const char* msg, const char* file, const char* function, int line);

}  // namespace engine

// The caller carries on with its own fallback after a failed assertion.
#define ENGINE_ASSERT(cond, msg)                                                  \
    do {                                                                          \
        if (!(cond)) ::engine::assertFailed((msg), __FILE__, __func__, __LINE__); \
    } while (0)
