#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The cloud-save document: {"version":1,"packages":{"<key>":"<Base64 of the progress bytes>",...}}
// as UTF-8 JSON without whitespace. The one reader and writer of the format.
class CloudSaveDocument {
public:
    static constexpr int kVersion = 1;

    enum class Status {
        OK,
        NOT_OBJECT,   // not a JSON object, even after the repair
        BAD_VERSION,  // "version" is not the integer 1
    };
    struct Parsed {
        Status status = Status::NOT_OBJECT;
        // The "version" read (0 when missing or not an integer).
        int version = 0;
        // The text was not an object until the NUL repair made it one.
        bool recovered = false;
        // Every member whose value is a string that decodes to bytes, by key as it stands (keys
        // are not checked here: callers decide which may name a package). A key named twice
        // holds both arrays combined.
        std::map<std::string, std::vector<uint8_t>> packages;
        // Positive entries over all packages (a combined twin counts once).
        int clearedCount = 0;
    };

    // Reads up to the first NUL; when that is no object, parses the repaired text instead.
    static Parsed parse(const std::vector<uint8_t>& data);
    // Drops each NUL byte and every character after it up to, not including, the next double quote.
    static std::string repairNul(const std::string& text);

    // The installed packages' arrays (ascending key order), then the held entries (ascending key
    // order, keys already written are not repeated). Keys are written escaped.
    static std::vector<uint8_t> write(const std::map<std::string, std::vector<uint8_t>>& installed,
                                      const std::map<std::string, std::vector<uint8_t>>& held);
};
