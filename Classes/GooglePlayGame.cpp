/*
 * Signs the player in to Play Games and keeps puzzle progress in one cloud snapshot that is merged
 * with the packages on the device. A successful sign-in opens the snapshot and merges it into the
 * local packages, and a save reads and merges the cloud copy again before it commits. Package work
 * is posted to the main thread while the calling thread waits for it. Flags under a mutex keep a
 * second save from starting beside a running one. Progress that no installed package can take is
 * held in _pendingSaveData and _heldTails and written back into later documents.
 */
#include "Classes/GooglePlayGame.h"

#include <BuildSettings.h>

#include <algorithm>
#include <condition_variable>

#include "Classes/GoogleAnalytics.h"
#include "Classes/MessageQueue.h"
#include "Classes/Package.h"
#include "Classes/TitleScene.h"
#include "Classes/UserData.h"
#include "Classes/logic/CloudSaveDocument.h"
#include "Classes/logic/PackageName.h"
#include "Classes/logic/ProgressBytes.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

using engine::UserDefault;
using gpg::SnapshotConflictPolicy;

namespace {

GooglePlayGame* s_instance = nullptr;
// Guards s_instance, both the pointer test and the construction, so two threads cannot build two
// objects.
std::mutex s_instanceMutex;

// Both keys are kept in UserDefault and outlast the run. The first stops the automatic sign-in,
// the second marks a snapshot load that was started and has not finished.
const char* const kGpgCancelled = "gpg_cancelled";
const char* const kGettingSnapshots = "gpg_getting_snapshots";

const char* trueFalse(bool b) {
    return b ? "true" : "false";
}

gpg::SnapshotMetadataChange saveChange() {
    return gpg::SnapshotMetadataChange::Builder()
        .SetDescription(GooglePlayGame::kSnapshotDescription)
        .Create();
}

void setGettingSnapshots(bool on) {
    UserDefault* store = UserDefault::getInstance();
    store->setBoolForKey(kGettingSnapshots, on);
    // Flushed at once, so the mark is still there if the process dies during the load.
    store->flush();
}

void refreshTitlePackages() {
    TitleScene::runOnTitleScene([](TitleScene* title) { title->updatePackages(); });
}

// The main-thread side of one wait: done once the closure ran or was dropped unrun.
struct MainThreadWait {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool ran = false;

    void finish(bool didRun) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The first caller decides. After a normal run finish(true) comes first, and the
            // finish(false) from the guard's destructor returns here, so ran stays true.
            if (done) return;
            done = true;
            ran = didRun;
        }
        cv.notify_all();
    }
};

// Ends the wait when the last copy of the posted closure goes, whether or not it ran.
struct WaitGuard {
    explicit WaitGuard(std::shared_ptr<MainThreadWait> w) : wait(std::move(w)) {}
    WaitGuard(const WaitGuard&) = delete;
    WaitGuard& operator=(const WaitGuard&) = delete;
    ~WaitGuard() { wait->finish(false); }
    // Shared with the waiting thread, so the mutex and condition variable live until both sides
    // are done with them.
    const std::shared_ptr<MainThreadWait> wait;
};

}  // namespace

// Blocks the calling thread and returns whether fn ran. It must not be called from the thread that
// drains the queue, which would then wait for work only it can do.
bool runOnMainThreadAndWait(std::function<void()> fn) {
    auto wait = std::make_shared<MainThreadWait>();
    {
        // This reference has to go before the wait starts, which is what the inner scope is for.
        // If it lived on, a closure dropped unrun would not destroy the guard, and the wait would
        // never end.
        auto guard = std::make_shared<WaitGuard>(wait);
        MessageQueue::getInstance()->runOnMainThread([guard, fn = std::move(fn)] {
            fn();
            guard->wait->finish(true);
        });
    }
    std::unique_lock<std::mutex> lock(wait->mutex);
    // The predicate covers a closure that finished before the wait began, and wake-ups without a
    // cause.
    wait->cv.wait(lock, [&wait] { return wait->done; });
    return wait->ran;
}

GooglePlayGame* GooglePlayGame::getInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (!s_instance) s_instance = new GooglePlayGame();
    return s_instance;
}

void GooglePlayGame::destroyInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    delete s_instance;
    s_instance = nullptr;
}

// ---- sign-in

