#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/gpg/Gpg.h"

class Package;

// The game's link to the online game service: sign-in (automatic once per process, or by hand),
// sign-out, the achievements, and the cloud save of the progress with its merge after sign-in.
// The public operations run on the main thread; the snapshot work runs on the service's threads
// and hands everything that touches packages or progress to the main thread.
class GooglePlayGame {
public:
    static constexpr const char* kSnapshotName = "pulo";
    static constexpr const char* kSnapshotDescription = "pulo savedata";

    static GooglePlayGame* getInstance();

    // Sign-in.
    void tryToSignIn();
    void signIn();
    void signOut();
    void showAchievements();
    // A client exists and a player is signed in.
    bool isSignedIn() const;
    void onAuthActionStarted(gpg::AuthOperation op);
    void onAuthActionFinished(gpg::AuthOperation op, gpg::AuthStatus status);

    // Achievements: package key -> achievement id, from the build settings.
    static const std::map<std::string, std::string>& getAchievements();
    void setStepsAtLeast(const std::string& pkgKey, int steps);
    void onAchievementsFetchAll(const gpg::AchievementManager::FetchAllResponse& response);

    // Cloud save. save may be called on any thread; one runs at a time, and one asked for
    // meanwhile runs once more after it with a fresh gather.
    void save(const std::string& pkgKey);
    // Service threads. The document of the local progress and the held entries; empty when the
    // main thread did not run the gather.
    std::vector<uint8_t> genSaveData(const std::set<std::string>& pkgKeys);
    // Merges a cloud document into the local progress on the main thread; false when the
    // document was not applied (not an object, another version, or the merge did not run).
    bool applySaveData(const std::vector<uint8_t>& data, bool* requireRemoteUpdate, bool* localUpdated);
    void onOpen(const gpg::SnapshotManager::OpenResponse& response);
    bool resolve(const gpg::SnapshotManager::OpenResponse& response, int retry);

    std::unique_ptr<gpg::GameServices> _gpg;
    bool _autoSignInStarted = false;
    bool _autoSignInFirstRun = false;
    bool _signInTried = false;
    // Cloud entries that no installed, listed package took: main thread only.
    std::map<std::string, std::vector<uint8_t>> _pendingSaveData;
    // Per installed package, the cloud's entries beyond its puzzles (a longer version of it
    // wrote them), at their places, the entries before them 0; written back after the package's
    // own array. Main thread only.
    std::map<std::string, std::vector<uint8_t>> _heldTails;

    // Drops the instance (its client first). For tests that run the app twice in one process.
    static void destroyInstance();

private:
    GooglePlayGame() = default;

    void signedOut();
    void onFetchSelf(const gpg::PlayerManager::FetchSelfResponse& response, bool firstRun);
    void startSave(std::set<std::string> pkgKeys);
    void onSaveOpened(const gpg::SnapshotManager::OpenResponse& response,
                      const std::set<std::string>& pkgKeys);
    void finishSave();
    using SaveMap = std::map<std::string, std::vector<uint8_t>>;
    using OpenedPackages = std::map<std::string, std::unique_ptr<Package>>;
    // Reads what the opened snapshot holds, merges it and the earlier versions given (documents)
    // into the gathered progress in one main-thread step, then commits that: nothing of the cloud
    // is written over unread, and what the merge could not store here is committed all the same.
    // The commit's status; false (logged) when nothing was committed.
    bool mergeAndCommit(const gpg::SnapshotMetadata& opened, const std::set<std::string>& pkgKeys,
                        const char* logPrefix, const std::vector<std::vector<uint8_t>>& earlier,
                        gpg::ResponseStatus* status);
    bool resolve(const gpg::SnapshotManager::OpenResponse& response, int retry,
                 std::vector<std::vector<uint8_t>> versions);
    // The document's packages, with the log of applySaveData; nothing when it is not to be applied.
    bool readDocument(const std::vector<uint8_t>& data, SaveMap* packages);
    // Service threads: merges the documents' packages and gathers the document to commit.
    std::vector<uint8_t> gatherDocument(const std::set<std::string>& pkgKeys,
                                        const std::vector<SaveMap>& merged, bool* localUpdated);
    // Main thread. Packages opened by a step are kept in `opened`, so a gather after a merge
    // sees the merged progress even when it could not be stored.
    void mergeStep(const SaveMap& packages, bool* requireRemoteUpdate, bool* localUpdated,
                   OpenedPackages* opened);
    void gatherStep(const std::set<std::string>& pkgKeys, SaveMap* installed, SaveMap* held,
                    OpenedPackages* opened);
    void hold(const std::string& key, const std::vector<uint8_t>& bytes);
    void holdTail(const std::string& key, const std::vector<uint8_t>& bytes, int puzzleCount);
    // The package's array with its held tail after it.
    std::vector<uint8_t> withTail(Package& pkg);

    std::mutex _saveMutex;
    bool _saving = false;
    bool _saveAgain = false;
    std::set<std::string> _againKeys;
};

// Runs fn on the main thread through the message queue and waits for it (service threads only:
// the main thread never waits). The handshake is shared with the posted closure, so it outlives
// both sides; false when the closure was dropped without running.
bool runOnMainThreadAndWait(std::function<void()> fn);
