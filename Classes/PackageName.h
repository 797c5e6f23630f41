#pragma once

#include <string>

// Names that become file names in the writable directory: package names (from the catalogue,
// links and cloud documents) and puzzle keys (from package indexes, links and web pages). One
// rule for the game and the package tool.
class PackageName {
public:
    // [A-Za-z0-9_-]+
    static bool isValidPackageName(const std::string& name);
    // [A-Za-z0-9_.-]+, but not "." or ".." (puzzle codes use "-", "_" and ".").
    static bool isValidPuzzleKey(const std::string& key);
};