bool GooglePlayGame::isSignedIn() const {
    return _gpg && _gpg->IsAuthorized();
}

void GooglePlayGame::tryToSignIn() {
    engine::log("GooglePlayGame::tryToSignIn %s", _signInTried ? "already tried" : "");
    if (!_gpg) {
        engine::log("_gpg == nullptr");
        return;
    }
    if (_signInTried) return;
    // Set only once _gpg exists, so a call that comes too early does not use up the one automatic
    // try.
    _signInTried = true;
    const bool authorized = _gpg->IsAuthorized();
    engine::log("_gpg->IsAuthorized(): %s", trueFalse(authorized));
    if (authorized) return;
    const bool cancelled = UserDefault::getInstance()->getBoolForKey(kGpgCancelled, false);
    engine::log("gpg_cancelled: %s", trueFalse(cancelled));
    if (cancelled) return;
    // Both flags are set before the sign-in window is asked for, because onAuthActionFinished
    // reads them to tell an automatic attempt from a manual one.
    _autoSignInStarted = true;
    _autoSignInFirstRun = true;
    _gpg->StartAuthorizationUI();
    GoogleAnalytics::getInstance()->logEvent("GooglePlayGame:SignIn");
}

void GooglePlayGame::signIn() {
    if (!_gpg) return;
    // A manual sign-in looks at neither gpg_cancelled nor _signInTried, so the player can always
    // ask again.
    _gpg->StartAuthorizationUI();
    GoogleAnalytics::getInstance()->logEvent("GooglePlayGame:ManualSignIn");
}

void GooglePlayGame::signOut() {
    if (!_gpg) return;
    _gpg->SignOut();
    GoogleAnalytics::getInstance()->logEvent("GooglePlayGame:ManualSignOut");
}

void GooglePlayGame::showAchievements() {
    engine::log("GooglePlayGame::showAchievements");
    if (isSignedIn()) _gpg->Achievements().ShowAllUI();
}

void GooglePlayGame::onAuthActionStarted(gpg::AuthOperation op) {
    engine::log("GooglePlayGame::onAuthActionStarted: %s",
                op == gpg::AuthOperation::SIGN_IN ? "Signing In..." : "Signing Out...");
}

void GooglePlayGame::onAuthActionFinished(gpg::AuthOperation op, gpg::AuthStatus status) {
    engine::log("GooglePlayGame::onAuthActionFinished: %s", gpg::DebugString(status).c_str());
    if (op == gpg::AuthOperation::SIGN_IN && status == gpg::AuthStatus::VALID) {
        TitleScene::runOnTitleScene([](TitleScene* title) {
            UserDefault* store = UserDefault::getInstance();
            store->setBoolForKey(kGpgCancelled, false);
            store->flush();
            title->setVisibleGpgMedalButton(true);
        });
        if (_gpg) {
            engine::log("gpg->Players().FetchSelf()...");
            // Copied now, because the member is cleared further down and the player's data may
            // arrive after that.
            const bool firstRun = _autoSignInFirstRun;
            _gpg->Players().FetchSelf(
                [this, firstRun](const gpg::PlayerManager::FetchSelfResponse& response) {
                    onFetchSelf(response, firstRun);
                });
            if (UserDefault::getInstance()->getBoolForKey(kGettingSnapshots, false)) {
                // The load of an earlier sign-in never finished: skip one, so a load that keeps
                // failing cannot block every sign-in.
                setGettingSnapshots(false);
                engine::log("getSnapshot: %s", "failed");
                engine::log("GooglePlayGame::onAuthActionFinished: do not load snapshots from gpg server");
            } else {
                // Set before the open and cleared once onOpen has returned, whether or not it
                // applied anything. A mark found at a later sign-in therefore means the load did
                // not get that far.
                setGettingSnapshots(true);
                engine::log("getSnapshot: %s", "success");
                engine::log("GooglePlayGame::onAuthActionFinished: load snapshots...");
                _gpg->Snapshots().Open(
                    kSnapshotName, SnapshotConflictPolicy::MANUAL,
                    [this](const gpg::SnapshotManager::OpenResponse& response) {
                        onOpen(response);
                        setGettingSnapshots(false);
                        engine::log("GooglePlayGame::onAuthActionFinished: snapshots loaded");
                    });
            }
        }
        _autoSignInStarted = false;
        _autoSignInFirstRun = false;
        return;
    }
    if (op == gpg::AuthOperation::SIGN_IN) {
        // A sign-in that failed with no automatic attempt under way changes neither the stored
        // flags nor the user. A failed automatic one goes on to signedOut, which stores
        // gpg_cancelled and so keeps later runs from asking again.
        if (!_autoSignInStarted) {
            _autoSignInFirstRun = false;
            return;
        }
        const std::map<std::string, std::string> params{{"authStatus", gpg::DebugString(status)}};
        TitleScene::runOnTitleScene([params](TitleScene*) {
            GoogleAnalytics::getInstance()->logEvent("GooglePlayGame:SignInFailed", params);
        });
    }
    signedOut();
}

