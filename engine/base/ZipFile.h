#pragma once

#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Reads entries of a zip archive on a plain file: stored or deflated, plain or under the
// traditional password encryption. The archive is read into memory once when opened, so the
// reads of its entries seek in memory rather than through stdio. One object is used by one
// thread at a time.
class ZipFile {
public:
    // Lists every entry whose name starts with filter ("" = all). When the archive does not
    // open, every query fails.
    explicit ZipFile(const std::string& path, const std::string& filter = "");
    ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    bool isOpen() const { return _zip != nullptr; }
    bool fileExists(const std::string& name) const;
    // Entry names in archive order.
    const std::vector<std::string>& getFileNames() const { return _names; }

    // The entry's uncompressed bytes in a malloc'd buffer the caller frees, its size stored
    // through size (when given). Null with size 0 when the archive is not open, the name is empty
    // or unknown, the entry cannot be positioned or opened, uses an unsupported method, the
    // password does not match its check byte, or its data is short, does not inflate, or fails
    // its CRC. An unencrypted entry ignores the password. The password is never logged.
    unsigned char* getFileData(const std::string& name, const std::string& password, long* size);

    // 0 after writing the entry's stored date into tm (tm_sec, tm_min, tm_hour, tm_mday, tm_mon
    // from 0, tm_year since 1900, tm_isdst 0; the other fields untouched). Non-zero, with tm
    // untouched, when the archive is not open, the name is empty or unknown, or the entry's
    // information cannot be read. The date has no zone: mktime reads it as local time.
    int getFileModTime(const std::string& name, struct tm* tm);

    // Entries larger than this are refused rather than allocated.
    static const unsigned long long kMaxEntrySize = 256ull << 20;

private:
    struct Position {
        unsigned long long posInZipDirectory;
        unsigned long long numOfFile;
    };
    bool locate(const std::string& name);

    struct Bytes;
    std::unique_ptr<Bytes> _bytes;  // the archive file, read by _zip
    void* _zip = nullptr;
    std::map<std::string, Position> _entries;
    std::vector<std::string> _names;
};

}  // namespace engine
