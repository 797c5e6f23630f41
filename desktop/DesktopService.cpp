/*
 * Plays the part of the game services with plain files: snapshots and achievements live in a cloud
 * directory, the sign-in marker and unmerged snapshots in a device directory. DesktopClient
 * forwards a client's requests to the DesktopService it shares, whose one worker thread runs
 * posted tasks in order, while the blocking calls work on the caller's thread. Opening a snapshot
 * records its revision in a handle, and commit compares that with the cloud: equal revisions are
 * written, others are set aside as a conflict for a later open to settle or report, and resolve to
 * finish. File changes in the player's folder run under CloudLock, the service's memory under
 * _mutex.
 */
#include "desktop/DesktopService.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "engine/base/Base64.h"
#include "engine/base/FileUtils.h"

namespace gpg {

namespace {

// The SDK's rule for snapshot names; it also keeps a name from leaving the cloud directory.
bool validFileName(const std::string& name) {
    // "." and ".." consist of allowed characters but name directories, so they need their own
    // test. A slash fails the character test below.
    if (name.empty() || name.size() > 100 || name == "." || name == "..") return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '.' || c == '_' || c == '~';
        if (!ok) return false;
    }
    return true;
}

// Ids are stored as "id steps" lines and read back by whitespace, so a space or line break in an
// id would break the achievements file.
bool validAchievementId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Wall-clock time, because the values are stored and compared between processes and devices. A
// steady clock has no common starting point for that.
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Gives each set-aside version its own id, by which resolve can tell it from one that has since
// replaced it. The generator is shared by all threads and is not thread-safe itself, hence the
// mutex. Sixteen hex digits and the terminator fit the buffer.
std::string newConflictId() {
    static std::mutex mutex;
    static std::mt19937_64 random(std::random_device{}());
    std::lock_guard<std::mutex> lock(mutex);
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, static_cast<uint64_t>(random()));
    return buf;
}

// An absent file gives nullopt and an empty file gives "". decode relies on the difference: the
// first is MISSING, the second DAMAGED.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool writeFile(const std::string& path, const std::string& data) {
    return engine::FileUtils::getInstance()->writeStringToFile(data, path);
}

// One version of a snapshot as a file: a header of "key value" lines, an empty line, the contents.
struct Version {
    // 0 means that the cloud has no version yet. A write to the cloud stores the previous revision
    // plus one, so the first commit makes revision 1.
    int64_t revision = 0;
    std::string description;
    int64_t playedTimeMs = 0;
    int64_t modifiedTimeMs = 0;
    std::string conflictId;    // pending versions only
    int64_t baseRevision = 0;  // pending versions only: what it was committed over
    std::vector<uint8_t> contents;
};

// decode wants this exact first line, so changing it makes the snapshots already stored count as
// damaged.
const char kMagic[] = "pulo-snapshot 1";

std::string encode(const Version& v) {
    std::string out = std::string(kMagic) + "\n";
    out += "revision " + std::to_string(v.revision) + "\n";
    out += "played " + std::to_string(v.playedTimeMs) + "\n";
    out += "modified " + std::to_string(v.modifiedTimeMs) + "\n";
    // A description may contain line breaks, which would split the header or end it early if
    // written as they are.
    out += "description " + engine::base64Encode(v.description) + "\n";
    // The conflict id decides whether these lines are written at all. A pending version that moves
    // to the cloud must therefore have its id cleared first.
    if (!v.conflictId.empty()) {
        out += "conflict " + v.conflictId + "\n";
        out += "base " + std::to_string(v.baseRevision) + "\n";
    }
    // The first empty line ends the header. Whatever follows is taken as contents up to the end of
    // the file, so the contents may hold line breaks and zero bytes.
    out += "\n";
    out.append(v.contents.begin(), v.contents.end());
    return out;
}

// MISSING is normal for a new snapshot and leaves the Version at its defaults. DAMAGED in the
// cloud makes open, commit and resolve stop before they write.
enum class Load { MISSING, OK, DAMAGED };

