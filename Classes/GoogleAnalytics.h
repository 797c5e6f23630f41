#pragma once

#include <map>
#include <string>

namespace platform {
class ProtocolAnalytics;
}

// The one door to the analytics service. Without the plugin every call still works and only
// writes its event to the log. Main thread only.
class GoogleAnalytics {
public:
    static GoogleAnalytics* getInstance();

    void logEvent(const std::string& eventName);
    // An empty map is still sent as a map.
    void logEvent(const std::string& eventName, const std::map<std::string, std::string>& params);
    void logError(const std::string& errorId, const std::string& message);
    void logTimedEventBegin(const std::string& eventName);
    void logTimedEventEnd(const std::string& eventName);
    // Screen views are events named "SetScreenName:" + screen.
    void setScreenName(const std::string& screen);

private:
    GoogleAnalytics();

    platform::ProtocolAnalytics* _analytics;
};
