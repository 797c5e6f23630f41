/*
 * Checks names against one shared ASCII character set and cuts the file name out of a URL. The
 * three public checks differ only in whether they admit a dot and where.
 */
#include "Classes/logic/PackageName.h"

namespace {

// Plain ranges rather than isalnum, so the result does not depend on the C locale and bytes above
// 127 are refused.
bool isNameChar(char c, bool allowDot) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || (allowDot && c == '.');
}

bool isNameOf(const std::string& name, bool allowDot) {
    if (name.empty()) return false;
    for (char c : name) {
        if (!isNameChar(c, allowDot)) return false;
    }
    return true;
}

}  // namespace

bool PackageName::isValidPackageName(const std::string& name) {
    return isNameOf(name, false);
}

bool PackageName::isValidPuzzleKey(const std::string& key) {
    return key != "." && key != ".." && isNameOf(key, true);
}

bool PackageName::isSafeFileName(const std::string& name) {
    return !name.empty() && name[0] != '.' && isNameOf(name, true);
}

// Only "/" separates, so a query stays in the result: "a/b.pkg?v=1" gives "b.pkg?v=1". A URL
// ending in "/" gives an empty string.
std::string PackageName::lastPathSegment(const std::string& url) {
    auto slash = url.find_last_of('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}
