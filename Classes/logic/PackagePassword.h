#pragma once

#include <string>

// The password of a package archive: the 13-character salt followed by the Base64 text of
// SHA-1(app id + "." + package name). Archives are built and read with the same build settings,
// so the package tool and the game both derive it here.
class PackagePassword {
public:
    static std::string derive(const std::string& salt, const std::string& appId,
                              const std::string& packageName);
    // With the salt and app id the build was configured with.
    static std::string derive(const std::string& packageName);
};