// Serves a finished sign-out as well as a failed automatic sign-in. Since gpg_cancelled is set in
// both cases, tryToSignIn stays quiet until a sign-in succeeds and clears it.
void GooglePlayGame::signedOut() {
    TitleScene::runOnTitleScene([](TitleScene* title) {
        UserDefault* store = UserDefault::getInstance();
        store->setBoolForKey(kGpgCancelled, true);
        store->setBoolForKey(kGettingSnapshots, false);
        store->flush();
        title->setVisibleGpgMedalButton(false);
        // A recovery link of the previous player is not for whoever signs in next.
        UserData* ud = UserData::getInstance();
        ud->setGpgUser("", "");
        ud->declinePendingLink();
    });
    _autoSignInStarted = false;
    _autoSignInFirstRun = false;
}

void GooglePlayGame::onFetchSelf(const gpg::PlayerManager::FetchSelfResponse& response, bool firstRun) {
    const std::string status = gpg::DebugString(response.status);
    engine::log("_gpg->Players()->FetchSelf: %s", status.c_str());
    // The event is sent for a failed fetch too, then with the status but without an id.
    std::map<std::string, std::string> params{{"responseStatus", status}};
    if (gpg::IsSuccess(response.status) && response.data.Valid()) {
        const std::string id = response.data.Id();
        const std::string name = response.data.Name();
        // The display name is personal: neither logged nor sent to analytics.
        engine::log("player id: %s", id.c_str());
        params["id"] = id;
        TitleScene::runOnTitleScene(
            [id, name](TitleScene*) { UserData::getInstance()->setGpgUser(id, name); });
    }
    // The key itself tells the two cases apart: "firstRun" for the automatic attempt, "manual" for
    // others.
    params[firstRun ? "firstRun" : "manual"] = "true";
    TitleScene::runOnTitleScene([params](TitleScene*) {
        GoogleAnalytics::getInstance()->logEvent("GooglePlayGame:SignedIn", params);
    });
}

// ---- achievements

const std::map<std::string, std::string>& GooglePlayGame::getAchievements() {
    // Parsed on the first call and kept. The initialisation of a local static is thread-safe, so
    // callers on several threads may share the table.
    static const std::map<std::string, std::string> kTable = [] {
        std::map<std::string, std::string> t;
        const std::string setting = PULO_ACHIEVEMENT_IDS;
        size_t start = 0;
        // Splits at commas and keeps the entries that have both a key and a value. "a=x,,b=,c=y"
        // gives a and c: the empty entry has no '=', and "b=" has nothing after it. A repeated key
        // takes the last value.
        while (start < setting.size()) {
            size_t comma = setting.find(',', start);
            if (comma == std::string::npos) comma = setting.size();
            const std::string pair = setting.substr(start, comma - start);
            const size_t eq = pair.find('=');
            if (eq != std::string::npos && eq > 0 && eq + 1 < pair.size())
                t[pair.substr(0, eq)] = pair.substr(eq + 1);
            start = comma + 1;
        }
        return t;
    }();
    return kTable;
}

void GooglePlayGame::setStepsAtLeast(const std::string& pkgKey, int steps) {
    engine::log("GooglePlayGame::setStepsAtLeast %s: %d", pkgKey.c_str(), steps);
    // Zero and negative counts stop here, which also makes the cast to unsigned below exact.
    if (!_gpg || steps <= 0) return;
    const auto& table = getAchievements();
    auto it = table.find(pkgKey);
    if (it == table.end()) {
        engine::log("cannot found a achievement for pkg: %s", pkgKey.c_str());
        return;
    }
    // The service only ever raises the count, so sending the same or a smaller number again after
    // each merge does no harm.
    _gpg->Achievements().SetStepsAtLeast(it->second, static_cast<uint32_t>(steps));
}

