/*
 * Forwards analytics calls to a plugin object looked up when the singleton is first built, or
 * writes them to the engine log when there is none. The constructor settles that choice in one
 * pointer, and the forwarding methods test it on each call, so callers need no check of their own.
 */
#include "Classes/GoogleAnalytics.h"

#include "BuildSettings.h"
#include "engine/base/Log.h"
#include "platform/PluginManager.h"
#include "platform/ProtocolAnalytics.h"

GoogleAnalytics* GoogleAnalytics::getInstance() {
    // The first call builds the object, so it also loads the plugin and starts the session.
    static GoogleAnalytics* instance = new GoogleAnalytics();
    return instance;
}

GoogleAnalytics::GoogleAnalytics() : _analytics(nullptr) {
    platform::PluginProtocol* plugin =
        platform::PluginManager::getInstance()->loadPlugin("GoogleAnalyticsPlugin");
    // The cast gives null for a null plugin and for one of another type, so one test covers both.
    _analytics = dynamic_cast<platform::ProtocolAnalytics*>(plugin);
    if (_analytics) {
        _analytics->startSession(PULO_ANALYTICS_ID);
    } else {
        engine::log("cannot create GoogleAnalytics plugin!");
    }
}

void GoogleAnalytics::logEvent(const std::string& eventName) {
    if (_analytics) {
        _analytics->logEvent(eventName);
    } else {
        engine::log("GA.logEvent: %s", eventName.c_str());
    }
}

void GoogleAnalytics::logEvent(const std::string& eventName,
                               const std::map<std::string, std::string>& params) {
    if (_analytics) {
        _analytics->logEvent(eventName, params);
    } else {
        // Only the name reaches the log here; the parameters are dropped.
        engine::log("GA.logEvent: %s", eventName.c_str());
    }
}

void GoogleAnalytics::logError(const std::string& errorId, const std::string& message) {
    if (_analytics) {
        _analytics->logError(errorId, message);
    } else {
        engine::log("GA.logError: %s %s", errorId.c_str(), message.c_str());
    }
}

void GoogleAnalytics::logTimedEventBegin(const std::string& eventName) {
    if (_analytics) {
        _analytics->logTimedEventBegin(eventName);
    } else {
        engine::log("GA.logTimedEventBegin: %s", eventName.c_str());
    }
}

void GoogleAnalytics::logTimedEventEnd(const std::string& eventName) {
    if (_analytics) {
        _analytics->logTimedEventEnd(eventName);
    } else {
        engine::log("GA.logTimedEventEnd: %s", eventName.c_str());
    }
}

void GoogleAnalytics::setScreenName(const std::string& screen) {
    // Screen "Title" becomes the event "SetScreenName:Title", with logEvent's fallback.
    logEvent("SetScreenName:" + screen);
}
