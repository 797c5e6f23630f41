/*
 * Builds snapshot changes: each setter stores a value with a flag that it was given, and Create
 * copies both, so an empty description or a zero played time still counts as changed.
 */
#include "platform/gpg/Snapshots.h"

namespace gpg {

SnapshotMetadataChange::Builder& SnapshotMetadataChange::Builder::SetDescription(
    const std::string& description) {
    _description = description;
    _descriptionSet = true;
    return *this;
}

SnapshotMetadataChange::Builder& SnapshotMetadataChange::Builder::SetPlayedTime(
    std::chrono::milliseconds playedTime) {
    _playedTimeMs = playedTime.count();
    _playedTimeSet = true;
    return *this;
}

SnapshotMetadataChange SnapshotMetadataChange::Builder::Create() const {
    SnapshotMetadataChange change;
    // A default-constructed change stays invalid.
    change._valid = true;
    change._description = _description;
    change._descriptionSet = _descriptionSet;
    change._playedTimeMs = _playedTimeMs;
    change._playedTimeSet = _playedTimeSet;
    return change;
}

}  // namespace gpg
