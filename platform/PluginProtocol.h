#pragma once

#include <string>

namespace platform {

// Base of every plugin of the plugin layer; the kind is told by dynamic_cast.
class PluginProtocol {
public:
    virtual ~PluginProtocol() = default;
    // The Java class path the plugin was loaded by.
    const std::string& getPluginName() const { return _pluginName; }
    void setPluginName(const std::string& name) { _pluginName = name; }

private:
    std::string _pluginName;
};

}  // namespace platform