// Reads what encode wrote. Header lines may come in any order and absent ones keep their defaults,
// but an unknown key makes the file DAMAGED. After DAMAGED the Version may be half filled and must
// not be used.
Load decode(const std::string& path, Version& v) {
    auto text = readFile(path);
    if (!text) return Load::MISSING;
    size_t pos = 0;
    // Takes the next line and moves pos behind its line break. Text without a closing line break
    // is no line, so a header cut short ends as DAMAGED.
    auto line = [&](std::string& out) {
        size_t end = text->find('\n', pos);
        if (end == std::string::npos) return false;
        out = text->substr(pos, end - pos);
        pos = end + 1;
        return true;
    };
    std::string l;
    if (!line(l) || l != kMagic) return Load::DAMAGED;
    for (;;) {
        if (!line(l)) return Load::DAMAGED;
        if (l.empty()) break;
        size_t space = l.find(' ');
        if (space == std::string::npos) return Load::DAMAGED;
        std::string key = l.substr(0, space), value = l.substr(space + 1);
        char* end = nullptr;
        long long n = std::strtoll(value.c_str(), &end, 10);
        // The whole value has to be a number: "12" passes, while "12x" stops at the x and fails. A
        // numeric key with such a value matches no branch below and ends as DAMAGED.
        bool number = !value.empty() && end && *end == '\0';
        if (key == "revision" && number) {
            v.revision = n;
        } else if (key == "played" && number) {
            v.playedTimeMs = n;
        } else if (key == "modified" && number) {
            v.modifiedTimeMs = n;
        } else if (key == "base" && number) {
            v.baseRevision = n;
        } else if (key == "conflict") {
            v.conflictId = value;
        } else if (key == "description") {
            auto bytes = engine::base64DecodeLenient(value);
            if (!bytes) return Load::DAMAGED;
            v.description.assign(bytes->begin(), bytes->end());
        } else {
            return Load::DAMAGED;
        }
    }
    v.contents.assign(text->begin() + static_cast<std::ptrdiff_t>(pos), text->end());
    return Load::OK;
}