void GooglePlayGame::onAchievementsFetchAll(const gpg::AchievementManager::FetchAllResponse& response) {
    engine::log("GooglePlayGame::onAchievementsFetchAll: %s", gpg::DebugString(response.status).c_str());
    if (!gpg::IsSuccess(response.status)) return;
    for (const gpg::Achievement& a : response.data)
        engine::log("%s: %s (%s) %s", a.Id().c_str(), a.Name().c_str(), a.Description().c_str(),
                    gpg::DebugString(a.Type()).c_str());
}

// ---- cloud save

void GooglePlayGame::save(const std::string& pkgKey) {
    engine::log("GooglePlayGame::save");
    if (!_gpg) {
        engine::log("save: _gpg == nullptr");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_saveMutex);
        if (_saving) {
            // The save under way commits first; this one gathers afresh after it, so an older
            // document never lands last.
            _saveAgain = true;
            // Requests that come in during a save fold into one follow-up. With "a" being saved,
            // calls for "b" and "c" lead to one more save with both keys.
            if (!pkgKey.empty()) _againKeys.insert(pkgKey);
            engine::log("save: again after the save under way");
            return;
        }
        _saving = true;
    }
    std::set<std::string> keys;
    // The key only chooses whose achievement steps are sent. The document covers the listed
    // packages and the held data either way, so an empty key is a full save too.
    if (!pkgKey.empty()) keys.insert(pkgKey);
    startSave(std::move(keys));
}

// Expects _saving to be set already. The open callback ends in finishSave, which either clears the
// flag or starts the next round.
void GooglePlayGame::startSave(std::set<std::string> pkgKeys) {
    _gpg->Snapshots().Open(
        kSnapshotName, SnapshotConflictPolicy::LAST_KNOWN_GOOD,
        [this, pkgKeys = std::move(pkgKeys)](const gpg::SnapshotManager::OpenResponse& response) {
            onSaveOpened(response, pkgKeys);
            finishSave();
        });
}

void GooglePlayGame::finishSave() {
    std::set<std::string> keys;
    {
        std::lock_guard<std::mutex> lock(_saveMutex);
        // Testing _saveAgain and clearing _saving under one lock leaves no gap in which a request
        // could be noted after the test and then forgotten.
        if (!_saveAgain) {
            _saving = false;
            return;
        }
        _saveAgain = false;
        // Swapping with an empty set also clears _againKeys. _saving stays true into the next
        // round, so new requests keep queueing.
        keys.swap(_againKeys);
    }
    startSave(std::move(keys));
}

void GooglePlayGame::onSaveOpened(const gpg::SnapshotManager::OpenResponse& response,
                                  const std::set<std::string>& pkgKeys) {
    if (!gpg::IsSuccess(response.status)) {
        engine::log("save !gpg::IsSuccess(res.status)");
        return;
    }
    if (response.conflict_id.empty()) {
        gpg::ResponseStatus status = gpg::ResponseStatus::ERROR_INTERNAL;
        // False means that nothing was committed and the reason is already logged. The status is
        // looked at only after a commit was tried.
        if (!mergeAndCommit(response.data, pkgKeys, "save", {}, &status)) return;
        if (gpg::IsSuccess(status))
            engine::log("save success!");
        else
            engine::log("save failed: %s", gpg::DebugString(status).c_str());
        return;
    }
    engine::log("save: conflict detected!!!");
    // No commit follows here, because resolve makes its own once the conflict is gone.
    if (!resolve(response, 0)) engine::log("save: failed resolving conflicts");
}

