#pragma once

#include <string>

// Every rule for names that become file names in the writable directory: package names (from the
// catalogue, links and cloud documents), puzzle keys (from package indexes, links and web pages)
// and the names downloads are stored under. One home for the game and the package tool.
class PackageName {
public:
    // [A-Za-z0-9_-]+
    static bool isValidPackageName(const std::string& name);
    // [A-Za-z0-9_.-]+, but not "." or ".." (puzzle codes use "-", "_" and ".").
    static bool isValidPuzzleKey(const std::string& key);

    // True when name may be used as a file name in the writable directory: [A-Za-z0-9._-] only,
    // not empty and not starting with "." (which also keeps out "." and "..").
    static bool isSafeFileName(const std::string& name);

    // The part of url after its last "/" (the whole url when it has none): the name a download
    // is stored under.
    static std::string lastPathSegment(const std::string& url);
};