// The cloud directory is shared with other processes: every read-modify-write holds this.
class CloudLock {
public:
    // The directory comes first because the lock file lies in it, and dir must end with "/". The
    // lock belongs to this open descriptor, so a second CloudLock on the same folder waits even
    // within one process. Taking one while the same thread holds another would block forever.
    explicit CloudLock(const std::string& dir) {
        engine::FileUtils::getInstance()->createDirectory(dir);
        // Close-on-exec keeps the descriptor out of programs started from here. An inherited copy
        // would hold the lock on after this object has closed its own.
        _fd = ::open((dir + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (_fd >= 0) {
            // A signal can interrupt the wait, which is then simply started again.
            while (::flock(_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
            // Every write into the folder runs under this lock: a temporary file found now was
            // left by a write that was killed, on whichever device.
            engine::FileUtils::getInstance()->removeStaleTemporaryFiles(dir, true);
        }
    }
    ~CloudLock() {
        if (_fd >= 0) ::close(_fd);  // closing releases the lock
    }
    // False when the lock file could not be opened. Callers check it before they change anything
    // in the player's folder.
    bool held() const { return _fd >= 0; }

private:
    int _fd = -1;
};

// Packs a version into a handle with its own copy of the contents. The revision is passed
// separately because an unmerged version has to carry the cloud's revision, which resolve compares
// later. Only an OPENED handle starts as open, so only that kind can be committed.
SnapshotMetadata metadataOf(const void* owner, SnapshotHandle::Kind kind, const std::string& fileName,
                            const Version& v, int64_t revision, const std::string& conflictId) {
    auto handle = std::make_shared<SnapshotHandle>();
    handle->owner = owner;
    handle->kind = kind;
    handle->fileName = fileName;
    handle->description = v.description;
    handle->playedTimeMs = v.playedTimeMs;
    handle->modifiedTimeMs = v.modifiedTimeMs;
    handle->revision = revision;
    handle->conflictId = conflictId;
    handle->contents = v.contents;
    handle->open = kind == SnapshotHandle::Kind::OPENED;
    return SnapshotMetadata(handle);
}

// Fields not marked as changed keep what the caller put into v beforehand.
void applyChange(Version& v, const SnapshotMetadataChange& change) {
    if (change.DescriptionIsChanged()) v.description = change.Description();
    if (change.PlayedTimeIsChanged()) v.playedTimeMs = change.PlayedTime().count();
}

}  // namespace

// One client's view of the service: its own callbacks, which stop once the client is gone.
class DesktopClient : public ServiceBackend, public std::enable_shared_from_this<DesktopClient> {
public:
    DesktopClient(std::shared_ptr<DesktopService> service, const ClientSetup& setup)
        : _service(std::move(service)), _setup(setup) {}

    bool isAuthorized() override { return _service->isAuthorized(); }

    void startAuthorizationUI() override {
        // Tasks and callbacks hold this pointer, which keeps the client, and through it the
        // service, alive until they have run.
        auto self = shared_from_this();
        // Posted before the player is asked, so the single worker delivers "started" ahead of
        // "finished" even when the answer comes at once.
        post("auth_started", [self] { self->authStarted(AuthOperation::SIGN_IN); });
        const DesktopService::Config& config = _service->_config;
        if (config.askSignIn) {
            // Copies of the answer callback share this flag, and the first call wins: true
            // followed by false leaves the player signed in.
            auto once = std::make_shared<std::atomic<bool>>(false);
            config.askSignIn(config.playerName, [self, once](bool accepted) {
                if (!once->exchange(true)) self->_service->finishSignIn(self, accepted);
            });
            return;
        }
        // Without either hook the sign-in counts as cancelled.
        _service->finishSignIn(self, config.confirmSignIn && config.confirmSignIn(config.playerName));
    }

    // finishSignIn calls this after it has stored the result, so the game's callback already finds
    // isAuthorized() true when the sign-in was accepted.
    void signInAnswered(bool accepted) {
        auto self = shared_from_this();
        log(LogLevel::INFO, accepted ? "sign-in accepted" : "sign-in cancelled");
        AuthStatus status = accepted ? AuthStatus::VALID : AuthStatus::ERROR_NOT_AUTHORIZED;
        post("auth_finished", [self, status] { self->authFinished(AuthOperation::SIGN_IN, status); });
    }

    // The marker file goes as well as the flag. If it stayed, the next service created for this
    // player would start signed in.
    void signOut() override {
        auto self = shared_from_this();
        post("auth_started", [self] { self->authStarted(AuthOperation::SIGN_OUT); });
        ::unlink(_service->signInPath().c_str());
        _service->setAuthorized(false);
        post("auth_finished", [self] { self->authFinished(AuthOperation::SIGN_OUT, AuthStatus::VALID); });
    }

    void fetchSelf(PlayerManager::FetchSelfCallback cb) override {
        auto self = shared_from_this();
        // Authorization is looked up when the task runs, so a sign-out that happens while it is
        // queued gives ERROR_NOT_AUTHORIZED.
        post("fetch_self", [self, cb = std::move(cb)] {
            PlayerManager::FetchSelfResponse response{ResponseStatus::ERROR_NOT_AUTHORIZED, Player()};
            if (self->_service->isAuthorized())
                response = {ResponseStatus::VALID,
                            Player(self->_service->_playerId, self->_service->_config.playerName)};
            if (cb) cb(response);
        });
    }

    void showAllUI() override {
        if (!_service->isAuthorized()) {
            log(LogLevel::WARNING, "achievements UI: not signed in");
            return;
        }
        // Names have to be learnt before the list is built, as achievements() falls back to the
        // bare id for those it does not know. All of this runs on the caller's thread.
        _service->learnAchievementNames();
        if (_service->_config.showAchievements) _service->_config.showAchievements(_service->achievements());
    }

    void setStepsAtLeast(const std::string& id, uint32_t steps) override {
        if (!_service->isAuthorized()) {
            log(LogLevel::WARNING, "achievement " + id + ": not signed in");
            return;
        }
        if (!validAchievementId(id)) {
            log(LogLevel::ERROR, "achievement id not valid");
            return;
        }
        auto self = shared_from_this();
        // The file work happens on the worker, so the caller does not wait for the folder lock.
        post("set_steps", [self, id, steps] { self->_service->raiseSteps(id, steps); });
    }

    void fetchAll(AchievementManager::FetchAllCallback cb) override {
        auto self = shared_from_this();
        post("fetch_all", [self, cb = std::move(cb)] {
            AchievementManager::FetchAllResponse response{ResponseStatus::ERROR_NOT_AUTHORIZED, {}};
            if (self->_service->isAuthorized())
                response = {ResponseStatus::VALID, self->_service->achievements()};
            if (cb) cb(response);
        });
    }

    void open(const std::string& fileName, SnapshotConflictPolicy policy,
              SnapshotManager::OpenCallback cb) override {
        auto self = shared_from_this();
        // Runs the blocking version on the worker, and the callback is called there too.
        post("snapshot_open", [self, fileName, policy, cb = std::move(cb)] {
            SnapshotManager::OpenResponse response = self->openBlocking(fileName, policy);
            if (cb) cb(response);
        });
    }

    SnapshotManager::OpenResponse openBlocking(const std::string& fileName,
                                               SnapshotConflictPolicy policy) override {
        // The service hands its message back instead of logging it. By the time it is logged here
        // the folder lock is released, so a log callback may use the snapshots again without
        // blocking on it.
        std::string line;
        auto response = _service->open(fileName, policy, &line);
        if (!line.empty()) log(LogLevel::INFO, line);
        return response;
    }

    SnapshotManager::ReadResponse readBlocking(const SnapshotMetadata& metadata) override {
        return _service->read(metadata);
    }

    SnapshotManager::CommitResponse commitBlocking(const SnapshotMetadata& metadata,
                                                   const SnapshotMetadataChange& change,
                                                   const std::vector<uint8_t>& contents) override {
        std::string line;
        auto response = _service->commit(metadata, change, contents, &line);
        if (!line.empty()) log(LogLevel::INFO, line);
        return response;
    }

    SnapshotManager::CommitResponse resolveBlocking(const SnapshotMetadata& metadata,
                                                    const SnapshotMetadataChange& change,
                                                    const std::string& conflictId) override {
        std::string line;
        auto response = _service->resolve(metadata, change, conflictId, &line);
        if (!line.empty()) log(LogLevel::INFO, line);
        return response;
    }

    void post(const std::string& /*name*/, std::function<void()> fn) override {
        _service->post(std::move(fn));
    }

    // From here on no auth or log callback is picked up. One that was copied out just before can
    // still run.
    void clientDestroyed() override {
        std::lock_guard<std::mutex> lock(_mutex);
        _gone = true;
    }

    // The callback is copied under the mutex and called outside it, so it may call back into the
    // client, even into paths that log and need the same mutex.
    void authStarted(AuthOperation op) {
        AuthActionStartedCallback cb;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (!_gone) cb = _setup.onStarted;
        }
        if (cb) cb(op);
    }

    void authFinished(AuthOperation op, AuthStatus status) {
        AuthActionFinishedCallback cb;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (!_gone) cb = _setup.onFinished;
        }
        if (cb) cb(op, status);
    }

private:
    void log(LogLevel level, const std::string& message) {
        OnLogCallback cb;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Depends on the LogLevel values rising with severity: messages below the configured
            // level are dropped.
            if (_gone || static_cast<int>(level) < static_cast<int>(_setup.logLevel)) return;
            cb = _setup.onLog;
        }
        if (cb) cb(level, message);
    }

