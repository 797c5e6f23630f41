#pragma once

#include <string>

namespace testing_support {

// A fresh directory under /tmp, removed with its contents when this goes. path() ends with "/".
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

}  // namespace testing_support
