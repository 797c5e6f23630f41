#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/PluginProtocol.h"

namespace platform {

// Loads plugins by their Java class name ("GooglePlayAds", "UnityAds", "GoogleAnalyticsPlugin").
// Each platform (desktop, tests) registers a factory per name; a name without one, or whose
// factory gives null, loads as null. A loaded plugin is kept and handed out again until unloaded.
class PluginManager {
public:
    using Factory = std::function<PluginProtocol*()>;

    static PluginManager* getInstance();

    PluginProtocol* loadPlugin(const std::string& name);
    void unloadPlugin(const std::string& name);

    void registerFactory(const std::string& name, Factory factory);
    void unregisterFactory(const std::string& name);

private:
    PluginManager() = default;

    std::mutex _mutex;
    std::map<std::string, Factory> _factories;
    std::map<std::string, std::unique_ptr<PluginProtocol>> _plugins;
};

}  // namespace platform