    std::shared_ptr<DesktopService> _service;
    std::mutex _mutex;
    ClientSetup _setup;
    bool _gone = false;
};

// connect uses shared_from_this, which needs a service owned by a shared_ptr from the start.
std::shared_ptr<DesktopService> DesktopService::create(Config config) {
    return std::shared_ptr<DesktopService>(new DesktopService(std::move(config)));
}

// The player id is computed from _config, and members are initialised in the order of their
// declaration, so _config has to stay declared before _playerId.
DesktopService::DesktopService(Config config)
    : _config(std::move(config)), _playerId(playerIdFor(_config.playerName)) {
    // The device folder is this device's alone: what a killed write left there is stale.
    engine::FileUtils::getInstance()->removeStaleTemporaryFiles(_config.deviceDir, true);
    // The marker holds the id of the player who signed in. A marker left by another player name
    // does not match, and the service starts signed out.
    auto marker = readFile(signInPath());
    _authorized = marker && *marker == _playerId;
}

DesktopService::~DesktopService() {
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        _cv.notify_all();
        // The thread is moved out so that it can be joined without the lock, which the worker
        // needs to finish. A std::thread member still joinable at destruction would end the
        // program.
        worker = std::move(_worker);
    }
    if (!worker.joinable()) return;
    // The last reference can go with a callback on the worker itself: the worker is told, and
    // touches nothing of the service afterwards.
    if (worker.get_id() == std::this_thread::get_id()) {
        // Points to a local variable of workerLoop, which outlives the service because that
        // function is still on this thread's stack.
        if (_workerGone) *_workerGone = true;
        worker.detach();
    } else {
        worker.join();
    }
}

std::unique_ptr<GameServices> DesktopService::connect(const ClientSetup& setup) {
    return connect(setup, nullptr);
}

// A wrapper stands between the game's client and the backend, while the silent sign-in below calls
// the DesktopClient directly. It is posted, so its callbacks run on the worker and not inside
// connect.
std::unique_ptr<GameServices> DesktopService::connect(const ClientSetup& setup, const Wrap& wrap) {
    auto backend = std::make_shared<DesktopClient>(shared_from_this(), setup);
    auto client = GameServices::Make(wrap ? wrap(backend) : backend);
    if (isAuthorized()) {
        // The device remembers the player: the SDK signs in silently at creation.
        post([backend] {
            backend->authStarted(AuthOperation::SIGN_IN);
            backend->authFinished(AuthOperation::SIGN_IN, AuthStatus::VALID);
        });
    }
    return client;
}

