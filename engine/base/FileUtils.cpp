/*
 * Finds and reads files through an ordered list of search directories, and replaces files by
 * writing a temporary one beside the target and renaming it. The list is rebuilt from the
 * requested entries whenever those or the asset root change. One mutex guards the paths, the write
 * hook and the set of open temporaries. It is not recursive, so code holding it must not call a
 * method that locks it; writing and syncing run outside it. The sweep for stale temporaries uses
 * that set to leave running writes alone.
 */
#include "engine/base/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/base/Log.h"
#include "engine/base/Plist.h"

namespace engine {

namespace {

// Between a state file's name and mkstemp's six letters.
constexpr const char* kTemporaryMark = ".tmp-";

// Guards creation and destruction of the instance, apart from the instance's own mutex. A pointer
// obtained earlier dangles after destroyInstance.
std::mutex gInstanceMutex;
std::unique_ptr<FileUtils> gInstance;

// An empty path stays empty: turning it into "/" would change the current directory into the file
// system's root.
std::string withSlash(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + "/";
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

// stat follows symbolic links, so a link to a regular file counts as one.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool readWholeFile(const std::string& path, std::string& out) {
    out.clear();
    if (path.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // fread returns 0 both at the end and on an error. Only ferror tells them apart, and after an
    // error the part already read is thrown away.
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}

std::string defaultWritablePath() {
    const char* tmp = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty is treated like one that is not set.
    return withSlash(tmp && *tmp ? tmp : "/tmp");
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    if (!gInstance) gInstance.reset(new FileUtils());
    return gInstance.get();
}

void FileUtils::destroyInstance() {
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    gInstance.reset();
}

// No lock is needed here, since no other thread can have the object yet. The call puts the still
// empty asset root into the list, so relative names are looked up in the current directory.
FileUtils::FileUtils() : _writablePath(defaultWritablePath()) {
    normaliseSearchPathsLocked();
}

void FileUtils::setAssetRoot(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _assetRoot = withSlash(path);
    // Relative entries depend on the root, so the list has to be built anew from the requested
    // ones.
    normaliseSearchPathsLocked();
}

std::string FileUtils::getAssetRoot() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _assetRoot;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _writablePath = withSlash(path);
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _writablePath;
}

// Reads _assetRoot without locking, so the caller must hold _mutex. With the root "/app/", "img"
// becomes "/app/img/" and "" becomes the root itself.
std::string FileUtils::resolveSearchPath(const std::string& entry) const {
    if (isAbsolute(entry)) return withSlash(entry);
    return withSlash(_assetRoot + entry);
}

// The caller must hold _mutex, except in the constructor. With the root "/app/", the entries "img"
// and "/data" give "/app/img/", "/data/", "/app/". A root that is listed explicitly keeps its
// place, which lets the caller choose its priority.
void FileUtils::normaliseSearchPathsLocked() {
    _searchPaths.clear();
    bool hasRoot = false;
    for (const std::string& entry : _requestedSearchPaths) {
        std::string full = resolveSearchPath(entry);
        if (full == _assetRoot) hasRoot = true;
        _searchPaths.push_back(full);
    }
    if (!hasRoot) _searchPaths.push_back(_assetRoot);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(_mutex);
    _requestedSearchPaths = paths;
    normaliseSearchPathsLocked();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _searchPaths;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(_mutex);
    _requestedSearchPaths = _searchPaths;
    // The order decides which file wins: a directory at the front hides files of the same name in
    // the later ones.
    if (front) {
        _requestedSearchPaths.insert(_requestedSearchPaths.begin(), path);
    } else {
        _requestedSearchPaths.push_back(path);
    }
    normaliseSearchPathsLocked();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    if (isAbsolute(filename)) return filename;
    // Works on a copy of the list, so the mutex is not held during the disk lookups.
    std::vector<std::string> paths = getSearchPaths();
    for (const std::string& dir : paths) {
        std::string candidate = dir + filename;
        struct stat st;
        // Accepts whatever exists under the name, directories included; isDirectoryExist depends
        // on this for relative paths.
        if (::stat(candidate.c_str(), &st) == 0) return candidate;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& filename) const {
    if (filename.empty()) return false;
    if (isAbsolute(filename)) return isRegularFile(filename);
    for (const std::string& dir : getSearchPaths()) {
        // A directory of that name does not end the search here, while fullPathForFilename would
        // return it.
        if (isRegularFile(dir + filename)) return true;
    }
    return false;
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    std::string full = isAbsolute(path) ? path : fullPathForFilename(path);
    struct stat st;
    return !full.empty() && ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the missing parents too, one level at a time: "/data/a/b" tries "/data", "/data/a" and
// then the whole path. Searching from pos + 1 steps over the leading slash, and the last round,
// with pos at npos, takes the full string.
bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is accepted above even when a regular file has the name, so the result is checked
    // once more.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    std::string out;
    // A name that is not found resolves to "", which readWholeFile refuses, leaving the result
    // empty.
    readWholeFile(fullPathForFilename(filename), out);
    return out;
}

Data FileUtils::getDataFromFile(const std::string& filename) const {
    std::string bytes;
    if (!readWholeFile(fullPathForFilename(filename), bytes)) return Data();
    return Data(bytes.begin(), bytes.end());
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& path) const {
    return writeDataToFile(data.data(), data.size(), path);
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& path) const {
    return writeDataToFile(data.data(), data.size(), path);
}

bool FileUtils::writeDataToFile(const void* data, size_t size, const std::string& path) const {
    return writeThroughTemporary(data, size, path, true);
}

bool FileUtils::writeCopyToFile(const void* data, size_t size, const std::string& path) const {
    return writeThroughTemporary(data, size, path, false);
}

// Each step runs only while ok holds, and error keeps the errno of the step that failed for the
// log. With durable set, the contents are synced before the rename, so the final name is not given
// to data that may not have reached the disk. The temporary file sits in the target's folder
// because rename does not work across file systems.
bool FileUtils::writeThroughTemporary(const void* data, size_t size, const std::string& path,
                                      bool durable) const {
    if (path.empty() || path.back() == '/') return false;
    std::string tmpl = path + kTemporaryMark + "XXXXXX";
    // mkstemp replaces the six X in place, so it needs a writable buffer with a terminating zero.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd;
    {
        // Registered under the lock, so a sweep never sees the file before it is ours.
        std::lock_guard<std::mutex> lock(_mutex);
        fd = ::mkstemp(name.data());
        if (fd >= 0) _openTemporaries.insert(name.data());
    }
    if (fd < 0) {
        log("cannot create a temporary file for %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const std::string temporary = name.data();
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    int error = 0;
    while (ok && left > 0) {
        if ((error = failureFor(WriteStep::WRITE, temporary)) != 0) {
            ok = false;
            break;
        }
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal may interrupt the call before anything is written; that is retried. A short
            // write just moves p and left on.
            if (errno == EINTR) continue;
            error = errno;
            ok = false;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    // mkstemp makes the file private; state files are ordinary files.
    if (ok && ::fchmod(fd, 0644) != 0) error = errno, ok = false;
    if (ok && durable && (error = failureFor(WriteStep::SYNC_FILE, temporary)) != 0) ok = false;
    if (ok && durable && ::fsync(fd) != 0) error = errno, ok = false;
    // The descriptor is closed after a failure too, but its error counts only when no earlier step
    // failed.
    if (::close(fd) != 0 && ok) error = errno, ok = false;
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno, ok = false;
    if (!ok) {
        log("cannot write %s: %s", path.c_str(), std::strerror(error));
        ::unlink(temporary.c_str());
    }
    {
        // Unregistered only after the rename or the unlink, so the sweep cannot take the file
        // while it is still in use.
        std::lock_guard<std::mutex> lock(_mutex);
        _openTemporaries.erase(temporary);
    }
    // The rename lives in the folder's entries; without this a power loss can bring back the old
    // file (or none).
    if (ok && durable) {
        // "a.txt" gives ".", "/a.txt" gives "/" and "/d/a.txt" gives "/d".
        auto slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : path.substr(0, slash);
        if ((error = failureFor(WriteStep::SYNC_DIRECTORY, folder)) == 0) {
            int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir < 0 || ::fsync(dir) != 0) error = errno;
            if (dir >= 0) ::close(dir);
        }
        // A failure here returns false although the new content is already in place under the
        // path.
        if (error != 0) {
            log("cannot sync the folder of %s: %s", path.c_str(), std::strerror(error));
            ok = false;
        }
    }
    return ok;
}

// The hook is copied and called without the lock, so it may itself use this object without a
// deadlock.
int FileUtils::failureFor(WriteStep step, const std::string& path) const {
    WriteStepHook hook;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        hook = _writeStepHook;
    }
    return hook ? hook(step, path) : 0;
}

void FileUtils::setWriteStepHook(WriteStepHook hook) {
    std::lock_guard<std::mutex> lock(_mutex);
    _writeStepHook = std::move(hook);
}

int FileUtils::removeStaleTemporaryFiles() const {
    return removeStaleTemporaryFiles(getWritablePath(), false);
}

int FileUtils::removeStaleTemporaryFiles(const std::string& folder, bool subfolders) const {
    if (folder.empty() || folder.back() != '/') return 0;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat st;
        // lstat does not follow symbolic links, so the sweep does not descend through a linked
        // folder.
        if (subfolders && name != "." && name != ".." && ::lstat((folder + name).c_str(), &st) == 0 &&
            S_ISDIR(st.st_mode)) {
            removed += removeStaleTemporaryFiles(folder + name + "/", true);
            continue;
        }
        // For "save.dat.tmp-a1B2c3" the mark is at 8 and the length is 8 + 5 + 6 = 19, so it
        // matches; other lengths are left alone.
        const auto mark = name.rfind(kTemporaryMark);
        // mkstemp's six letters follow the mark.
        if (mark == std::string::npos || mark == 0 || name.size() != mark + std::strlen(kTemporaryMark) + 6)
            continue;
        const std::string full = folder + name;
        if (!isRegularFile(full)) continue;
        // The lock covers both the check and the unlink, matching the registration in
        // writeThroughTemporary. Paths are compared as text, so the folder must be spelled as the
        // writers spell it.
        std::lock_guard<std::mutex> lock(_mutex);
        if (_openTemporaries.count(full)) continue;
        if (::unlink(full.c_str()) == 0) {
            ++removed;
            log("removed a stale temporary file: %s", full.c_str());
        }
    }
    ::closedir(dir);
    return removed;
}

int FileUtils::removeFile(const std::string& path) const {
    // On POSIX systems this also removes an empty directory.
    return std::remove(path.c_str());
}

long long FileUtils::getFileModificationTime(const std::string& path) const {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
    return (long long)st.st_mtime;
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    ValueMap map;
    std::string text;
    if (!readWholeFile(fullPathForFilename(filename), text)) return map;
    if (!Plist::parse(text, map)) log("broken plist ignored: %s", filename.c_str());
    return map;
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& path) const {
    return writeStringToFile(Plist::write(map), path);
}

}  // namespace engine
