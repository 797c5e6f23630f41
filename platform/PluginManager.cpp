#include "platform/PluginManager.h"

namespace platform {

PluginManager* PluginManager::getInstance() {
    static PluginManager instance;
    return &instance;
}

PluginProtocol* PluginManager::loadPlugin(const std::string& name) {
    Factory factory;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto loaded = _plugins.find(name);
        if (loaded != _plugins.end()) return loaded->second.get();
        auto it = _factories.find(name);
        // A missing plugin is the caller's to report: it knows what goes without.
        if (it == _factories.end() || !it->second) return nullptr;
        factory = it->second;
    }
    // The factory runs unlocked: a plugin may ask the manager for another one.
    PluginProtocol* plugin = factory();
    if (!plugin) return nullptr;
    plugin->setPluginName(name);
    std::lock_guard<std::mutex> lock(_mutex);
    auto& slot = _plugins[name];
    if (slot) {
        delete plugin;  // loaded meanwhile by another caller
    } else {
        slot.reset(plugin);
    }
    return slot.get();
}

void PluginManager::unloadPlugin(const std::string& name) {
    std::unique_ptr<PluginProtocol> plugin;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _plugins.find(name);
        if (it == _plugins.end()) return;
        plugin = std::move(it->second);
        _plugins.erase(it);
    }
}

void PluginManager::registerFactory(const std::string& name, Factory factory) {
    std::lock_guard<std::mutex> lock(_mutex);
    _factories[name] = std::move(factory);
}

void PluginManager::unregisterFactory(const std::string& name) {
    std::lock_guard<std::mutex> lock(_mutex);
    _factories.erase(name);
}

}  // namespace platform