// The same name gives the same id in every process, which is how several devices find one cloud
// folder. Any change to the calculation would cut players off from their stored data.
std::string DesktopService::playerIdFor(const std::string& name) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    // Unsigned bytes matter: a negative char would be sign-extended and flip the upper bits of the
    // hash, giving other ids for names with non-ASCII letters.
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char buf[32];
    // Twenty digits hold the largest 64-bit value, so ids have a fixed length of 21 characters. An
    // empty name gives "g14695981039346656037".
    std::snprintf(buf, sizeof buf, "g%020" PRIu64, hash);
    return buf;
}

// The first source that is not empty wins: the variable made for this, then the account's name,
// then USER, then a fixed name.
std::string DesktopService::defaultPlayerName() {
    if (const char* name = std::getenv("PULO_PLAYER"); name && *name) return name;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
    if (const char* user = std::getenv("USER"); user && *user) return user;
    return "player";
}

std::map<std::string, uint32_t> DesktopService::achievementSteps() const {
    std::map<std::string, uint32_t> steps;
    for (const auto& a : achievements()) steps[a.Id()] = a.CurrentSteps();
    return steps;
}

// _pending counts queued tasks and the running one. Called from within a task this would wait
// forever, since that task is itself still counted.
void DesktopService::waitIdle() {
    std::unique_lock<std::mutex> lock(_mutex);
    _cv.wait(lock, [this] { return _pending == 0; });
}

void DesktopService::post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(_mutex);
    // The worker starts with the first task. Creating it under the lock keeps two simultaneous
    // posts from starting two.
    if (!_worker.joinable()) _worker = std::thread([this] { workerLoop(); });
    ++_pending;
    _tasks.push_back(std::move(fn));
    _cv.notify_all();
}

// Runs the tasks one at a time in the order of posting, with the mutex released during each, so a
// task may post more or ask isAuthorized().
void DesktopService::workerLoop() {
    bool gone = false;  // set by the destructor when it runs on this thread
    std::unique_lock<std::mutex> lock(_mutex);
    _workerGone = &gone;
    for (;;) {
        _cv.wait(lock, [this] { return _stopping || !_tasks.empty(); });
        // The wait ended with no task, so the service is stopping. Tasks still queued at that
        // moment are run before this point is reached.
        if (_tasks.empty()) {
            _workerGone = nullptr;
            return;
        }
        auto task = std::move(_tasks.front());
        _tasks.pop_front();
        lock.unlock();
        task();
        // Dropping the captures can release the last reference to the service and run its
        // destructor right here, so it happens with the mutex free.
        task = nullptr;  // what it holds goes before the task counts as done
        // The service is destroyed in that case. The mutex and all members are gone, and only
        // locals may be used.
        if (gone) return;
        lock.lock();
        --_pending;
        _cv.notify_all();
    }
}

bool DesktopService::isAuthorized() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _authorized;
}

// Changes the flag in memory only. The marker file is handled by finishSignIn and signOut.
void DesktopService::setAuthorized(bool authorized) {
    std::lock_guard<std::mutex> lock(_mutex);
    _authorized = authorized;
}

// Callers append names directly and CloudLock appends ".lock", so the trailing slash is required.
std::string DesktopService::playerDir() const {
    return _config.cloudDir + _playerId + "/";
}

// The name must have passed validFileName. open checks it, and commit and resolve take it from a
// handle that open made.
std::string DesktopService::snapshotPath(const std::string& fileName) const {
    return playerDir() + "snapshots/" + fileName;
}

// Lies in the device folder, so a set-aside version is seen on this device only. There is one file
// per snapshot name, hence at most one waiting conflict for each.
std::string DesktopService::pendingPath(const std::string& fileName) const {
    return _config.deviceDir + _playerId + "/unmerged/" + fileName;
}

std::string DesktopService::achievementsPath() const {
    return playerDir() + "achievements";
}

std::string DesktopService::signInPath() const {
    return _config.deviceDir + "signed-in";
}

