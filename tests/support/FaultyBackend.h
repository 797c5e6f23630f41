#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/gpg/Backend.h"

namespace testing_support {

// A game service's line with faults put in by the test: reads and commits that fail (the service
// is not asked), and a step run just before a commit reaches the service (another device's
// commit, say). Everything else goes through unchanged.
class FaultyBackend : public gpg::ServiceBackend {
public:
    explicit FaultyBackend(std::shared_ptr<gpg::ServiceBackend> inner) : _inner(std::move(inner)) {}

    // The next n reads (or commits) fail with ERROR_INTERNAL.
    void failReads(int n);
    void failCommits(int n);
    // Runs once, on the committing thread, before the next commit that is not failed.
    void beforeNextCommit(std::function<void()> fn);

    bool isAuthorized() override { return _inner->isAuthorized(); }
    void startAuthorizationUI() override { _inner->startAuthorizationUI(); }
    void signOut() override { _inner->signOut(); }
    void fetchSelf(gpg::PlayerManager::FetchSelfCallback cb) override { _inner->fetchSelf(std::move(cb)); }
    void showAllUI() override { _inner->showAllUI(); }
    void setStepsAtLeast(const std::string& id, uint32_t steps) override {
        _inner->setStepsAtLeast(id, steps);
    }
    void fetchAll(gpg::AchievementManager::FetchAllCallback cb) override { _inner->fetchAll(std::move(cb)); }
    void open(const std::string& fileName, gpg::SnapshotConflictPolicy policy,
              gpg::SnapshotManager::OpenCallback cb) override;
    gpg::SnapshotManager::OpenResponse openBlocking(const std::string& fileName,
                                                    gpg::SnapshotConflictPolicy policy) override {
        return _inner->openBlocking(fileName, policy);
    }
    gpg::SnapshotManager::ReadResponse readBlocking(const gpg::SnapshotMetadata& metadata) override;
    gpg::SnapshotManager::CommitResponse commitBlocking(const gpg::SnapshotMetadata& metadata,
                                                        const gpg::SnapshotMetadataChange& change,
                                                        const std::vector<uint8_t>& contents) override;
    gpg::SnapshotManager::CommitResponse resolveBlocking(const gpg::SnapshotMetadata& metadata,
                                                         const gpg::SnapshotMetadataChange& change,
                                                         const std::string& conflictId) override {
        return _inner->resolveBlocking(metadata, change, conflictId);
    }
    void post(const std::string& name, std::function<void()> fn) override {
        _inner->post(name, std::move(fn));
    }
    void clientDestroyed() override { _inner->clientDestroyed(); }

private:
    std::shared_ptr<gpg::ServiceBackend> _inner;
    std::mutex _mutex;
    int _failReads = 0;
    int _failCommits = 0;
    std::function<void()> _beforeCommit;
};

}  // namespace testing_support
