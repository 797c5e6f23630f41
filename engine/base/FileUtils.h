#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

// File contents as bytes. A missing or unreadable file gives an empty vector; use isFileExist to
// tell that apart from an empty file.
using Data = std::vector<uint8_t>;

// File access for the whole program: the asset root and search paths for reading, the writable
// directory for state. Paths are used as given (no textual normalisation). Callable from any
// thread.
class FileUtils {
public:
    static FileUtils* getInstance();
    // Drops the instance; the next getInstance starts from defaults. For tests.
    static void destroyInstance();

    // Where the app's read-only files live (ends with "/" once set; "" = the current directory).
    void setAssetRoot(const std::string& path);
    std::string getAssetRoot() const;

    // The directory for everything the app writes; always ends with "/". It must be a real local
    // directory: callers use POSIX calls on the paths under it.
    void setWritablePath(const std::string& path);
    std::string getWritablePath() const;

    // Relative entries are taken under the asset root, every entry gets a trailing "/", and the
    // asset root itself is appended when it is not in the list. Default: just the asset root.
    void setSearchPaths(const std::vector<std::string>& paths);
    std::vector<std::string> getSearchPaths() const;
    void addSearchPath(const std::string& path, bool front = false);

    // An absolute path is returned unchanged; a relative one resolves to the first search path
    // that holds it, or "" when none does. Nothing is cached, so a file that appears in the
    // writable directory is found at once.
    std::string fullPathForFilename(const std::string& filename) const;

    // Relative names go through the search paths, absolute ones are checked directly. True for
    // regular files only.
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& path) const;
    bool createDirectory(const std::string& path) const;

    // The whole file (through the search paths); empty when missing.
    std::string getStringFromFile(const std::string& filename) const;
    Data getDataFromFile(const std::string& filename) const;

    // Written to a temporary file ("<path>.tmp-XXXXXX") in the same folder, synced, renamed over
    // the path, and the folder synced, so readers see the old or the new content, never a part,
    // and a power loss keeps one of them. False (logged) when any step failed. The path is used
    // as given.
    bool writeStringToFile(const std::string& data, const std::string& path) const;
    bool writeDataToFile(const Data& data, const std::string& path) const;
    bool writeDataToFile(const void* data, size_t size, const std::string& path) const;
    // For a file that can be made again from its source (a copy of a shipped file, an extracted
    // icon): written whole or not at all, as above, but without waiting for the disk.
    bool writeCopyToFile(const void* data, size_t size, const std::string& path) const;

    // Removes the temporary files that writes killed half-way left in the writable directory;
    // the ones a write of this process has open stay. Returns how many went.
    int removeStaleTemporaryFiles() const;
    // The same in a folder (ending with "/") of the caller's, and with subfolders in those too.
    int removeStaleTemporaryFiles(const std::string& folder, bool subfolders) const;

    // The steps of a write that can fail on a full or failing disk.
    enum class WriteStep { WRITE, SYNC_FILE, SYNC_DIRECTORY };
    // Asked before each step with the file (the temporary one) or, for SYNC_DIRECTORY, the
    // folder; a non-zero result fails the step with that errno. Lets tests fill the disk and see
    // which syncs ran; none by default.
    using WriteStepHook = std::function<int(WriteStep step, const std::string& path)>;
    void setWriteStepHook(WriteStepHook hook);

    // 0 on success, like the C library's remove.
    int removeFile(const std::string& path) const;

    // Seconds since the epoch, or -1 when the file does not exist.
    long long getFileModificationTime(const std::string& path) const;

    // XML plists. A missing or broken file gives an empty map; the write is atomic as above.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    bool writeValueMapToFile(const ValueMap& map, const std::string& path) const;

private:
    bool writeThroughTemporary(const void* data, size_t size, const std::string& path, bool durable) const;
    FileUtils();
    std::string resolveSearchPath(const std::string& entry) const;
    void normaliseSearchPathsLocked();
    int failureFor(WriteStep step, const std::string& path) const;

    mutable std::mutex _mutex;
    std::string _assetRoot;
    std::string _writablePath;
    std::vector<std::string> _searchPaths;
    std::vector<std::string> _requestedSearchPaths;
    WriteStepHook _writeStepHook;
    // Temporary files of writes in progress, which the stale-file sweep must leave alone.
    mutable std::set<std::string> _openTemporaries;
};

}  // namespace engine