// Reads the cloud version and any unmerged one under the folder lock, then either reports the
// conflict or settles it by the policy. A snapshot that does not exist yet opens as VALID with
// revision 0 and empty contents.
SnapshotManager::OpenResponse DesktopService::open(const std::string& fileName, SnapshotConflictPolicy policy,
                                                   std::string* log) {
    SnapshotManager::OpenResponse response;
    if (!isAuthorized()) {
        response.status = SnapshotOpenStatus::ERROR_NOT_AUTHORIZED;
        return response;
    }
    if (!validFileName(fileName)) {
        *log = "snapshot name not valid";
        response.status = SnapshotOpenStatus::ERROR_INTERNAL;
        return response;
    }
    engine::FileUtils::getInstance()->createDirectory(playerDir() + "snapshots");
    engine::FileUtils::getInstance()->createDirectory(_config.deviceDir + _playerId + "/unmerged");
    CloudLock lock(playerDir());
    Version cloud, unmerged;
    Load cloudState = decode(snapshotPath(fileName), cloud);
    Load unmergedState = decode(pendingPath(fileName), unmerged);
    if (!lock.held() || cloudState == Load::DAMAGED) {
        // Never written over: a damaged version stays for the player to see.
        *log = "snapshot " + fileName + " cannot be read";
        response.status = SnapshotOpenStatus::ERROR_INTERNAL;
        return response;
    }
    if (unmergedState == Load::DAMAGED) {
        *log = "unmerged version of " + fileName + " cannot be read; dropped";
        ::unlink(pendingPath(fileName).c_str());
        unmergedState = Load::MISSING;
    }
    if (unmergedState == Load::OK) {
        // Nothing on disk changes here, so opening again reports the same conflict until resolve
        // succeeds or a newer commit replaces it. Both handles carry the cloud's revision for the
        // check in resolve.
        if (policy == SnapshotConflictPolicy::MANUAL) {
            response.status = SnapshotOpenStatus::VALID_WITH_CONFLICT;
            response.conflict_id = unmerged.conflictId;
            response.conflict_original = metadataOf(this, SnapshotHandle::Kind::ORIGINAL, fileName, cloud,
                                                    cloud.revision, unmerged.conflictId);
            response.conflict_unmerged = metadataOf(this, SnapshotHandle::Kind::UNMERGED, fileName, unmerged,
                                                    cloud.revision, unmerged.conflictId);
            return response;
        }
        // The original stays unless the policy clearly favours the unmerged version. Equal values
        // keep the original, and so does any policy other than the two below.
        bool takeUnmerged = false;
        if (policy == SnapshotConflictPolicy::LONGEST_PLAYTIME)
            takeUnmerged = unmerged.playedTimeMs > cloud.playedTimeMs;
        if (policy == SnapshotConflictPolicy::MOST_RECENTLY_MODIFIED)
            takeUnmerged = unmerged.modifiedTimeMs > cloud.modifiedTimeMs;
        if (takeUnmerged) {
            // The result counts as a new cloud version: with the cloud at 7 and an unmerged
            // version based on 5 it becomes 8. Clearing the id keeps encode from writing the
            // conflict lines.
            Version next = unmerged;
            next.conflictId.clear();
            next.revision = cloud.revision + 1;
            // Written before the unmerged file is removed. If the write fails, that file is still
            // there for the next open.
            if (!writeFile(snapshotPath(fileName), encode(next))) {
                response.status = SnapshotOpenStatus::ERROR_INTERNAL;
                return response;
            }
            cloud = next;
        }
        ::unlink(pendingPath(fileName).c_str());
        *log = "conflict of " + fileName + " settled with the " + (takeUnmerged ? "unmerged" : "original") +
               " version";
    }
    response.status = SnapshotOpenStatus::VALID;
    response.data = metadataOf(this, SnapshotHandle::Kind::OPENED, fileName, cloud, cloud.revision, "");
    return response;
}

// Returns the contents stored in the handle by open, without touching the disk, so later cloud
// changes do not show. Both versions of a conflict can be read, but the handle returned by a
// commit cannot.
SnapshotManager::ReadResponse DesktopService::read(const SnapshotMetadata& metadata) {
    SnapshotManager::ReadResponse response;
    if (!isAuthorized()) {
        response.status = ResponseStatus::ERROR_NOT_AUTHORIZED;
    } else if (!metadata.Valid() || metadata.handle()->owner != this ||
               metadata.handle()->kind == SnapshotHandle::Kind::COMMITTED) {
        response.status = ResponseStatus::ERROR_INTERNAL;
    } else {
        response.status = ResponseStatus::VALID;
        response.data = metadata.handle()->contents;
    }
    return response;
}

