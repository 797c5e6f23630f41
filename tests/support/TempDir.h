#pragma once

#include <string>

namespace testing_support {

// A fresh directory for one test, removed with everything in it when the object goes. By
// default it also becomes the engine's writable directory, with the engine's file state reset
// (see resetEngineFiles).
class TempDir {
public:
    explicit TempDir(bool makeWritable = true);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Ends with "/".
    const std::string& path() const { return _path; }
    // path() + name.
    std::string file(const std::string& name) const { return _path + name; }

private:
    std::string _path;
};

// FileUtils back to defaults with the build's asset root and writablePath as the writable
// directory, and a key-value store freshly read from there.
void resetEngineFiles(const std::string& writablePath);

}  // namespace testing_support
