/*
 * Implements plugins that record what they are told, and registers factories for them with the
 * plugin manager. Each recorded call becomes one entry in the object's public list, with unused
 * fields left blank, so a test can check both order and arguments. The ads fake also keeps its
 * listener, and the fire methods send results back to it.
 */
#include "tests/support/FakePlugins.h"

namespace testing_support {

void FakeAnalytics::startSession(const std::string& trackingId) {
    // Holds the latest id only, while the count and the list grow with each start.
    sessionId = trackingId;
    ++sessionCount;
    calls.push_back({"startSession", trackingId, "", false, {}});
}

void FakeAnalytics::logEvent(const std::string& eventName) {
    calls.push_back({"logEvent", eventName, "", false, {}});
}

void FakeAnalytics::logEvent(const std::string& eventName, const platform::LogEventParamMap& params) {
    calls.push_back({"logEvent", eventName, "", true, params});
}

void FakeAnalytics::logError(const std::string& errorId, const std::string& message) {
    calls.push_back({"logError", errorId, message, false, {}});
}

void FakeAnalytics::logTimedEventBegin(const std::string& eventName) {
    calls.push_back({"logTimedEventBegin", eventName, "", false, {}});
}

void FakeAnalytics::logTimedEventEnd(const std::string& eventName) {
    calls.push_back({"logTimedEventEnd", eventName, "", false, {}});
}

void FakeAds::configDeveloperInfo(const platform::TAdsDeveloperInfo& info) {
    calls.push_back({"configDeveloperInfo", info, 0, nullptr});
}

void FakeAds::setAdsListener(platform::AdsListener* listener) {
    // Kept as a bare pointer, so the listener must still be alive at the next fire, or have been
    // replaced by null.
    _listener = listener;
    calls.push_back({"setAdsListener", {}, 0, listener});
}

void FakeAds::showAds(const platform::TAdsInfo& params, int position) {
    calls.push_back({"showAds", params, position, nullptr});
}

void FakeAds::hideAds(const platform::TAdsInfo& params) {
    calls.push_back({"hideAds", params, 0, nullptr});
}

void FakeAds::spendPoints(int points) {
    calls.push_back({"spendPoints", {}, points, nullptr});
}

void FakeAds::fire(int code, const std::string& msg) {
    // The text pointer borrows from msg, so a listener that keeps the message beyond this call has
    // to copy it.
    if (_listener) _listener->onAdsResult(code, msg.c_str());
}

void FakeAds::fire(const std::vector<Result>& results) {
    // The listener is looked up again for each result, so one swapped in while handling a result
    // receives the rest.
    for (const auto& r : results) fire(r.first, r.second);
}

void installFakeAnalytics(const std::string& name) {
    platform::PluginManager::getInstance()->registerFactory(name, [] { return new FakeAnalytics(); });
}

void installFakeAds(const std::string& name) {
    platform::PluginManager::getInstance()->registerFactory(name, [] { return new FakeAds(); });
}

void installOtherPlugin(const std::string& name) {
    platform::PluginManager::getInstance()->registerFactory(name, [] { return new FakeOtherPlugin(); });
}

// Covers a plugin that is known by name but cannot be created.
void installNullPlugin(const std::string& name) {
    platform::PluginManager::getInstance()->registerFactory(
        name, []() -> platform::PluginProtocol* { return nullptr; });
}

}  // namespace testing_support
