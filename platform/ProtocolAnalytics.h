#pragma once

#include <map>
#include <string>

#include "platform/PluginProtocol.h"

namespace platform {

using LogEventParamMap = std::map<std::string, std::string>;

// The analytics service. An event without a map and an event with an empty map are different
// calls. No result is reported back.
class ProtocolAnalytics : public PluginProtocol {
public:
    virtual void startSession(const std::string& trackingId) = 0;
    virtual void logEvent(const std::string& eventName) = 0;
    virtual void logEvent(const std::string& eventName, const LogEventParamMap& params) = 0;
    virtual void logError(const std::string& errorId, const std::string& message) = 0;
    virtual void logTimedEventBegin(const std::string& eventName) = 0;
    virtual void logTimedEventEnd(const std::string& eventName) = 0;
};

}  // namespace platform