// Reads the opened snapshot, merges it with the device and commits the result. True means a commit
// was tried, and its outcome is in status. The reads and the wait for the main thread block, so
// this runs off the main thread.
bool GooglePlayGame::mergeAndCommit(const gpg::SnapshotMetadata& opened, const std::set<std::string>& pkgKeys,
                                    const char* logPrefix, const std::vector<std::vector<uint8_t>>& earlier,
                                    gpg::ResponseStatus* status) {
    gpg::SnapshotManager& snapshots = _gpg->Snapshots();
    const gpg::SnapshotManager::ReadResponse read = snapshots.ReadBlocking(opened);
    // Without the cloud copy a commit would replace progress nobody has seen, so the save stops
    // instead.
    if (!gpg::IsSuccess(read.status)) {
        engine::log("%s: the snapshot cannot be read, nothing written", logPrefix);
        return false;
    }
    std::vector<SaveMap> merged;
    for (const auto& version : earlier) {
        CloudSaveDocument::Parsed doc = CloudSaveDocument::parse(version);
        // An earlier version that does not parse is skipped, whereas an unusable current snapshot
        // below stops the commit.
        if (doc.status == CloudSaveDocument::Status::OK) merged.push_back(std::move(doc.packages));
    }
    // An empty snapshot has never been written: nothing to keep.
    if (!read.data.empty()) {
        merged.emplace_back();
        if (!readDocument(read.data, &merged.back())) {
            engine::log("%s: the snapshot was not applied, nothing written", logPrefix);
            return false;
        }
    }
    bool localUpdated = false;
    // A "remote needs an update" result needs no save of its own: this commit carries it.
    const std::vector<uint8_t> document = gatherDocument(pkgKeys, merged, &localUpdated);
    if (localUpdated) refreshTitlePackages();
    // Committing no bytes would leave a snapshot that the next save takes for one never written.
    if (document.empty()) {
        engine::log("%s: nothing gathered, nothing written", logPrefix);
        return false;
    }
    *status = snapshots.CommitBlocking(opened, saveChange(), document).status;
    return true;
}

std::vector<uint8_t> GooglePlayGame::genSaveData(const std::set<std::string>& pkgKeys) {
    return gatherDocument(pkgKeys, {}, nullptr);
}

// Merges the given cloud versions and collects the document in one main-thread closure, so no
// other main-thread work can change a package between the two steps. An empty result comes back if
// the closure was dropped unrun.
std::vector<uint8_t> GooglePlayGame::gatherDocument(const std::set<std::string>& pkgKeys,
                                                    const std::vector<SaveMap>& merged, bool* localUpdated) {
    struct Result {
        SaveMap installed;
        SaveMap held;
        bool remote = false;
        bool local = false;
    };
    auto result = std::make_shared<Result>();
    auto documents = std::make_shared<std::vector<SaveMap>>(merged);
    if (!runOnMainThreadAndWait([this, pkgKeys, documents, result] {
            // Shared by both steps: the gather writes out the same Package objects the merge
            // changed, so progress that did not reach the device's storage is still in the
            // document.
            OpenedPackages opened;
            for (const SaveMap& packages : *documents)
                mergeStep(packages, &result->remote, &result->local, &opened);
            gatherStep(pkgKeys, &result->installed, &result->held, &opened);
        }))
        return {};
    if (!merged.empty())
        engine::log("requireRemoteUpdate: %s / localUpdated: %s", trueFalse(result->remote),
                    trueFalse(result->local));
    if (localUpdated) *localUpdated = result->local;
    return CloudSaveDocument::write(result->installed, result->held);
}

void GooglePlayGame::gatherStep(const std::set<std::string>& pkgKeys, SaveMap* installed, SaveMap* held,
                                OpenedPackages* opened) {
    UserData* ud = UserData::getInstance();
    // The listed packages, then held keys that are not listed but may be installed.
    std::vector<std::string> names = ud->_pkgs;
    for (const auto& entry : _pendingSaveData)
        if (std::find(names.begin(), names.end(), entry.first) == names.end()) names.push_back(entry.first);
    for (const std::string& name : names) {
        // A name listed twice is written once, and a key that is no valid package name stays in
        // the held data.
        if (!PackageName::isValidPackageName(name) || installed->count(name)) continue;
        std::unique_ptr<Package>& slot = (*opened)[name];
        // One the merge could not open is tried again: its archive may have been restored.
        if (!slot || !slot->isLoaded()) slot = std::make_unique<Package>(name, true);
        Package& pkg = *slot;
        // Skipped before its pending entry is touched, so those bytes stay in _pendingSaveData and
        // go out through held.
        if (!pkg.isLoaded() || pkg._puzzleCount < 1) continue;
        auto pending = _pendingSaveData.find(name);
        if (pending != _pendingSaveData.end()) {
            // Whatever lies past the package's last puzzle is set aside first, then the rest is
            // merged. Only then may the entry go, since the package and the tail now carry it, and
            // the key is not written as held as well.
            holdTail(name, pending->second, pkg._puzzleCount);
            pkg.mergeByteArray(pending->second, nullptr, nullptr);
            _pendingSaveData.erase(pending);
        }
        (*installed)[name] = withTail(pkg);
        if (pkgKeys.count(name)) {
            engine::log("save pkg: %s %d/%d", name.c_str(), pkg._clearedCount, pkg._puzzleCount);
            setStepsAtLeast(name, pkg._clearedCount);
        }
    }
    *held = _pendingSaveData;
}

