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
    // Reads what the opened snapshot holds, merges it, then commits the merged document: nothing
    // of the cloud is written over unread. False when nothing was committed.
    bool mergeAndCommit(const gpg::SnapshotMetadata& opened, const std::set<std::string>& pkgKeys,
                        const char* logPrefix);
    // Main thread.
    void mergeStep(const std::map<std::string, std::vector<uint8_t>>& packages, bool* requireRemoteUpdate,
                   bool* localUpdated);
    void gatherStep(const std::set<std::string>& pkgKeys,
                    std::map<std::string, std::vector<uint8_t>>* installed,
                    std::map<std::string, std::vector<uint8_t>>* held);
    void hold(const std::string& key, const std::vector<uint8_t>& bytes);

    std::mutex _saveMutex;
    bool _saving = false;
    bool _saveAgain = false;
    std::set<std::string> _againKeys;
};

// Runs fn on the main thread through the message queue and waits for it (service threads only:
// the main thread never waits). The handshake is shared with the posted closure, so it outlives
// both sides; false when the closure was dropped without running.
bool runOnMainThreadAndWait(std::function<void()> fn);
