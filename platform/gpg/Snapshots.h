#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The SDK's snapshot values: the metadata of one version of a saved game and a change to it.
namespace gpg {

// What a service keeps behind a metadata: the version it names, its contents as read when it was
// opened, and whether it may still be committed.
struct SnapshotHandle {
    enum class Kind {
        OPENED,     // the snapshot as opened; committing it writes a new version
        ORIGINAL,   // in a conflict: the version the cloud holds
        UNMERGED,   // in a conflict: this device's version that did not reach the cloud
        COMMITTED,  // what a commit or a resolution wrote
    };
    const void* owner = nullptr;  // the service that issued it
    Kind kind = Kind::OPENED;
    std::string fileName;
    std::string description;
    int64_t playedTimeMs = 0;
    int64_t modifiedTimeMs = 0;
    int64_t revision = 0;  // the cloud version it was read from (its base, for a commit)
    std::string conflictId;
    std::vector<uint8_t> contents;
    std::atomic<bool> open{false};
};

class SnapshotMetadata {
public:
    SnapshotMetadata() = default;
    explicit SnapshotMetadata(std::shared_ptr<SnapshotHandle> handle) : _handle(std::move(handle)) {}
    bool Valid() const { return _handle != nullptr; }
    // True until it has been committed or resolved.
    bool IsOpen() const { return _handle && _handle->open.load(); }
    std::string FileName() const { return _handle ? _handle->fileName : std::string(); }
    std::string Description() const { return _handle ? _handle->description : std::string(); }
    std::chrono::milliseconds PlayedTime() const {
        return std::chrono::milliseconds(_handle ? _handle->playedTimeMs : 0);
    }
    // Milliseconds since the epoch.
    std::chrono::milliseconds LastModifiedTime() const {
        return std::chrono::milliseconds(_handle ? _handle->modifiedTimeMs : 0);
    }
    const std::shared_ptr<SnapshotHandle>& handle() const { return _handle; }

private:
    std::shared_ptr<SnapshotHandle> _handle;
};

class SnapshotMetadataChange {
public:
    class Builder {
    public:
        Builder& SetDescription(const std::string& description);
        Builder& SetPlayedTime(std::chrono::milliseconds playedTime);
        SnapshotMetadataChange Create() const;

    private:
        std::string _description;
        bool _descriptionSet = false;
        int64_t _playedTimeMs = 0;
        bool _playedTimeSet = false;
    };

    SnapshotMetadataChange() = default;
    bool Valid() const { return _valid; }
    bool DescriptionIsChanged() const { return _descriptionSet; }
    const std::string& Description() const { return _description; }
    bool PlayedTimeIsChanged() const { return _playedTimeSet; }
    std::chrono::milliseconds PlayedTime() const { return std::chrono::milliseconds(_playedTimeMs); }

private:
    bool _valid = false;
    std::string _description;
    bool _descriptionSet = false;
    int64_t _playedTimeMs = 0;
    bool _playedTimeSet = false;
};

}  // namespace gpg