// Returns the package's own bytes followed by the kept progress of puzzles it does not have, at
// four bytes each. With 10 puzzles and a 60-byte tail, bytes 40 to 59 are appended, so a device
// with a shorter version does not cut the cloud copy.
std::vector<uint8_t> GooglePlayGame::withTail(Package& pkg) {
    std::vector<uint8_t> bytes = pkg.convertToByteArray();
    auto tail = _heldTails.find(pkg._name);
    if (tail == _heldTails.end()) return bytes;
    const size_t n = static_cast<size_t>(pkg._puzzleCount);
    // A longer version of the package came since: its puzzles take what the tail kept for them.
    bool reaches = false;
    // holdTail zeroes the part the package had at the time, so a value above zero below the
    // present count means the package has grown. A tail held at 10 puzzles with progress at index
    // 12 is found once the count reaches 13.
    for (size_t i = 0; i < n && !reaches; ++i) reaches = ProgressBytes::valueAt(tail->second, i) > 0;
    if (reaches) {
        // Merged from a copy, so the stored tail keeps its bytes for the steps below.
        std::vector<uint8_t> kept = tail->second;
        pkg.mergeByteArray(kept, nullptr, nullptr);
        bytes = pkg.convertToByteArray();
    }
    // The package now covers the whole tail: 60 bytes are used up at 15 puzzles, and the entry can
    // go.
    if (tail->second.size() <= 4 * n) {
        _heldTails.erase(tail);
        return bytes;
    }
    // These puzzles were just merged into the package; zeroed, they are not merged again at the
    // next save.
    if (reaches) std::fill(tail->second.begin(), tail->second.begin() + 4 * n, 0);
    bytes.insert(bytes.end(), tail->second.begin() + 4 * n, tail->second.end());
    return bytes;
}

// Keeps the progress of puzzles past the installed count. With 43 bytes and 8 puzzles, whole is 10
// and the 3 odd bytes are dropped. Of the 40 bytes kept the first 32 are zeroed, which leaves the
// puzzles at index 8 and 9. Zeroing instead of cutting keeps each puzzle at its own index, so
// tails of different origin line up when they are combined.
void GooglePlayGame::holdTail(const std::string& key, const std::vector<uint8_t>& bytes, int puzzleCount) {
    const size_t n = static_cast<size_t>(puzzleCount);
    const size_t whole = bytes.size() / 4;
    if (whole <= n) return;
    std::vector<uint8_t> tail(bytes.begin(), bytes.begin() + 4 * whole);
    std::fill(tail.begin(), tail.begin() + 4 * n, 0);
    auto it = _heldTails.find(key);
    if (it == _heldTails.end())
        _heldTails[key] = std::move(tail);
    else
        it->second = ProgressBytes::combine(it->second, tail);
}

// Bytes for a key that is already held are combined with the earlier ones, not put in their place,
// so two cloud versions of one package both count.
void GooglePlayGame::hold(const std::string& key, const std::vector<uint8_t>& bytes) {
    auto it = _pendingSaveData.find(key);
    if (it == _pendingSaveData.end())
        _pendingSaveData[key] = bytes;
    else
        it->second = ProgressBytes::combine(it->second, bytes);
}

