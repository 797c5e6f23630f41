#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ProtocolAds.h"
#include "platform/ProtocolAnalytics.h"

namespace testing_support {

// Records every analytics call in order, keeping "no map" apart from "empty map".
class FakeAnalytics : public platform::ProtocolAnalytics {
public:
    struct Call {
        std::string op;  // "startSession", "logEvent", "logError", "logTimedEventBegin", "logTimedEventEnd"
        std::string name;
        std::string message;  // logError only
        bool hasParams = false;
        platform::LogEventParamMap params;
    };

    void startSession(const std::string& trackingId) override;
    void logEvent(const std::string& eventName) override;
    void logEvent(const std::string& eventName, const platform::LogEventParamMap& params) override;
    void logError(const std::string& errorId, const std::string& message) override;
    void logTimedEventBegin(const std::string& eventName) override;
    void logTimedEventEnd(const std::string& eventName) override;

    std::vector<Call> calls;
    std::string sessionId;
    int sessionCount = 0;
};

// Records configure, listener, show, hide and spend calls in order; fires results on demand on
// the calling (main) thread, in any order the test likes.
class FakeAds : public platform::ProtocolAds {
public:
    struct Call {
        std::string op;  // "configDeveloperInfo", "setAdsListener", "showAds", "hideAds", "spendPoints"
        std::map<std::string, std::string> info;
        int number = 0;  // show position or spent points
        platform::AdsListener* listener = nullptr;
    };

    void configDeveloperInfo(const platform::TAdsDeveloperInfo& info) override;
    void setAdsListener(platform::AdsListener* listener) override;
    platform::AdsListener* getAdsListener() const override { return _listener; }
    void showAds(const platform::TAdsInfo& params, int position) override;
    void hideAds(const platform::TAdsInfo& params) override;
    void spendPoints(int points) override;

    using Result = std::pair<int, std::string>;

    // Delivers one result to the listener (none set: nothing happens). Any code and message, in
    // any order: duplicate closes, a reward after the close, unknown codes, a close without a show.
    void fire(int code, const std::string& msg);
    // Delivers each in turn, as a plugin reporting a whole sequence at once.
    void fire(const std::vector<Result>& results);

    std::vector<Call> calls;

private:
    platform::AdsListener* _listener = nullptr;
};

// A plugin of neither kind, for the "wrong kind" case.
class FakeOtherPlugin : public platform::PluginProtocol {};

// Factories in the plugin manager for a name. The fakes are owned by the manager; get them with
// loadFake<T>(name) (which loads them on first use).
void installFakeAnalytics(const std::string& name = "GoogleAnalyticsPlugin");
void installFakeAds(const std::string& name);
void installOtherPlugin(const std::string& name);
void installNullPlugin(const std::string& name);

template <typename T>
T* loadFake(const std::string& name);

}  // namespace testing_support

#include "platform/PluginManager.h"

template <typename T>
T* testing_support::loadFake(const std::string& name) {
    return dynamic_cast<T*>(platform::PluginManager::getInstance()->loadPlugin(name));
}
