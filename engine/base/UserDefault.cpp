/*
 * Keeps settings in a map in memory, filled from a file when the single instance is made and
 * written back only by flush(). Getters and setters work on the map alone, so a change that is not
 * flushed is lost on reload() or destroyInstance(). One mutex guards the instance pointer and
 * another the instance's contents. The second is not recursive, so code holding it must not call
 * the public methods.
 */
#include "engine/base/UserDefault.h"

#include <memory>
#include <utility>

#include "engine/base/FileUtils.h"

namespace engine {

namespace {

std::mutex gInstanceMutex;
std::unique_ptr<UserDefault> gInstance;

}  // namespace

// The pointer stays valid until destroyInstance, so callers must not keep it across that call.
UserDefault* UserDefault::getInstance() {
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    if (!gInstance) gInstance.reset(new UserDefault());
    return gInstance.get();
}

void UserDefault::destroyInstance() {
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    gInstance.reset();
}

UserDefault::UserDefault() {
    std::lock_guard<std::mutex> lock(_mutex);
    loadLocked();
}

// The caller must hold _mutex. The path is worked out anew on each load, so a changed writable
// directory takes effect here and the next flush goes there. The old values are replaced, not
// merged.
void UserDefault::loadLocked() {
    _path = FileUtils::getInstance()->getWritablePath() + kFileName;
    _values = FileUtils::getInstance()->getValueMapFromFile(_path);
}

// The flush count and the listener survive, unlike with destroyInstance.
void UserDefault::reload() {
    std::lock_guard<std::mutex> lock(_mutex);
    loadLocked();
}

std::string UserDefault::getFilePath() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _path;
}

// The default stands in only for a missing key. A stored value of another kind is converted
// instead: the string "yes" gives false even when defaultValue is true.
bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : it->second.asBool();
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : it->second.asInt();
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _values.find(key);
    // A float comes back from the file as a double of 9 significant digits, which converts
    // back to the same float.
    return it == _values.end() ? defaultValue : it->second.asFloat();
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : it->second.asDouble();
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : it->second.asString();
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Creates the key or replaces its value, type included, so the last setter decides the stored
    // type.
    _values[key] = Value(value);
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(_mutex);
    _values[key] = Value(value);
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    std::lock_guard<std::mutex> lock(_mutex);
    _values[key] = Value(value);
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    std::lock_guard<std::mutex> lock(_mutex);
    _values[key] = Value(value);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(_mutex);
    _values[key] = Value(value);
}

bool UserDefault::hasKey(const std::string& key) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _values.count(key) != 0;
}

void UserDefault::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Erasing a missing key does nothing.
    _values.erase(key);
}

bool UserDefault::flush() {
    bool ok;
    std::function<void(bool)> listener;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Counted before writing, so failed flushes count too.
        ++_flushCount;
        // Written under the lock, so the file shows one consistent state and setters on other
        // threads wait.
        ok = FileUtils::getInstance()->writeValueMapToFile(_values, _path);
        listener = _flushListener;
    }
    // Called on a copy after unlocking, so the listener may use the store or replace itself
    // without deadlock.
    if (listener) listener(ok);
    return ok;
}

void UserDefault::setFlushListener(std::function<void(bool ok)> listener) {
    std::lock_guard<std::mutex> lock(_mutex);
    // An empty function removes the listener.
    _flushListener = std::move(listener);
}

int UserDefault::getFlushCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _flushCount;
}

}  // namespace engine