// Only parses and touches no member, so it needs no main thread. A recovered document is still
// accepted if its version is right, and packages is written only on success.
bool GooglePlayGame::readDocument(const std::vector<uint8_t>& data, SaveMap* packages) {
    engine::log("GooglePlayGame::applySaveData");
    CloudSaveDocument::Parsed doc = CloudSaveDocument::parse(data);
    if (doc.recovered || doc.status == CloudSaveDocument::Status::NOT_OBJECT)
        engine::log("snapshot: !doc.IsObject()");
    if (doc.status == CloudSaveDocument::Status::NOT_OBJECT) return false;
    if (doc.recovered) engine::log("snapshot is recovered!");
    if (doc.status == CloudSaveDocument::Status::BAD_VERSION) {
        engine::log("snapshot: incorrect version %d", doc.version);
        return false;
    }
    engine::log("cleared puzzle count: %d", doc.clearedCount);
    *packages = std::move(doc.packages);
    return true;
}

// Merges one cloud version into the device and returns true only if the merge ran. On failure
// neither output is written, so callers set their starting values; both pointers may be null.
bool GooglePlayGame::applySaveData(const std::vector<uint8_t>& data, bool* requireRemoteUpdate,
                                   bool* localUpdated) {
    try {
        auto packages = std::make_shared<SaveMap>();
        if (!readDocument(data, packages.get())) return false;
        struct Result {
            bool remote = false;
            bool local = false;
        };
        auto result = std::make_shared<Result>();
        // No cache is passed, so each package is opened for its own merge and released before the
        // next.
        if (!runOnMainThreadAndWait(
                [this, packages, result] { mergeStep(*packages, &result->remote, &result->local, nullptr); }))
            return false;
        engine::log("requireRemoteUpdate: %s / localUpdated: %s", trueFalse(result->remote),
                    trueFalse(result->local));
        if (requireRemoteUpdate) *requireRemoteUpdate = result->remote;
        if (localUpdated) *localUpdated = result->local;
        return true;
    } catch (const std::exception&) {
        engine::log("snapshot: some exception occured");
        return false;
    }
}

// Runs on the main thread, where UserData and the packages are used. The two flags are only ever
// raised here, so several documents can add to the same pair, and the caller has to start them at
// false.
void GooglePlayGame::mergeStep(const SaveMap& packages, bool* requireRemoteUpdate, bool* localUpdated,
                               OpenedPackages* opened) {
    const std::vector<std::string>& listed = UserData::getInstance()->_pkgs;
    for (const auto& [key, cloudBytes] : packages) {
        // A key that may not name a file is kept as it came and never opened.
        if (!PackageName::isValidPackageName(key)) {
            hold(key, cloudBytes);
            continue;
        }
        std::unique_ptr<Package> own;
        // With a cache the package stays open for later documents and the gather; without one, own
        // closes it at the end of this pass.
        std::unique_ptr<Package>& slot = opened ? (*opened)[key] : own;
        if (!slot) slot = std::make_unique<Package>(key, true);
        Package& pkg = *slot;
        if (!pkg.isLoaded()) {
            ENGINE_ASSERT(pkg.isLoaded(), "pkg.isLoaded()");
            hold(key, cloudBytes);
            continue;
        }
        if (pkg._puzzleCount < 1) {
            hold(key, cloudBytes);
            continue;
        }
        holdTail(key, cloudBytes, pkg._puzzleCount);
        // The document is const and mergeByteArray takes its bytes by non-const reference, so it
        // works on a copy.
        std::vector<uint8_t> bytes = cloudBytes;
        bool remote = false;
        bool local = false;
        pkg.mergeByteArray(bytes, &remote, &local);
        *requireRemoteUpdate = *requireRemoteUpdate || remote;
        *localUpdated = *localUpdated || local;
        // Sent after the merge, so puzzles cleared on another device count towards the achievement
        // here.
        setStepsAtLeast(key, pkg._clearedCount);
        // The gather writes only listed packages and held entries: one that is installed but
        // not listed stays in the cloud through the held entries.
        if (std::find(listed.begin(), listed.end(), key) == listed.end()) hold(key, bytes);
    }
}

