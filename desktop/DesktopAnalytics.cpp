/*
 * Writes analytics calls to a local log instead of sending them anywhere, and registers the
 * desktop plugins. The public methods only pick the call's name and the key for its main value;
 * append then builds the JSON line in memory and adds it to the file under the mutex.
 */
#include "desktop/DesktopAnalytics.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <cstdio>

#include "desktop/DesktopAds.h"
#include "desktop/DesktopPlatform.h"
#include "engine/base/Log.h"
#include "platform/PluginManager.h"

namespace desktop {

// The name is joined as it is, so the directory must end with "/": "/data/" gives
// "/data/analytics.jsonl".
DesktopAnalytics::DesktopAnalytics(std::string writableDir)
    : _path(std::move(writableDir) + "analytics.jsonl") {}

void DesktopAnalytics::startSession(const std::string& trackingId) {
    append("startSession", "id", trackingId, nullptr);
}

void DesktopAnalytics::logEvent(const std::string& eventName) {
    append("logEvent", "name", eventName, nullptr);
}

void DesktopAnalytics::logEvent(const std::string& eventName, const platform::LogEventParamMap& params) {
    append("logEvent", "name", eventName, &params);
}

void DesktopAnalytics::logError(const std::string& errorId, const std::string& message) {
    append("logError", "id", errorId, nullptr, &message);
}

void DesktopAnalytics::logTimedEventBegin(const std::string& eventName) {
    append("logTimedEventBegin", "name", eventName, nullptr);
}

void DesktopAnalytics::logTimedEventEnd(const std::string& eventName) {
    append("logTimedEventEnd", "name", eventName, nullptr);
}

// A null `params` or `message` leaves its member out, while an empty one is still written.
void DesktopAnalytics::append(const char* call, const char* key, const std::string& value,
                              const platform::LogEventParamMap* params, const std::string* message) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("time");
    w.Int64(std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count());
    w.Key("call");
    w.String(call);
    w.Key(key);
    // The writer escapes control characters, so a line break inside a value becomes \n in the text
    // and the record stays on one line.
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    if (message) {
        w.Key("message");
        w.String(message->c_str(), static_cast<rapidjson::SizeType>(message->size()));
    }
    if (params) {
        w.Key("params");
        w.StartObject();
        for (const auto& p : *params) {
            w.Key(p.first.c_str(), static_cast<rapidjson::SizeType>(p.first.size()));
            w.String(p.second.c_str(), static_cast<rapidjson::SizeType>(p.second.size()));
        }
        w.EndObject();
    }
    w.EndObject();

    // The line is built from locals, so only the file access needs the lock.
    std::lock_guard<std::mutex> lock(_mutex);
    FILE* f = std::fopen(_path.c_str(), "a");
    // The event is dropped when the file can't be opened; the next call tries again.
    if (!f) {
        engine::log("analytics: cannot open %s", _path.c_str());
        return;
    }
    std::fprintf(f, "%s\n", buffer.GetString());
    std::fclose(f);
}

// The directory is captured by value because the factory outlives this call.
void registerDesktopPlugins(const std::string& writableDir) {
    platform::PluginManager::getInstance()->registerFactory(
        "GoogleAnalyticsPlugin",
        [writableDir]() -> platform::PluginProtocol* { return new DesktopAnalytics(writableDir); });
    registerHouseAds();
}

}  // namespace desktop
