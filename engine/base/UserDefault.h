#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "engine/base/Value.h"

namespace engine {

// The key-value store for settings and small flags. Values live in memory (reads see unflushed
// writes); flush() writes them all to kFileName in the writable directory, atomically. Every
// method takes an internal lock, so any thread may call it.
class UserDefault {
public:
    // Downloads are stored under server-chosen names, which the downloader only accepts when
    // they do not start with "."; so no download can replace this file.
    static constexpr const char* kFileName = ".userdefault.plist";

    static UserDefault* getInstance();
    // Drops the instance; the next getInstance reads the file again. For tests.
    static void destroyInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key) const;
    void deleteValueForKey(const std::string& key);

    // Writes every value to the file. False (logged) when it could not be written; the values
    // stay in memory either way, and the next flush writes them all again.
    bool flush();
    // Told the outcome of every flush, on the flushing thread, outside the store's lock.
    void setFlushListener(std::function<void(bool ok)> listener);
    // Number of flush() calls since the instance was made.
    int getFlushCount() const;

    // A restart as the app would see it: unflushed values are dropped and the file is read again
    // from the current writable directory.
    void reload();

    // The file the store reads and writes.
    std::string getFilePath() const;

private:
    UserDefault();
    void loadLocked();

    mutable std::mutex _mutex;
    std::string _path;
    ValueMap _values;
    int _flushCount = 0;
    std::function<void(bool)> _flushListener;
};

}  // namespace engine
