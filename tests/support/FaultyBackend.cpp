/*
 * Puts scripted failures and one injected step in front of another backend. Reads and commits
 * first spend a failure count and return a default response while it lasts; otherwise they go on
 * to _inner. _mutex guards the counts and the step, and is released before _inner is called.
 */
#include "tests/support/FaultyBackend.h"

namespace testing_support {

void FaultyBackend::failReads(int n) {
    std::lock_guard<std::mutex> lock(_mutex);
    _failReads = n;
}

void FaultyBackend::failCommits(int n) {
    std::lock_guard<std::mutex> lock(_mutex);
    _failCommits = n;
}

void FaultyBackend::beforeNextCommit(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(_mutex);
    _beforeCommit = std::move(fn);
}

void FaultyBackend::open(const std::string& fileName, gpg::SnapshotConflictPolicy policy,
                         gpg::SnapshotManager::OpenCallback cb) {
    _inner->open(fileName, policy, std::move(cb));
}

gpg::SnapshotManager::ReadResponse FaultyBackend::readBlocking(const gpg::SnapshotMetadata& metadata) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_failReads > 0) {
            --_failReads;
            return gpg::SnapshotManager::ReadResponse();
        }
    }
    return _inner->readBlocking(metadata);
}

// With failCommits(2) and a step set, commits one and two fail and leave the step waiting; the
// third runs it, then reaches _inner.
gpg::SnapshotManager::CommitResponse FaultyBackend::commitBlocking(const gpg::SnapshotMetadata& metadata,
                                                                   const gpg::SnapshotMetadataChange& change,
                                                                   const std::vector<uint8_t>& contents) {
    std::function<void()> before;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_failCommits > 0) {
            --_failCommits;
            return gpg::SnapshotManager::CommitResponse();
        }
        // Swapping empties the member, so the step runs once. It runs unlocked and may itself use
        // this backend.
        before.swap(_beforeCommit);
    }
    if (before) before();
    return _inner->commitBlocking(metadata, change, contents);
}

}  // namespace testing_support
