/*
 * Drives the file-backed desktop game service through its client API and compares what callbacks,
 * reopened snapshots and files on disk show. A Device joins one service to a device folder and a
 * cloud folder; two Devices with the same cloud folder and player but different device folders act
 * as one player's two devices. Callbacks arrive on the service's own thread, so a test waits with
 * waitIdle, a Blocking call or a promise before it looks at results. The cloud folder is what the
 * devices share, and a conflict arises when both commit from the same opened version.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include "desktop/DesktopGameService.h"
#include "desktop/DesktopService.h"
#include "engine/base/FileUtils.h"
#include "tests/support/TempDir.h"

using gpg::DesktopService;
using gpg::SnapshotConflictPolicy;
using gpg::SnapshotManager;
using gpg::SnapshotOpenStatus;

namespace {

// A literal passed here has already been cut at its first NUL on becoming a std::string, so the
// test with binary contents builds its vector directly.
std::vector<uint8_t> bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}
std::string text(const std::vector<uint8_t>& b) {
    return std::string(b.begin(), b.end());
}

// Leaves the played time unset. The test of the automatic policies builds its own changes, because
// LONGEST_PLAYTIME needs that value.
gpg::SnapshotMetadataChange described(const std::string& description) {
    return gpg::SnapshotMetadataChange::Builder().SetDescription(description).Create();
}

// One device of the player: its service, a client over it and what the client's callbacks saw.
struct Device {
    // Members are destroyed in reverse order, so client goes before this reference to the service
    // is dropped.
    std::shared_ptr<DesktopService> service;
    std::unique_ptr<gpg::GameServices> client;
    // Guards auth, logs and threads, which the service's callbacks fill while the test's thread
    // runs on.
    std::mutex mutex;
    std::vector<std::string> auth;
    std::vector<std::string> logs;
    // Gets one id per entry in auth, so a test can show that no auth callback ran on the calling
    // thread.
    std::vector<std::thread::id> threads;
    // Looked up when the question is asked, not when the Device is built, so a test may change it
    // any time before signIn.
    bool answer = true;
    // Stays 0 when the device folder already holds a sign-in; that is how the tests tell a
    // remembered sign-in from one the player confirmed.
    int asked = 0;
    std::vector<gpg::Achievement> shown;

    // The callbacks capture this, so a Device has to stay where it was built; its mutex already
    // makes it neither copyable nor movable. They are all set before connect, because a remembered
    // sign-in reports its events without any further call from the test.
    Device(const std::string& cloud, const std::string& device, const std::string& player = "ann") {
        DesktopService::Config config;
        config.cloudDir = cloud;
        config.deviceDir = device;
        config.playerName = player;
        // Answers on the spot. The test that sets askSignIn instead covers an answer that comes
        // later.
        config.confirmSignIn = [this](const std::string&) {
            ++asked;
            return answer;
        };
        config.showAchievements = [this](const std::vector<gpg::Achievement>& a) { shown = a; };
        service = DesktopService::create(config);
        gpg::ClientSetup setup;
        // The two-process test counts conflict lines in these logs, so a level that filtered them
        // out would make its count too low.
        setup.logLevel = gpg::LogLevel::VERBOSE;
        setup.onLog = [this](gpg::LogLevel, const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex);
            logs.push_back(line);
        };
        // The number is the operation's enum value: in the tests a sign-in shows as 1 and a
        // sign-out as 2.
        setup.onStarted = [this](gpg::AuthOperation op) { record("started " + std::to_string(int(op))); };
        setup.onFinished = [this](gpg::AuthOperation op, gpg::AuthStatus st) {
            record("finished " + std::to_string(int(op)) + " " + gpg::DebugString(st));
        };
        client = service->connect(setup);
    }
    void record(const std::string& e) {
        std::lock_guard<std::mutex> lock(mutex);
        auth.push_back(e);
        threads.push_back(std::this_thread::get_id());
    }
    // Waits before taking the mutex. record needs the same mutex, so waiting while holding it
    // would block the callback that waitIdle is waiting for.
    std::vector<std::string> authEvents() {
        service->waitIdle();
        std::lock_guard<std::mutex> lock(mutex);
        return auth;
    }
    // StartAuthorizationUI does not wait for the outcome, waitIdle does. A refused sign-in returns
    // normally too, so a test that cares checks IsAuthorized.
    void signIn() {
        client->StartAuthorizationUI();
        service->waitIdle();
    }
    SnapshotManager& snapshots() { return client->Snapshots(); }
    // A failed read marks the test as failed but goes on, returning whatever bytes the response
    // carries.
    std::string read(const gpg::SnapshotMetadata& m) {
        auto r = snapshots().ReadBlocking(m);
        EXPECT_EQ(r.status, gpg::ResponseStatus::VALID);
        return text(r.data);
    }
    // Opens without a conflict and returns what the cloud holds.
    std::string load() {
        // MANUAL leaves a conflict unsettled, so the VALID check also proves that none is pending
        // for this device. In that case the data is not valid, and the placeholder text fails the
        // caller's comparison without a read of it.
        auto open = snapshots().OpenBlocking("pulo", SnapshotConflictPolicy::MANUAL);
        EXPECT_EQ(open.status, SnapshotOpenStatus::VALID);
        return open.data.Valid() ? read(open.data) : "<invalid>";
    }
};

// Two devices of the player, both signed in, each holding the snapshot opened at the same version.
struct OverOneBase {
    Device a, b;
    // Both are taken before either side commits. That shared starting version is what turns the
    // second commit into a conflict; opening B after A's commit would give B the newer base and no
    // conflict.
    SnapshotManager::OpenResponse openA, openB;

    // The same cloud folder and the same default player lead both devices to one snapshot, while
    // separate device folders keep their sign-ins and unmerged versions apart. Sign-in comes first
    // because an open without it ends in ERROR_NOT_AUTHORIZED.
    explicit OverOneBase(const std::string& dir)
        : a(dir + "cloud/", dir + "a/"), b(dir + "cloud/", dir + "b/") {
        a.signIn();
        b.signIn();
        openA = a.snapshots().OpenBlocking("pulo", SnapshotConflictPolicy::MANUAL);
        openB = b.snapshots().OpenBlocking("pulo", SnapshotConflictPolicy::MANUAL);
    }
};

// gtest builds a new fixture object for each test, so no test finds another's cloud or device
// files in dir.
class GpgDesktop : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    // Ends in a slash because the tests append the player id and file names directly; device does
    // the same.
    std::string cloud() const { return dir.path() + "cloud/"; }
    std::string device(int n) const { return dir.path() + "device" + std::to_string(n) + "/"; }
};

}  // namespace

TEST_F(GpgDesktop, SignInAsksAndACancelReachesTheGameAsNotAuthorized) {
    struct Case {
        bool accept;
        std::string finished;
        bool authorized;
    };
    for (const Case& c :
         {Case{true, "finished 1 VALID", true}, Case{false, "finished 1 ERROR_NOT_AUTHORIZED", false}}) {
        SCOPED_TRACE(c.finished);
        // A folder per case: the accepted sign-in of the first case would be remembered, and the
        // second would then start signed in without being asked.
        testing_support::TempDir own;
        Device d(own.path() + "cloud/", own.path() + "dev/");
        d.answer = c.accept;
        EXPECT_FALSE(d.client->IsAuthorized());
        d.signIn();
        EXPECT_EQ(d.asked, 1);
        EXPECT_EQ(d.authEvents(), (std::vector<std::string>{"started 1", c.finished}));
        EXPECT_EQ(d.client->IsAuthorized(), c.authorized);

        std::string got;
        d.client->Players().FetchSelf([&](const gpg::PlayerManager::FetchSelfResponse& r) {
            got = gpg::DebugString(r.status) + " " + r.data.Id() + " " + r.data.Name();
        });
        // got is filled by the callback on the service's thread, so it may be read only once the
        // service is idle.
        d.service->waitIdle();
        // got joins status, id and name with single spaces. A refused fetch has an empty id and
        // name, which leaves the two separators at the end of the text.
        EXPECT_EQ(got, c.authorized ? "VALID " + DesktopService::playerIdFor("ann") + " ann"
                                    : "ERROR_NOT_AUTHORIZED  ");
    }
}

// The id depends on the name alone and also serves as the player's folder name in the cloud, so a
// change in how it is derived would part players from their stored files.
TEST_F(GpgDesktop, PlayerIdsAreStableAndDiffer) {
    std::string ann = DesktopService::playerIdFor("ann");
    EXPECT_EQ(ann, DesktopService::playerIdFor("ann"));
    EXPECT_NE(ann, DesktopService::playerIdFor("bob"));
    // Asserted rather than expected, because the next line indexes into the string. The length of
    // 21 is the leading g plus twenty digits.
    ASSERT_EQ(ann.size(), 21u);
    EXPECT_EQ(ann[0], 'g');
    // The search starts at index 1 to pass over the g; npos means that nothing but digits follows.
    EXPECT_EQ(ann.find_first_not_of("0123456789", 1), std::string::npos);
}

TEST_F(GpgDesktop, TheDeviceRemembersTheSignInUntilSignOut) {
    {
        // The scope ends this Device, so the next one has just the files in the device folder to
        // go by, as after a restart of the app.
        Device d(cloud(), device(1));
        d.signIn();
    }
    {
        Device d(cloud(), device(1));
        EXPECT_TRUE(d.client->IsAuthorized());
        // A remembered sign-in sends the same two events as a confirmed one, so a game needs no
        // separate path for it.
        EXPECT_EQ(d.authEvents(), (std::vector<std::string>{"started 1", "finished 1 VALID"}));
        EXPECT_EQ(d.asked, 0);
        d.client->SignOut();
        EXPECT_EQ(d.authEvents(), (std::vector<std::string>{"started 1", "finished 1 VALID", "started 2",
                                                            "finished 2 VALID"}));
        EXPECT_FALSE(d.client->IsAuthorized());
    }
    Device again(cloud(), device(1));
    EXPECT_FALSE(again.client->IsAuthorized());
    // After a sign-out the start is silent: there is no attempt that fails, so not even a started
    // event arrives.
    EXPECT_TRUE(again.authEvents().empty());
    // Another player on the same device is not signed in by the first one's sign-in.
    Device other(cloud(), device(2));
    other.signIn();
    // Shares the device folder with other, where ann has just signed in. The remembered sign-in
    // names a player id, and bob's differs.
    Device bob(cloud(), device(2), "bob");
    EXPECT_FALSE(bob.client->IsAuthorized());
}

TEST_F(GpgDesktop, OpenReadCommitAndTheClosedSnapshot) {
    Device d(cloud(), device(1));
    // Without a sign-in the call returns an error at once; it neither waits for a sign-in nor
    // starts one.
    auto before = d.snapshots().OpenBlocking("pulo", SnapshotConflictPolicy::MANUAL);
    EXPECT_EQ(before.status, SnapshotOpenStatus::ERROR_NOT_AUTHORIZED);
    EXPECT_FALSE(before.data.Valid());
    d.signIn();

    auto open = d.snapshots().OpenBlocking("pulo", SnapshotConflictPolicy::MANUAL);
    ASSERT_EQ(open.status, SnapshotOpenStatus::VALID);
    EXPECT_TRUE(open.conflict_id.empty());
    EXPECT_TRUE(open.data.IsOpen());
    EXPECT_EQ(open.data.FileName(), "pulo");
    // A snapshot that does not exist yet opens as VALID with empty contents, so a first save
    // follows the same open and commit steps as later ones.
    EXPECT_EQ(d.read(open.data), "");  // never written

    auto commit = d.snapshots().CommitBlocking(open.data, described("pulo savedata"), bytes("one"));
    EXPECT_EQ(commit.status, gpg::ResponseStatus::VALID);
    // The commit closes the snapshot that the caller's own object refers to, although nothing was
    // assigned to it. Saving again takes a new open.
    EXPECT_FALSE(open.data.IsOpen());
    EXPECT_EQ(commit.data.Description(), "pulo savedata");
    // A snapshot is committed once per open.
    EXPECT_EQ(d.snapshots().CommitBlocking(open.data, described("x"), bytes("two")).status,
              gpg::ResponseStatus::ERROR_INTERNAL);

    // With no conflict pending the policy has nothing to decide, so this opens just as MANUAL
    // would.
    auto again = d.snapshots().OpenBlocking("pulo", SnapshotConflictPolicy::LAST_KNOWN_GOOD);
    ASSERT_EQ(again.status, SnapshotOpenStatus::VALID);
    EXPECT_EQ(d.read(again.data), "one");
    EXPECT_EQ(again.data.Description(), "pulo savedata");
    // Contents with NUL bytes come back as written.
    std::vector<uint8_t> binary = {'{', 0, '"', 0xff, '}'};
    EXPECT_EQ(d.snapshots().CommitBlocking(again.data, described("pulo savedata"), binary).status,
              gpg::ResponseStatus::VALID);
    auto third = d.snapshots().OpenBlocking("pulo", SnapshotConflictPolicy::MANUAL);
    // Compares the vectors directly, so a length cut at the NUL or a changed 0xff byte would show.
    EXPECT_EQ(d.snapshots().ReadBlocking(third.data).data, binary);
}

TEST_F(GpgDesktop, NamesOutsideTheSdkRuleAndADamagedCloudFileAreRefused) {
    Device d(cloud(), device(1));
    d.signIn();
    for (const char* name : {"../escape", "a/b", "", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(d.snapshots().OpenBlocking(name, SnapshotConflictPolicy::MANUAL).status,
                  SnapshotOpenStatus::ERROR_INTERNAL);
    }
    EXPECT_FALSE(std::ifstream(dir.path() + "escape").good());

    // The snapshot's folder has to exist before the write below, since ofstream creates no
    // directories.
    d.load();
    const std::string file = cloud() + DesktopService::playerIdFor("ann") + "/snapshots/pulo";
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the next open reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a snapshot";
    EXPECT_EQ(d.snapshots().OpenBlocking("pulo", SnapshotConflictPolicy::MANUAL).status,
              SnapshotOpenStatus::ERROR_INTERNAL);
    // The refused open must also leave the damaged file as it was; replacing it with an empty
    // snapshot would destroy what might still be recovered by hand.
    std::ifstream in(file, std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), "not a snapshot");
}

// Temporaries of writes killed half-way: in the cloud folder they go when a device next holds its
// lock, in the device folder when the device's service starts; other files stay.
TEST_F(GpgDesktop, StaleTemporariesAreSweptUnderTheLockAndAtStart) {
    const std::string player = cloud() + DesktopService::playerIdFor("ann") + "/";
    const std::string dev = device(1);
    const std::vector<std::string> cloudStale = {player + "achievements.tmp-Ab12Cd",
                                                 player + "snapshots/pulo.tmp-xY9zQ1"};
    const std::vector<std::string> deviceStale = {
        dev + "signed-in.tmp-K3j4L5", dev + DesktopService::playerIdFor("ann") + "/unmerged/pulo.tmp-Mn6Op7"};
    // The swept names end in .tmp- and exactly six characters. Here eight characters, no such
    // ending and three characters follow the name, so a sweep that looked for .tmp- alone would
    // fail the last check.
    const std::vector<std::string> kept = {player + "notes.tmp-toolong1", player + "snapshots/other",
                                           dev + "keep.tmp-abc"};
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The files are laid out before the Device exists, because its start is what sweeps the device
    // folder.
    for (const auto* list : {&cloudStale, &deviceStale, &kept})
        for (const std::string& path : *list) {
            // The part before the last slash is the parent folder, which the stream in the next
            // line would not create.
            files->createDirectory(path.substr(0, path.rfind('/')));
            std::ofstream(path) << "part";
        }

    Device d(cloud(), dev);
    // Checked straight after construction with no waitIdle, so this sweep has to be finished by
    // the time the service is connected.
    for (const std::string& path : deviceStale) EXPECT_FALSE(files->isFileExist(path)) << path;
    for (const std::string& path : cloudStale)
        EXPECT_TRUE(files->isFileExist(path)) << "not locked yet: " << path;
    // One stale cloud file lies in the player's folder and the other in its snapshots folder;
    // signing in and opening the snapshot must between them clear both.
    d.signIn();
    d.load();
    for (const std::string& path : cloudStale) EXPECT_FALSE(files->isFileExist(path)) << path;
    for (const std::string& path : kept) EXPECT_TRUE(files->isFileExist(path)) << path;
}

// Both devices open the same version and commit; the one that commits second finds the conflict
// at its next open, with the cloud's version and its own.
TEST_F(GpgDesktop, TwoDevicesCommittingOverOneBaseMakeAConflict) {
    struct Case {
        bool resolveWithOriginalFirst;
        // Resolving with the original keeps A's version in the cloud; resolving with the unmerged
        // one puts B's there.
        std::string cloudAfterResolve;
    };
    for (const Case& c : {Case{true, "from A"}, Case{false, "from B"}}) {
        SCOPED_TRACE(c.cloudAfterResolve);
        testing_support::TempDir own;
        OverOneBase two(own.path());
        Device& a = two.a;
        Device& b = two.b;
        auto& openA = two.openA;
        auto& openB = two.openB;
        ASSERT_EQ(
            a.snapshots().CommitBlocking(openA.data, described("pulo savedata"), bytes("from A")).status,
            gpg::ResponseStatus::VALID);
        // The SDK takes the losing commit; the conflict shows at the next open.
        ASSERT_EQ(
            b.snapshots().CommitBlocking(openB.data, described("pulo savedata"), bytes("from B")).status,
            gpg::ResponseStatus::VALID);
        // A still reads its own text, so B's accepted commit has not replaced the cloud's version.
        EXPECT_EQ(a.load(), "from A");

        auto conflict = b.snapshots().OpenBlocking("pulo", SnapshotConflictPolicy::MANUAL);
        ASSERT_EQ(conflict.status, SnapshotOpenStatus::VALID_WITH_CONFLICT);
        EXPECT_TRUE(gpg::IsSuccess(conflict.status));
        // In a conflict the snapshot to use is not in data but in the original and unmerged pair,
        // and both can be read before anything is resolved. Code that looks only at IsSuccess
        // would go on with invalid metadata.
        EXPECT_FALSE(conflict.data.Valid());
        ASSERT_FALSE(conflict.conflict_id.empty());
        EXPECT_EQ(b.read(conflict.conflict_original), "from A");
        EXPECT_EQ(b.read(conflict.conflict_unmerged), "from B");
        // Until it is resolved the conflict is reported again.
        EXPECT_EQ(b.snapshots().OpenBlocking("pulo", SnapshotConflictPolicy::MANUAL).conflict_id,
                  conflict.conflict_id);

        // first settles the conflict and second is the version not chosen, used below to try the
        // same conflict id again. With the flag false, first is B's unmerged version and the cloud
        // ends up as "from B".
        const auto& first =
            c.resolveWithOriginalFirst ? conflict.conflict_original : conflict.conflict_unmerged;
        const auto& second =
            c.resolveWithOriginalFirst ? conflict.conflict_unmerged : conflict.conflict_original;
        auto change = described("pulo savedata");
        EXPECT_EQ(b.snapshots().ResolveConflictBlocking(first, change, conflict.conflict_id).status,
                  gpg::ResponseStatus::VALID);
        // The conflict is gone: the second resolution of it fails.
        EXPECT_FALSE(gpg::IsSuccess(
            b.snapshots().ResolveConflictBlocking(second, change, conflict.conflict_id).status));

        auto reopen = b.snapshots().OpenBlocking("pulo", SnapshotConflictPolicy::MANUAL);
        ASSERT_EQ(reopen.status, SnapshotOpenStatus::VALID);
        EXPECT_EQ(b.read(reopen.data), c.cloudAfterResolve);
        // After the resolution B works from the cloud's current version, so this commit goes
        // straight through and A can read it.
        ASSERT_EQ(b.snapshots().CommitBlocking(reopen.data, change, bytes("merged")).status,
                  gpg::ResponseStatus::VALID);
        EXPECT_EQ(a.load(), "merged");
    }
}

// The order of steps is the point: A1 reaches the cloud, B1 stays on B, B sees that conflict, and
// then A2 replaces A1 before B resolves.
TEST_F(GpgDesktop, AResolutionAfterTheCloudMovedOnLeavesTheConflictForTheNextOpen) {
    OverOneBase two(dir.path());
    Device& a = two.a;
    Device& b = two.b;
    auto& openA = two.openA;
    auto& openB = two.openB;
    a.snapshots().CommitBlocking(openA.data, described("d"), bytes("A1"));
    b.snapshots().CommitBlocking(openB.data, described("d"), bytes("B1"));
    auto conflict = b.snapshots().OpenBlocking("pulo", SnapshotConflictPolicy::MANUAL);
    ASSERT_FALSE(conflict.conflict_id.empty());
    auto openA2 = a.snapshots().OpenBlocking("pulo", SnapshotConflictPolicy::MANUAL);
    a.snapshots().CommitBlocking(openA2.data, described("d"), bytes("A2"));

    // The conflict was reported against A1. Accepting a resolution now would write A1 over A2,
    // which B has not seen, so it must fail.
    EXPECT_FALSE(gpg::IsSuccess(
        b.snapshots()
            .ResolveConflictBlocking(conflict.conflict_original, described("d"), conflict.conflict_id)
            .status));
    // The failed resolution loses nothing: the conflict comes back with the cloud's newer version
    // as the original and B's kept version unchanged.
    auto next = b.snapshots().OpenBlocking("pulo", SnapshotConflictPolicy::MANUAL);
    ASSERT_EQ(next.status, SnapshotOpenStatus::VALID_WITH_CONFLICT);
    EXPECT_EQ(b.read(next.conflict_original), "A2");
    EXPECT_EQ(b.read(next.conflict_unmerged), "B1");
}

TEST_F(GpgDesktop, AutomaticPoliciesSettleTheConflictAtTheOpen) {
    struct Case {
        // LAST_KNOWN_GOOD keeps the version already in the cloud, which is A's because A commits
        // first. The other two policies compare the versions' modification or played times, and B
        // is ahead in both.
        SnapshotConflictPolicy policy;
        std::string cloud;
    };
    // B commits last and with the longer played time.
    for (const Case& c : {Case{SnapshotConflictPolicy::LAST_KNOWN_GOOD, "from A"},
                          Case{SnapshotConflictPolicy::MOST_RECENTLY_MODIFIED, "from B"},
                          Case{SnapshotConflictPolicy::LONGEST_PLAYTIME, "from B"}}) {
        SCOPED_TRACE(static_cast<int>(c.policy));
        testing_support::TempDir own;
        OverOneBase two(own.path());
        Device& a = two.a;
        Device& b = two.b;
        auto& openA = two.openA;
        auto& openB = two.openB;
        a.snapshots().CommitBlocking(
            openA.data,
            gpg::SnapshotMetadataChange::Builder().SetPlayedTime(std::chrono::milliseconds(10)).Create(),
            bytes("from A"));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a later modification time
        b.snapshots().CommitBlocking(
            openB.data,
            gpg::SnapshotMetadataChange::Builder().SetPlayedTime(std::chrono::milliseconds(20)).Create(),
            bytes("from B"));
        // B opens, as the device that holds the unmerged version. The policy is applied inside the
        // open, so the result is plain VALID with no conflict id for the caller to handle.
        auto settled = b.snapshots().OpenBlocking("pulo", c.policy);
        ASSERT_EQ(settled.status, SnapshotOpenStatus::VALID);
        EXPECT_TRUE(settled.conflict_id.empty());
        EXPECT_EQ(b.read(settled.data), c.cloud);
        // Reading through A shows that the outcome reached the shared cloud and not just B's own
        // folder.
        EXPECT_EQ(a.load(), c.cloud);
        EXPECT_EQ(b.load(), c.cloud);  // no conflict left
    }
}

TEST_F(GpgDesktop, StepsNeverGoDownAndAreSharedByTheDevices) {
    Device a(cloud(), device(1));
    a.client->Achievements().SetStepsAtLeast("pkg_a", 9);  // not signed in: dropped
    a.service->waitIdle();
    EXPECT_TRUE(a.service->achievementSteps().empty());
    a.signIn();
    struct Step {
        const char* id;
        uint32_t steps;
    };
    // pkg_a goes 3, 3, 5, since the 2 is below what is stored; pkg_b stays at 1 after the 0. The
    // id with a slash and a space is refused, and pkg_c gets no entry because zero steps add
    // nothing.
    for (const Step& s : {Step{"pkg_a", 3}, Step{"pkg_a", 2}, Step{"pkg_b", 1}, Step{"pkg_a", 5},
                          Step{"pkg_b", 0}, Step{"../bad id", 4}, Step{"pkg_c", 0}})
        a.client->Achievements().SetStepsAtLeast(s.id, s.steps);
    a.service->waitIdle();
    const std::map<std::string, uint32_t> expected = {{"pkg_a", 5}, {"pkg_b", 1}};
    EXPECT_EQ(a.service->achievementSteps(), expected);

    Device b(cloud(), device(2));
    b.signIn();
    // B's own folder knows nothing of pkg_a, so keeping 5 over this 4 depends on comparing with
    // the cloud's value.
    b.client->Achievements().SetStepsAtLeast("pkg_a", 4);
    b.service->waitIdle();
    EXPECT_EQ(b.service->achievementSteps(), expected);

    b.client->Achievements().ShowAllUI();
    // Read with no waitIdle in between, so the test relies on ShowAllUI having run the
    // showAchievements callback before it returns.
    ASSERT_EQ(b.shown.size(), 2u);
    EXPECT_EQ(b.shown[0].Id(), "pkg_a");
    EXPECT_EQ(b.shown[0].CurrentSteps(), 5u);
    EXPECT_EQ(b.shown[1].CurrentSteps(), 1u);
}

// A sign-in box that answers later (after the frame) finishes the sign-in then, once; the names and
// step counts the game gives reach the achievements screen and the fetch of all achievements.
TEST_F(GpgDesktop, ALaterAnswerSignsInAndTheGamesNamesReachTheAchievements) {
    DesktopService::Config config;
    config.cloudDir = cloud();
    config.deviceDir = device(1);
    config.playerName = "ann";
    // Keeps the function that finishes the sign-in, so the test can call it after askSignIn has
    // returned.
    std::function<void(bool)> answer;
    config.askSignIn = [&](const std::string& name, std::function<void(bool)> a) {
        EXPECT_EQ(name, "ann");
        answer = std::move(a);
    };
    std::vector<gpg::Achievement> shown;
    config.showAchievements = [&](const std::vector<gpg::Achievement>& a) { shown = a; };
    config.describeAchievement = [](const std::string& id, DesktopService::AchievementInfo* info) {
        // Returning false says that the game does not know the id. The achievement is still
        // listed, with its id as the name and a total of 0.
        if (id != "pkg_a") return false;
        *info = {"Winter Extra", 12};
        return true;
    };
    auto service = DesktopService::create(config);
    std::mutex m;
    std::vector<std::string> finished;
    gpg::ClientSetup setup;
    setup.onFinished = [&](gpg::AuthOperation, gpg::AuthStatus st) {
        std::lock_guard<std::mutex> lock(m);
        finished.push_back(gpg::DebugString(st));
    };
    auto client = service->connect(setup);
    client->StartAuthorizationUI();
    service->waitIdle();
    // waitIdle returns although the sign-in is still open, so a pending answer does not count as
    // work. Calling an empty std::function would throw, hence the assert.
    ASSERT_TRUE(answer);
    EXPECT_FALSE(client->IsAuthorized());
    EXPECT_TRUE(finished.empty());
    answer(true);
    answer(false);  // a second answer changes nothing
    service->waitIdle();
    EXPECT_TRUE(client->IsAuthorized());
    // Exactly one entry: the second answer must neither undo the sign-in nor report another
    // finish.
    EXPECT_EQ(finished, std::vector<std::string>{"VALID"});

    client->Achievements().SetStepsAtLeast("pkg_a", 5);
    client->Achievements().SetStepsAtLeast("pkg_b", 2);
    service->waitIdle();
    client->Achievements().ShowAllUI();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Name(), "Winter Extra");
    EXPECT_EQ(shown[0].CurrentSteps(), 5u);
    EXPECT_EQ(shown[0].TotalSteps(), 12u);
    EXPECT_EQ(shown[1].Name(), "pkg_b");  // the game did not name it
    EXPECT_EQ(shown[1].TotalSteps(), 0u);
    std::promise<std::string> all;
    client->Achievements().FetchAll([&](const gpg::AchievementManager::FetchAllResponse& r) {
        all.set_value(r.data.empty() ? "" : r.data[0].Name());
    });
    // get blocks until the callback has set the name, which takes the place of waitIdle and keeps
    // the promise alive long enough.
    EXPECT_EQ(all.get_future().get(), "Winter Extra");
}

TEST_F(GpgDesktop, CloudDirectoryDefaultsBesideTheDataDirectory) {
    // The variable may be set in the environment the tests run in, which would hide the default.
    unsetenv("PULO_CLOUD_DIR");
    // The final slash is dropped before the suffix is added; otherwise the cloud would be a folder
    // inside the data directory and not one beside it.
    EXPECT_EQ(desktop::cloudDirFor("/home/ann/.local/share/pulo/"), "/home/ann/.local/share/pulo-cloud/");
    setenv("PULO_CLOUD_DIR", "/srv/cloud", 1);
    // The value set above has no final slash and gets one, since callers append names directly to
    // the result.
    EXPECT_EQ(desktop::cloudDirFor("/home/ann/.local/share/pulo/"), "/srv/cloud/");
    unsetenv("PULO_CLOUD_DIR");
}

// Two processes as two devices writing the one snapshot at the same time: every commit either
// becomes the cloud's next version or stays on its device as a conflict, and the cloud file is
// never torn.
TEST_F(GpgDesktop, TwoProcessesCommitOverOneCloudWithoutLosingAVersion) {
    const int kCommits = 40;
    // Returns how many of this device's commits were kept back as conflicts, or -1 when an open or
    // a commit fails.
    auto run = [&](int n) {
        Device d(cloud(), device(n));
        d.signIn();
        int kept = 0;
        for (int i = 0; i < kCommits; ++i) {
            // LAST_KNOWN_GOOD drops the version kept back by a lost commit and opens the cloud's,
            // so the loop can go on after a conflict. With MANUAL the open would return
            // VALID_WITH_CONFLICT and end the run.
            auto open = d.snapshots().OpenBlocking("pulo", SnapshotConflictPolicy::LAST_KNOWN_GOOD);
            if (open.status != SnapshotOpenStatus::VALID) return -1;
            std::string want = "device " + std::to_string(n) + " commit " + std::to_string(i);
            if (d.snapshots().CommitBlocking(open.data, described("d"), bytes(want)).status !=
                gpg::ResponseStatus::VALID)
                return -1;
        }
        std::lock_guard<std::mutex> lock(d.mutex);
        for (const auto& l : d.logs)
            if (l.find("kept as a conflict") != std::string::npos) ++kept;
        return kept;
    };
    // The fork comes before either process builds its Device. fork copies just the calling thread,
    // so a service made earlier would have no worker in the child.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int kept = run(2);
        // _exit skips destructors and the test framework's shutdown, so the child does not remove
        // the folder the parent is still using. An exit status carries eight bits: a count of at
        // most 40 fits, and 255 is left to mean failure.
        _exit(kept < 0 ? 255 : kept);
    }
    int keptHere = run(1);
    int status = 0;
    // The child must have ended before the snapshot file is read, or its last commits could still
    // be missing from the revision.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    int keptThere = WEXITSTATUS(status);
    ASSERT_GE(keptHere, 0);
    ASSERT_NE(keptThere, 255);

    std::ifstream in(cloud() + DesktopService::playerIdFor("ann") + "/snapshots/pulo", std::ios::binary);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "pulo-snapshot 1");
    std::string revision;
    std::getline(in, revision);
    // A kept-back commit does not raise the cloud's revision. With 5 kept here and 3 in the child,
    // 80 commits leave revision 72; a lower number would mean that a version was overwritten
    // unnoticed.
    EXPECT_EQ(revision, "revision " + std::to_string(2 * kCommits - keptHere - keptThere));
}

TEST(GpgDesktopThreads, CallbacksRunOnTheServiceThread) {
    testing_support::TempDir dir;
    Device d(dir.path() + "cloud/", dir.path() + "dev/");
    d.signIn();
    const auto caller = std::this_thread::get_id();
    std::mutex m;
    std::vector<std::thread::id> seen;
    // Called once in each of the four callbacks below, whichever thread that turns out to be, and
    // so locked.
    auto note = [&] {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(std::this_thread::get_id());
    };
    std::string contents;
    d.client->Snapshots().Open(
        "pulo", SnapshotConflictPolicy::MANUAL, [&](const SnapshotManager::OpenResponse& r) {
            note();
            // The blocking calls are made from the callback's thread, as the game does.
            auto commit =
                d.client->Snapshots().CommitBlocking(r.data, described("pulo savedata"), bytes("x"));
            EXPECT_EQ(commit.status, gpg::ResponseStatus::VALID);
            auto reopen = d.client->Snapshots().OpenBlocking("pulo", SnapshotConflictPolicy::MANUAL);
            // Queued from inside a running callback. The waitIdle below has to cover such
            // follow-up work too, or contents would be read too early.
            d.client->Snapshots().Read(reopen.data, [&](const SnapshotManager::ReadResponse& read) {
                note();
                contents = text(read.data);
            });
        });
    d.client->Players().FetchSelf([&](const gpg::PlayerManager::FetchSelfResponse&) { note(); });
    d.client->Achievements().FetchAll([&](const gpg::AchievementManager::FetchAllResponse&) { note(); });
    d.service->waitIdle();
    EXPECT_EQ(contents, "x");
    // Four entries are the open, the read nested in it, the player fetch and the achievements
    // fetch. The count comes first because the loop below would pass on an empty list.
    ASSERT_EQ(seen.size(), 4u);
    for (auto id : seen) EXPECT_NE(id, caller);
    for (auto id : d.threads) EXPECT_NE(id, caller);
}

TEST(GpgDesktopThreads, TwoDevicesSavingAtOnceKeepTheCloudWhole) {
    testing_support::TempDir dir;
    Device a(dir.path() + "cloud/", dir.path() + "a/");
    Device b(dir.path() + "cloud/", dir.path() + "b/");
    a.signIn();
    b.signIn();
    // Atomic because the callbacks that raise it run on the threads of two services.
    std::atomic<int> failures{0};
    auto saves = [&failures](Device* d) {
        for (int i = 0; i < 25; ++i) {
            d->client->Snapshots().Open(
                "pulo", SnapshotConflictPolicy::MANUAL,
                [d, &failures](const SnapshotManager::OpenResponse& r) {
                    auto& snapshots = d->client->Snapshots();
                    // Tested before the status, because VALID_WITH_CONFLICT also counts as success
                    // while r.data is not valid then; committing it would be counted as a failure.
                    if (!r.conflict_id.empty()) {
                        // Settled with this device's version; a resolution
                        // may lose to a commit of the other device, which
                        // the next open reports.
                        snapshots.ResolveConflictBlocking(r.conflict_unmerged, described("d"), r.conflict_id);
                        return;
                    }
                    // A commit that loses to the other device still reports success and shows as a
                    // conflict at a later open, so losing a race is not counted here.
                    if (!gpg::IsSuccess(r.status) ||
                        !gpg::IsSuccess(snapshots.CommitBlocking(r.data, described("d"), bytes("v")).status))
                        ++failures;
                });
        }
    };
    std::thread ta([&] { saves(&a); });
    std::thread tb([&] { saves(&b); });
    ta.join();
    tb.join();
    // The joins prove just that the opens were requested. Their callbacks run on the services'
    // threads, so both must be idle before failures is read.
    a.service->waitIdle();
    b.service->waitIdle();
    EXPECT_EQ(failures.load(), 0);
    // Whatever is left as a conflict is settled, and the cloud reads whole.
    for (Device* d : {&a, &b}) {
        auto open = d->snapshots().OpenBlocking("pulo", SnapshotConflictPolicy::LAST_KNOWN_GOOD);
        ASSERT_EQ(open.status, SnapshotOpenStatus::VALID);
        // Both devices write the same text, so whichever version wins must read as this; a mix of
        // two writes would fail the open or the comparison.
        EXPECT_EQ(d->read(open.data), "v");
    }
}

// The desktop app's wiring: the builder's clients go to the file-backed service of the player and
// cloud directory the environment names.
TEST_F(GpgDesktop, TheDesktopAppsClientsUseTheEnvironmentsPlayerAndCloud) {
    // Both variables are set before the service is installed and the client is built, so either
    // step may read them.
    setenv("PULO_PLAYER", "tester", 1);
    setenv("PULO_CLOUD_DIR", cloud().c_str(), 1);
    const std::string writable = dir.path() + "data/pulo/";
    // A sign-in this device remembers, so no box has to be answered.
    ASSERT_TRUE(engine::FileUtils::getInstance()->createDirectory(writable + "gpg"));
    // The file holds the player's id, so it counts for this player alone. The stream closes with
    // the statement, before the service looks for the file.
    std::ofstream(writable + "gpg/signed-in") << DesktopService::playerIdFor("tester");
    desktop::installGameService(writable);

    std::mutex m;
    std::vector<std::string> events;
    gpg::AndroidPlatformConfiguration config;
    auto client = gpg::GameServices::Builder()
                      .SetOnAuthActionFinished([&](gpg::AuthOperation op, gpg::AuthStatus st) {
                          std::lock_guard<std::mutex> lock(m);
                          events.push_back(std::to_string(int(op)) + " " + gpg::DebugString(st));
                      })
                      .EnableSnapshots()
                      .Create(config);
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->IsAuthorized());
    // The test holds no service here and cannot call waitIdle, so a promise waits for the
    // callback.
    std::promise<std::string> self;
    client->Players().FetchSelf([&](const gpg::PlayerManager::FetchSelfResponse& r) {
        self.set_value(r.data.Id() + " " + r.data.Name());
    });
    EXPECT_EQ(self.get_future().get(), DesktopService::playerIdFor("tester") + " tester");

    auto open = client->Snapshots().OpenBlocking("pulo", SnapshotConflictPolicy::MANUAL);
    ASSERT_EQ(open.status, SnapshotOpenStatus::VALID);
    client->Snapshots().CommitBlocking(open.data, described("pulo savedata"), bytes("doc"));
    // Finding the file under the folder named by PULO_CLOUD_DIR and the id of PULO_PLAYER proves
    // that both variables took effect.
    std::ifstream stored(cloud() + DesktopService::playerIdFor("tester") + "/snapshots/pulo");
    EXPECT_TRUE(stored.good());
    {
        std::lock_guard<std::mutex> lock(m);
        EXPECT_EQ(events, (std::vector<std::string>{"1 VALID"}));
    }
    // The client goes before the factory it came from is removed. The factory and the variables
    // belong to the whole process, and leaving them set would carry over into later tests.
    client.reset();
    gpg::InstallServiceFactory(nullptr);
    unsetenv("PULO_PLAYER");
    unsetenv("PULO_CLOUD_DIR");
}

// The service can go with the last callback that holds it, on its own thread: the worker must not
// touch it afterwards.
TEST(GpgDesktopThreads, TheServiceMayGoWithItsLastCallback) {
    testing_support::TempDir dir;
    // Held by pointer so that the whole Device can be destroyed in the middle of the test.
    auto d = std::make_unique<Device>(dir.path() + "cloud/", dir.path() + "dev/");
    d->signIn();
    // running tells the test that the callback has begun; released lets the callback end. Together
    // they fix the order in which the references are dropped.
    std::promise<void> running, released;
    std::shared_future<void> go = released.get_future().share();
    // go is copied into the callback, and nothing of the Device is used there, since the Device is
    // gone by the time the wait ends.
    d->client->Players().FetchSelf([&running, go](const gpg::PlayerManager::FetchSelfResponse&) {
        running.set_value();
        go.wait();
    });
    // Without this wait the Device could be destroyed before the callback starts, and the case
    // under test would not arise.
    running.get_future().wait();
    // A weak reference watches for the service's end without keeping it alive.
    std::weak_ptr<DesktopService> service = d->service;
    d.reset();  // the client and the test's reference: the callback holds the last
    released.set_value();
    while (!service.expired()) std::this_thread::yield();
    // Room for the worker to run on into freed memory if it would.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}
