#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gpg/Backend.h"
#include "platform/gpg/Gpg.h"

namespace gpg {

class DesktopClient;

// The game service of a desktop: one player, whose saved games and achievements live as files in a
// cloud directory that the player's devices share, and one device, whose own state (the remembered
// sign-in, a commit that lost against another device's) lives in a device directory. Two services
// over one cloud directory behave as two devices of the player, in one process or in two.
//
// Saved games follow the SDK: an open reads the cloud's version; a commit over the version that was
// opened writes the next one; a commit over a version another device has since replaced stays on
// this device, and the next open reports the conflict between the cloud's version (original) and
// it (unmerged). MANUAL leaves the conflict to the caller; the other policies settle it at the open.
// Callbacks run on the service's thread, never on the caller's.
class DesktopService : public std::enable_shared_from_this<DesktopService> {
public:
    struct AchievementInfo {
        std::string name;
        uint32_t totalSteps = 0;
    };

    struct Config {
        std::string cloudDir;   // ends with "/"
        std::string deviceDir;  // ends with "/"
        std::string playerName;
        // The sign-in UI: asked on the thread that calls StartAuthorizationUI; true signs in.
        // Without one (and without askSignIn) the sign-in is cancelled.
        std::function<bool(const std::string& playerName)> confirmSignIn;
        // The same UI when it answers later (a box the game shows in a coming frame): called on
        // the thread of StartAuthorizationUI; the first `answer`, from any thread, counts. Taken
        // before confirmSignIn.
        std::function<void(const std::string& playerName, std::function<void(bool accepted)> answer)>
            askSignIn;
        // The achievements UI, on the thread that calls ShowAllUI.
        std::function<void(const std::vector<Achievement>& achievements)> showAchievements;
        // What the service knows of an achievement (its name and the steps that unlock it), as
        // the game defines them; asked on the thread that calls ShowAllUI for each held id.
        // Without an answer the id is its name.
        std::function<bool(const std::string& id, AchievementInfo* info)> describeAchievement;
    };

    static std::shared_ptr<DesktopService> create(Config config);
    ~DesktopService();
    DesktopService(const DesktopService&) = delete;
    DesktopService& operator=(const DesktopService&) = delete;

    // A client of this service (GameServices::Builder::Create calls it through the installed
    // factory). A sign-in remembered on this device is reported to it at once.
    std::unique_ptr<GameServices> connect(const ClientSetup& setup);
    // The same with the client's calls going through what wrap makes of this service's line
    // (tests put faults in it).
    using Wrap = std::function<std::shared_ptr<ServiceBackend>(std::shared_ptr<ServiceBackend>)>;
    std::unique_ptr<GameServices> connect(const ClientSetup& setup, const Wrap& wrap);

    // The player's id: stable for a name, made of "g" and 20 digits.
    static std::string playerIdFor(const std::string& name);
    // PULO_PLAYER, else the login name, else "player".
    static std::string defaultPlayerName();

    const std::string& playerId() const { return _playerId; }
    // The achievements the cloud holds for the player, by id.
    std::map<std::string, uint32_t> achievementSteps() const;
    // Waits until every posted callback has run.
    void waitIdle();

private:
    friend class DesktopClient;
    explicit DesktopService(Config config);

    void post(std::function<void()> fn);
    void workerLoop();

    bool isAuthorized();
    void setAuthorized(bool authorized);
    std::string playerDir() const;
    std::string snapshotPath(const std::string& fileName) const;
    std::string pendingPath(const std::string& fileName) const;
    std::string achievementsPath() const;
    std::string signInPath() const;

    SnapshotManager::OpenResponse open(const std::string& fileName, SnapshotConflictPolicy policy,
                                       std::string* log);
    SnapshotManager::ReadResponse read(const SnapshotMetadata& metadata);
    SnapshotManager::CommitResponse commit(const SnapshotMetadata& metadata,
                                           const SnapshotMetadataChange& change,
                                           const std::vector<uint8_t>& contents, std::string* log);
    SnapshotManager::CommitResponse resolve(const SnapshotMetadata& metadata,
                                            const SnapshotMetadataChange& change,
                                            const std::string& conflictId, std::string* log);
    void raiseSteps(const std::string& id, uint32_t steps);
    std::vector<Achievement> achievements() const;
    void finishSignIn(const std::shared_ptr<DesktopClient>& client, bool accepted);
    // Asks the game for the names of the held achievements (ShowAllUI's thread).
    void learnAchievementNames();

    const Config _config;
    const std::string _playerId;

    mutable std::mutex _mutex;
    std::condition_variable _cv;
    bool _authorized = false;
    std::thread _worker;
    std::deque<std::function<void()>> _tasks;
    int _pending = 0;
    bool _stopping = false;
    bool* _workerGone = nullptr;                              // the worker's flag while it runs
    std::map<std::string, AchievementInfo> _achievementInfo;  // by id; under _mutex
};

}  // namespace gpg
