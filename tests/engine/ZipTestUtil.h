#pragma once

// Helpers for the zip suites: running the real zip tools and patching archives.

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/base/FileUtils.h"

namespace ziptest {

inline std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Exit status of a shell command (its output goes to the test log).
inline int sh(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string shOut(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

inline std::string pkgtool() {
    return std::string(PULO_BINARY_DIR) + "/pkgtool";
}

inline std::string readAll(const std::string& path) {
    return engine::FileUtils::getInstance()->getStringFromFile(path);
}

inline void writeAll(const std::string& path, const std::string& bytes) {
    engine::FileUtils::getInstance()->writeStringToFile(bytes, path);
}

inline uint32_t le32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

inline uint16_t le16(const std::string& s, size_t at) {
    return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}

inline void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xff);
}

// Offset of the central-directory record of an entry, or npos.
inline size_t centralRecord(const std::string& zip, const std::string& name) {
    for (size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4)) {
        if (at + 46 > zip.size()) break;
        uint16_t n = le16(zip, at + 28);
        if (zip.compare(at + 46, n, name) == 0 && n == name.size()) return at;
    }
    return std::string::npos;
}

// Offset of an entry's stored data (its encryption header first), or npos.
inline size_t entryData(const std::string& zip, const std::string& name) {
    size_t central = centralRecord(zip, name);
    if (central == std::string::npos) return central;
    size_t local = le32(zip, central + 42);
    return local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
}

}  // namespace ziptest