void GooglePlayGame::onOpen(const gpg::SnapshotManager::OpenResponse& response) {
    engine::log("GooglePlayGame::onOpen: %s", gpg::DebugString(response.status).c_str());
    if (!gpg::IsSuccess(response.status)) return;
    if (!response.data.Valid()) {
        // No valid data and no conflict id leaves nothing to read; with an id, both sides of the
        // conflict can be fetched and merged.
        if (response.conflict_id.empty()) {
            engine::log("open !res.data.Valid()");
            return;
        }
        engine::log("open: conflict detected!!!");
        if (!resolve(response, 0)) engine::log("open: failed resolving conflicts");
        return;
    }
    const gpg::SnapshotManager::ReadResponse read = _gpg->Snapshots().ReadBlocking(response.data);
    if (!gpg::IsSuccess(read.status)) {
        engine::log("open !gpg::IsSuccess(read.status)");
        return;
    }
    bool requireRemoteUpdate = false;
    bool localUpdated = false;
    if (!applySaveData(read.data, &requireRemoteUpdate, &localUpdated)) return;
    // The device had progress the cloud lacks. If a save is already under way, this request is
    // queued behind it.
    if (requireRemoteUpdate) save("");
    if (localUpdated) refreshTitlePackages();
}

bool GooglePlayGame::resolve(const gpg::SnapshotManager::OpenResponse& response, int retry) {
    return resolve(response, retry, {});
}

// Merges both sides of a conflict into the device, settles the conflict and commits the combined
// progress. Each round adds its two versions to the list, and retry counts from 0 to 5, so at most
// six rounds run and twelve versions reach the commit.
bool GooglePlayGame::resolve(const gpg::SnapshotManager::OpenResponse& response, int retry,
                             std::vector<std::vector<uint8_t>> versions) {
    engine::log("GooglePlayGame::resolve conflict_id: %s (retry: %d)", response.conflict_id.c_str(), retry);
    gpg::SnapshotManager& snapshots = _gpg->Snapshots();
    bool localBase = false;
    bool localRemote = false;
    // A version that cannot be read is not resolved over: its progress would be gone. The next
    // load meets the conflict again.
    const gpg::SnapshotManager::ReadResponse base = snapshots.ReadBlocking(response.conflict_original);
    engine::log("readBase status: %s", gpg::DebugString(base.status).c_str());
    if (!gpg::IsSuccess(base.status)) return false;
    applySaveData(base.data, nullptr, &localBase);
    const gpg::SnapshotManager::ReadResponse remote = snapshots.ReadBlocking(response.conflict_unmerged);
    engine::log("readRemote status: %s", gpg::DebugString(remote.status).c_str());
    if (!gpg::IsSuccess(remote.status)) return false;
    applySaveData(remote.data, nullptr, &localRemote);
    const bool localUpdated = localBase || localRemote;
    // Both go into the commit too: a merge this device could not store is not lost with them.
    versions.push_back(base.data);
    versions.push_back(remote.data);

    const gpg::SnapshotMetadataChange change = saveChange();
    // The results of the two resolve calls are only logged; the reopen below decides whether the
    // conflict is really gone.
    auto resolvedBase =
        snapshots.ResolveConflictBlocking(response.conflict_original, change, response.conflict_id);
    engine::log("resolve base: %s", gpg::DebugString(resolvedBase.status).c_str());
    auto resolvedRemote =
        snapshots.ResolveConflictBlocking(response.conflict_unmerged, change, response.conflict_id);
    engine::log("resolve remote: %s", gpg::DebugString(resolvedRemote.status).c_str());

    // Under the MANUAL policy a remaining conflict is reported through its id rather than settled
    // by the service, and that id is what the next test relies on.
    const gpg::SnapshotManager::OpenResponse reopened =
        snapshots.OpenBlocking(kSnapshotName, SnapshotConflictPolicy::MANUAL);
    engine::log("open retry: %s", gpg::DebugString(reopened.status).c_str());
    if (!gpg::IsSuccess(reopened.status)) return false;
    if (reopened.conflict_id.empty()) {
        engine::log("RESOLVED!");
        // The reopened version is merged too before the commit, like any save.
        gpg::ResponseStatus status = gpg::ResponseStatus::ERROR_INTERNAL;
        // No keys are needed, as the merge sends the achievement steps itself. True is returned
        // below even if this commit fails: it means the conflict is gone, not that the save
        // landed.
        if (mergeAndCommit(reopened.data, {}, "save", versions, &status))
            engine::log("save: %s", gpg::DebugString(status).c_str());
        // localUpdated covers this round alone. After a retry an earlier round may have changed
        // packages, so the title is refreshed in any case.
        if (retry > 0 || localUpdated) refreshTitlePackages();
        return true;
    }
    if (retry < 5) return resolve(reopened, retry + 1, std::move(versions));
    return false;
}
