/*
 * Tests names byte by byte against a fixed ASCII set, so a slash, a space or an empty name fails.
 */
#include "Classes/PackageName.h"

namespace {

bool isNameChar(char c, bool allowDot) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           (allowDot && c == '.');
}

bool isNameOf(const std::string& name, bool allowDot) {
    if (name.empty()) return false;
    for (char c : name) {
        if (!isNameChar(c, allowDot)) return false;
    }
    return true;
}

}  // namespace

bool PackageName::isValidPackageName(const std::string& name) { return isNameOf(name, false); }

bool PackageName::isValidPuzzleKey(const std::string& key) {
    // The dot is allowed here, so ".." would pass the character test alone.
    return key != "." && key != ".." && isNameOf(key, true);
}