// Writes the new contents over the revision that was opened, or sets them aside when the cloud has
// moved on. Both count as success for the caller, and only a later open brings the conflict up.
SnapshotManager::CommitResponse DesktopService::commit(const SnapshotMetadata& metadata,
                                                       const SnapshotMetadataChange& change,
                                                       const std::vector<uint8_t>& contents,
                                                       std::string* log) {
    SnapshotManager::CommitResponse response;
    if (!isAuthorized()) {
        response.status = ResponseStatus::ERROR_NOT_AUTHORIZED;
        return response;
    }
    const auto& h = metadata.handle();
    // exchange returns the old value and closes the handle in one step, so of two commits with one
    // handle only the first passes. It comes last so that a refused handle stays as it was. A
    // commit that fails further down has still used up its handle.
    if (!h || h->owner != this || h->kind != SnapshotHandle::Kind::OPENED || !h->open.exchange(false)) {
        *log = "commit: the snapshot is not open";
        response.status = ResponseStatus::ERROR_INTERNAL;
        return response;
    }
    CloudLock lock(playerDir());
    Version cloud;
    Load cloudState = decode(snapshotPath(h->fileName), cloud);
    if (!lock.held() || cloudState == Load::DAMAGED) {
        response.status = ResponseStatus::ERROR_INTERNAL;
        return response;
    }
    // Starts from the description and played time seen at open, then applies the changes, so
    // fields left unchanged keep the opened values.
    Version next;
    next.description = h->description;
    next.playedTimeMs = h->playedTimeMs;
    applyChange(next, change);
    next.modifiedTimeMs = nowMs();
    next.contents = contents;
    bool written;
    // Nobody has written since the open: opened at 4 and the cloud still at 4, this becomes 5. If
    // another device has made it 5 meanwhile, the branch below keeps this version with base 4.
    if (cloud.revision == h->revision) {
        next.revision = cloud.revision + 1;
        written = writeFile(snapshotPath(h->fileName), encode(next));
    } else {
        // Another device wrote since this one opened: the version stays here and the next open
        // reports the conflict. A newer one replaces an older one still waiting.
        next.revision = h->revision;
        next.baseRevision = h->revision;
        // Each set-aside version gets a fresh id, so a resolve for the one it replaces no longer
        // matches.
        next.conflictId = newConflictId();
        written = writeFile(pendingPath(h->fileName), encode(next));
        *log = "commit of " + h->fileName + " over revision " + std::to_string(h->revision) +
               " while the cloud has " + std::to_string(cloud.revision) + ": kept as a conflict";
    }
    response.status = written ? ResponseStatus::VALID : ResponseStatus::ERROR_INTERNAL;
    if (written)
        response.data =
            metadataOf(this, SnapshotHandle::Kind::COMMITTED, h->fileName, next, next.revision, "");
    return response;
}

// Ends a conflict reported by open with MANUAL. The handle's kind says which version wins, and the
// change is applied on top of it. On any error the unmerged file stays, so the conflict can be
// reported again.
SnapshotManager::CommitResponse DesktopService::resolve(const SnapshotMetadata& metadata,
                                                        const SnapshotMetadataChange& change,
                                                        const std::string& conflictId, std::string* log) {
    SnapshotManager::CommitResponse response;
    if (!isAuthorized()) {
        response.status = ResponseStatus::ERROR_NOT_AUTHORIZED;
        return response;
    }
    const auto& h = metadata.handle();
    if (!h || h->owner != this ||
        (h->kind != SnapshotHandle::Kind::ORIGINAL && h->kind != SnapshotHandle::Kind::UNMERGED)) {
        *log = "resolve: not a version of a conflict";
        response.status = ResponseStatus::ERROR_INTERNAL;
        return response;
    }
    CloudLock lock(playerDir());
    Version cloud, unmerged;
    Load cloudState = decode(snapshotPath(h->fileName), cloud);
    // The unmerged file is read again because it may have been settled or replaced since the
    // report. The id shows whether it is still the same version.
    if (!lock.held() || cloudState == Load::DAMAGED ||
        decode(pendingPath(h->fileName), unmerged) != Load::OK || unmerged.conflictId != conflictId) {
        *log = "resolve: no conflict " + conflictId;
        response.status = ResponseStatus::ERROR_INTERNAL;
        return response;
    }
    if (cloud.revision != h->revision) {
        // The cloud moved on since the conflict was reported: the next open reports it anew.
        *log = "resolve: the cloud changed since the conflict was reported";
        response.status = ResponseStatus::ERROR_INTERNAL;
        return response;
    }
    // Starts from the cloud as it is now, which the revision check has shown to be the reported
    // one. Choosing the unmerged version replaces its description, played time and contents.
    Version chosen = cloud;
    if (h->kind == SnapshotHandle::Kind::UNMERGED) {
        chosen.description = h->description;
        chosen.playedTimeMs = h->playedTimeMs;
        chosen.contents = h->contents;
    }
    applyChange(chosen, change);
    // Keeping the original untouched needs no write. Its revision stays, say, at 7, so other
    // devices that opened 7 can still commit without a conflict, whereas choosing the unmerged
    // version makes it 8.
    bool changed = h->kind == SnapshotHandle::Kind::UNMERGED || chosen.description != cloud.description ||
                   chosen.playedTimeMs != cloud.playedTimeMs;
    if (changed) {
        chosen.revision = cloud.revision + 1;
        chosen.modifiedTimeMs = nowMs();
        // The order matters: removing the unmerged file first would lose that version if this
        // write failed.
        if (!writeFile(snapshotPath(h->fileName), encode(chosen))) {
            response.status = ResponseStatus::ERROR_INTERNAL;
            return response;
        }
    }
    ::unlink(pendingPath(h->fileName).c_str());
    response.status = ResponseStatus::VALID;
    response.data =
        metadataOf(this, SnapshotHandle::Kind::COMMITTED, h->fileName, chosen, chosen.revision, "");
    return response;
}

