#pragma once

#include <mutex>
#include <string>

#include "platform/ProtocolAnalytics.h"

namespace desktop {

// Appends each call as one JSON object on its own line to <writable>/analytics.jsonl:
// {"call":"logEvent","name":...[,"params":{...}]}, {"call":"startSession","id":...},
// {"call":"logError","id":...,"message":...}, {"call":"logTimedEventBegin"|"logTimedEventEnd","name":...}.
// An event without parameters has no "params" member; one with an empty map has "params":{}.
class DesktopAnalytics : public platform::ProtocolAnalytics {
public:
    explicit DesktopAnalytics(std::string writableDir);

    void startSession(const std::string& trackingId) override;
    void logEvent(const std::string& eventName) override;
    void logEvent(const std::string& eventName, const platform::LogEventParamMap& params) override;
    void logError(const std::string& errorId, const std::string& message) override;
    void logTimedEventBegin(const std::string& eventName) override;
    void logTimedEventEnd(const std::string& eventName) override;

    const std::string& filePath() const { return _path; }

private:
    void append(const char* call, const char* key, const std::string& value,
                const platform::LogEventParamMap* params, const std::string* message = nullptr);

    std::mutex _mutex;
    std::string _path;
};

}  // namespace desktop