// The marker and the flag are set before the client is told. A refusal changes neither, so a
// player who is already signed in stays so.
void DesktopService::finishSignIn(const std::shared_ptr<DesktopClient>& client, bool accepted) {
    if (accepted) {
        engine::FileUtils::getInstance()->createDirectory(_config.deviceDir);
        writeFile(signInPath(), _playerId);
        setAuthorized(true);
    }
    client->signInAnswered(accepted);
}

void DesktopService::learnAchievementNames() {
    if (!_config.describeAchievement) return;
    std::map<std::string, AchievementInfo> learnt;
    // Gathers the descriptions without holding _mutex, because achievementSteps() takes it inside
    // achievements() and the hook is outside code. The results are stored under the lock
    // afterwards.
    for (const auto& entry : achievementSteps()) {
        AchievementInfo info;
        if (_config.describeAchievement(entry.first, &info)) learnt[entry.first] = info;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto& entry : learnt) _achievementInfo[entry.first] = std::move(entry.second);
}

// Rewrites the whole file, so reading and writing share one folder lock. Otherwise two processes
// could each write back an old list and lose the other's step.
void DesktopService::raiseSteps(const std::string& id, uint32_t steps) {
    CloudLock lock(playerDir());
    if (!lock.held()) return;
    std::map<std::string, uint32_t> all = achievementSteps();
    auto known = all.find(id);
    // With 5 stored, a call with 3 or 5 changes nothing and 7 is written. An id not yet in the
    // file is added only with at least one step.
    if (known != all.end() ? steps <= known->second : steps == 0) return;  // never lowered
    all[id] = steps;
    std::string text;
    for (const auto& entry : all) text += entry.first + " " + std::to_string(entry.second) + "\n";
    writeFile(achievementsPath(), text);
}

// Takes _mutex but no folder lock, which is why raiseSteps can call it while holding that lock. A
// missing file means no achievements yet.
std::vector<Achievement> DesktopService::achievements() const {
    std::vector<Achievement> out;
    auto text = readFile(achievementsPath());
    if (!text) return out;
    std::map<std::string, AchievementInfo> known;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        known = _achievementInfo;
    }
    std::istringstream in(*text);
    std::string id;
    unsigned long steps = 0;
    while (in >> id >> steps) {
        // Skips the entry instead of cutting the number down: with a 64-bit unsigned long,
        // 4294967297 would otherwise turn into 1 step.
        if (!validAchievementId(id) || steps > UINT32_MAX) continue;
        auto info = known.find(id);
        // An achievement without a learnt name is shown by its id, but a learnt total is used even
        // when the name is empty. A total of 0 stands for one not learnt.
        const bool named = info != known.end() && !info->second.name.empty();
        out.emplace_back(id, named ? info->second.name : id, "", AchievementType::INCREMENTAL,
                         static_cast<uint32_t>(steps), info != known.end() ? info->second.totalSteps : 0);
    }
    return out;
}

}  // namespace gpg
