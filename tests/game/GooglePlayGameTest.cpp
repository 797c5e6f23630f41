// The game service as the app runs it: sign-in from the title screen and the cloud save with its
// merge, against the scripted service, whose callbacks come from threads of their own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>

#include "Classes/AppInit.h"
#include "Classes/GooglePlayGame.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "Classes/Popup.h"
#include "Classes/TitleScene.h"
#include "Classes/UserData.h"
#include "Classes/logic/CloudSaveDocument.h"
#include "Classes/logic/PuzzleProgress.h"
#include "engine/Application.h"
#include "engine/MenuItem.h"
#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"
#include "platform/gpg/Backend.h"
#include "tests/support/AppRun.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakePlugins.h"
#include "tests/support/Harness.h"
#include "tests/support/LocalService.h"
#include "tests/support/ProgressArray.h"
#include "tests/support/ServiceFrames.h"
#include "tests/support/TempDir.h"

using Bytes = std::vector<uint8_t>;
using Entry = PuzzleProgress::Entry;
using Key = engine::EventKeyboard::KeyCode;
using gpg::LocalService;
using testing_support::FakeAnalytics;

namespace {

Bytes arrayOf(const std::vector<int32_t>& times) {
    return testing_support::progressArray(times);
}
// Decodes the first n entries as little-endian 32-bit integers, so the bytes 88 13 00 00 give
// 5000. The result has n elements however short the input is, which lets a test compare a
// fixed-size list.
std::vector<int32_t> firstTimes(const Bytes& b, size_t n) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < n; ++i) {
        int32_t v = 0;
        // An entry counts only if all four of its bytes are there. A missing or cut-off entry
        // reads as 0, the same value an uncleared puzzle has.
        if (4 * i + 3 < b.size())
            for (int k = 0; k < 4; ++k) v |= static_cast<int32_t>(b[4 * i + k]) << (8 * k);
        out.push_back(v);
    }
    return out;
}
// Puts every package into the first argument of write. Tests that need entries in the second one
// call CloudSaveDocument::write themselves.
Bytes docOf(const std::map<std::string, Bytes>& packages) {
    return CloudSaveDocument::write(packages, {});
}

// Shared ground for the sign-in and cloud tests. A test scripts the service first, then calls
// launch() and pumps frames until the effect it waits for shows. The service and the app's
// singletons are reached through static getters, while the log, the directory and the harness
// belong to the single test.
class GpgGame : public ::testing::Test {
protected:
    void SetUp() override {
        MyResources::getInstance();
        testing_support::installFakeAnalytics();
        std::ofstream(dir.file("items.json")) << "{\"items\": []}";
        UserData::getInstance()->_pkgs = {"animals", "foods", "more"};
        // The thread that runs SetUp is declared the main one. TearDown then expects that the
        // service counted no violation of that rule.
        service().registerMainThread();
        service().setFetchSelfAnswer(gpg::ResponseStatus::VALID, gpg::Player("g123", "Ann Lee"));
        MessageQueue::getInstance();
    }
    void TearDown() override {
        // The captured log is printed only for a failed test, where it shows how far the sign-in
        // or the save got.
        if (HasFailure())
            for (const auto& line : log.lines()) std::printf("log: %s\n", line.c_str());
        EXPECT_EQ(service().mainThreadViolations(), 0);
        // Held callbacks and waits on the main thread must be over before the threads go.
        for (int i = 0; i < 50; ++i) step();
        // Comes after the fifty frames above, because a service thread may still be waiting for a
        // step that only this thread can run.
        service().shutdown();
    }

    static LocalService& service() { return LocalService::get(); }
    static UserData* ud() { return UserData::getInstance(); }
    static GooglePlayGame* game() { return GooglePlayGame::getInstance(); }
    static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }

    // The app's start: the client is made in the first frame, then the title screen enters.
    void launch() {
        appInit(nullptr, nullptr);
        h.step();
        // A fatal assertion inside a helper returns from the helper alone. The calling test goes
        // on, so its own pump assertion is what stops it after a failed launch.
        ASSERT_TRUE(h.runScene(TitleScene::createScene()));
    }
    void step() {
        // A condition that never holds with a limit of one makes this exactly one round of the
        // pump. Tests call it in loops to give unwanted effects time to appear.
        testing_support::pumpUntil(
            h, [] { return false; }, 1);
    }
    // The result tells whether the condition came true within the frame limit, so callers wrap it
    // in ASSERT_TRUE and a lost callback fails the test instead of hanging it.
    bool pump(const std::function<bool()>& done, int frames = 3000) {
        return testing_support::pumpUntil(h, done, frames);
    }
    // Searches all lines captured since the test began, so it stays true after the first load. A
    // repeated load needs a signal of its own, which is why loadAgain() waits on a separate flag.
    bool loaded() { return log.contains("GooglePlayGame::onAuthActionFinished: snapshots loaded"); }
    // False both when the scene has no such menu item and when the item is hidden. Tests that
    // expect no medal accept either.
    bool medalVisible() {
        auto* medal = dynamic_cast<engine::MenuItem*>(h.findByName("gpg_medal"));
        return medal && medal->isVisible();
    }
    // What a failed automatic sign-in leaves: its event, the sign-in cancelled, no medal, no player.
    void expectAutomaticSignInDeclined() {
        // The event is awaited first, since the answer arrives from another thread. The assertion
        // also guards the [0] in the next check.
        ASSERT_TRUE(pump([&] { return !events("GooglePlayGame:SignInFailed").empty(); }));
        EXPECT_EQ(events("GooglePlayGame:SignInFailed")[0].params,
                  (platform::LogEventParamMap{{"authStatus", "ERROR_NOT_AUTHORIZED"}}));
        // The default passed here is the opposite of the expected value, so a key that was never
        // stored fails the check. The same habit is kept wherever the tests read this key.
        EXPECT_TRUE(store()->getBoolForKey("gpg_cancelled", false));
        EXPECT_FALSE(medalVisible());
        EXPECT_TRUE(ud()->_gpgName.empty());
    }
    // Collects copies of the recorded calls with this name in the order they were made, so index 0
    // is the earliest event.
    std::vector<FakeAnalytics::Call> events(const std::string& name) {
        std::vector<FakeAnalytics::Call> out;
        for (const auto& c : testing_support::loadFake<FakeAnalytics>("GoogleAnalyticsPlugin")->calls)
            if (c.name == name) out.push_back(c);
        return out;
    }
    // Filters the recorded snapshot calls by operation, such as "open", "resolve" or "commit". The
    // record keeps growing during a test, so tests that load repeatedly note the size beforehand
    // and compare the difference.
    std::vector<LocalService::SnapshotCall> calls(const std::string& op) {
        std::vector<LocalService::SnapshotCall> out;
        for (const auto& c : service().snapshotCalls())
            if (c.op == op) out.push_back(c);
        return out;
    }
    // The cloud document of the last commit.
    CloudSaveDocument::Parsed lastCommit() {
        // Without any commit this gives a default document. Looking up a package in it with at()
        // then throws, which fails the test rather than comparing stale data.
        auto commits = calls("commit");
        return commits.empty() ? CloudSaveDocument::Parsed()
                               : CloudSaveDocument::parse(commits.back().contents);
    }
    // The puzzle keys of a shipped package in its order.
    static std::vector<std::string> keysOf(const std::string& pkg) {
        // The order matters: position i here is position i in the arrays of the cloud document, so
        // both setLocal and local use it to turn an index into a puzzle key.
        Package p(pkg, true);
        std::vector<std::string> keys;
        for (const auto& puzzle : p._puzzles) keys.push_back(puzzle.name);
        return keys;
    }
    // Builds the progress from an empty map, so puzzles beyond the given entries get none, and an
    // empty list stands for a package nobody has played. There must not be more entries than the
    // package has puzzles, because keys[i] is not range checked.
    static void setLocal(const std::string& pkg, const std::vector<Entry>& entries) {
        engine::ValueMap data;
        const auto keys = keysOf(pkg);
        for (size_t i = 0; i < entries.size(); ++i) PuzzleProgress::setEntry(data, keys[i], entries[i]);
        ud()->saveDataForPkg(pkg, data);
    }
    // Loads the data anew at each call, so it shows what a merge has stored up to this moment. The
    // index must be below the package's puzzle count.
    static Entry local(const std::string& pkg, size_t index) {
        return PuzzleProgress::entryOf(ud()->loadDataForPkg(pkg), keysOf(pkg)[index]);
    }
    // The load as a sign-in starts it, run again by hand.
    void loadAgain() {
        // The returned flag belongs to this one load. Pumping is needed while waiting, since parts
        // of the load run as steps on the main thread.
        auto done = testing_support::openSnapshotAsSignInDoes();
        ASSERT_TRUE(pump([&] { return done->load(); }));
    }
    // Looks for the display name anywhere inside a line, so a name embedded in a longer message is
    // found as well.
    bool playerLogged() {
        for (const auto& line : log.lines())
            if (line.find("Ann Lee") != std::string::npos) return true;
        return false;
    }

    // Members are destroyed in reverse order: the harness goes first, while its directory still
    // exists, and the log last, so it can capture what the other two write on their way out.
    testing_support::CapturedLog log;
    testing_support::TempDir dir;
    engine::test::Harness h;
};

// Suites whose service callbacks cross threads (run under ThreadSanitizer too).
class GpgSignInThreads : public GpgGame {};
class GpgCloudSaveThreads : public GpgGame {};

// ---- sign-in

TEST_F(GpgSignInThreads, AutomaticSignInRecordsThePlayerAndLoadsOnce) {
    launch();
    // Three separate effects are awaited: the load, the player's id and the event. They may arrive
    // in any order, so waiting for one would not make the checks below stable.
    ASSERT_TRUE(pump(
        [&] { return loaded() && !ud()->_gpgId.empty() && !events("GooglePlayGame:SignedIn").empty(); }));
    EXPECT_EQ(service().startAuthorizationUICount(), 1);
    EXPECT_EQ(ud()->_gpgId, "g123");
    EXPECT_EQ(ud()->_gpgName, "Ann Lee");
    EXPECT_TRUE(medalVisible());
    EXPECT_FALSE(store()->getBoolForKey("gpg_cancelled", true));
    EXPECT_FALSE(store()->getBoolForKey("gpg_getting_snapshots", true));
    EXPECT_EQ(events("GooglePlayGame:SignIn").size(), 1u);
    const auto signedIn = events("GooglePlayGame:SignedIn");
    // The whole map is compared, so an extra parameter fails too. That is how an automatic sign-in
    // is seen to carry no "manual" entry, and no display name.
    EXPECT_EQ(signedIn[0].params, (platform::LogEventParamMap{
                                      {"responseStatus", "VALID"}, {"id", "g123"}, {"firstRun", "true"}}));
    EXPECT_TRUE(log.contains("player id: g123"));
    EXPECT_FALSE(playerLogged()) << "the display name is neither logged nor sent";
    ASSERT_EQ(calls("open").size(), 1u);
    EXPECT_EQ(calls("open")[0].policy, gpg::SnapshotConflictPolicy::MANUAL);
    EXPECT_TRUE(log.contains("snapshot: !doc.IsObject()")) << "a snapshot never written applies nothing";
    // With nothing in the cloud and no local progress set, neither side is better, so the load
    // writes nothing back.
    EXPECT_TRUE(calls("commit").empty());

    // The medal lists the achievements of the signed-in player.
    h.findByType<TitleScene>()->menuShowAchievements(nullptr);
    EXPECT_EQ(service().showAllUICount(), 1);

    // Entering the title screen again makes no second attempt.
    ASSERT_TRUE(h.runScene(TitleScene::createScene()));
    // The second entry must leave its trace in the log, which shows that the attempt was
    // considered and refused. The unchanged count below would also hold if the code had never been
    // reached.
    EXPECT_TRUE(log.contains("GooglePlayGame::tryToSignIn already tried"));
    EXPECT_EQ(service().startAuthorizationUICount(), 1);
}

TEST_F(GpgSignInThreads, ADeclinedAutomaticSignInStopsTheNextAttempts) {
    // Set before launch(), because the automatic sign-in starts during the first frames and its
    // answer could otherwise be the default one.
    service().setSignInStatus(gpg::AuthStatus::ERROR_NOT_AUTHORIZED);
    launch();
    expectAutomaticSignInDeclined();
    EXPECT_TRUE(calls("open").empty());
}

// The shipped library with no game service under the SDK: the client is made, but its automatic
// sign-in fails as a declined one does, and nothing is loaded.
TEST_F(GpgSignInThreads, WithoutAServiceTheAutomaticSignInFailsAsADeclinedOne) {
    // Must happen before launch(), as the client is made in its first frame. From here on the
    // fixture's service() still answers, but the app no longer reaches it.
    gpg::InstallService(nullptr);
    launch();
    ASSERT_NE(game()->_gpg, nullptr);
    expectAutomaticSignInDeclined();
    EXPECT_FALSE(log.contains("GooglePlayGame::onAuthActionFinished: load snapshots..."));
    // A count of zero confirms that the failure did not come from the scripted service: it was
    // never asked to make a client.
    EXPECT_EQ(service().createCount(), 0);
    // Puts the scripted service back for the tests that run later in the same process.
    gpg::LocalService::install();
}

TEST_F(GpgSignInThreads, WhileCancelledOnlyTheMedalPadSignsInAndSignOutForgetsThePlayer) {
    // Stored before the title screen enters, which is when the automatic attempt would be made.
    // With the key set, the authorization count stays at 0.
    store()->setBoolForKey("gpg_cancelled", true);
    launch();
    step();
    EXPECT_TRUE(log.contains("gpg_cancelled: true"));
    EXPECT_EQ(service().startAuthorizationUICount(), 0);

    // A failed answer nobody asked for changes nothing; a manual one that succeeds signs in.
    service().fireAuthActionFinished(gpg::AuthOperation::SIGN_IN, gpg::AuthStatus::ERROR_TIMEOUT);
    // There is no event to wait for when nothing should happen, so a few frames are run to let a
    // wrong reaction surface before the checks.
    for (int i = 0; i < 5; ++i) step();
    EXPECT_TRUE(events("GooglePlayGame:SignInFailed").empty());
    EXPECT_TRUE(store()->getBoolForKey("gpg_cancelled", false));

    auto* title = h.findByType<TitleScene>();
    title->menuGooglePlayGame(nullptr);
    // Pressing the pad starts the same sign-in and load as the automatic way. What differs is the
    // ManualSignIn event and the "manual" parameter.
    ASSERT_TRUE(pump([&] { return loaded() && !events("GooglePlayGame:SignedIn").empty(); }));
    EXPECT_EQ(events("GooglePlayGame:ManualSignIn").size(), 1u);
    EXPECT_EQ(events("GooglePlayGame:SignedIn")[0].params.at("manual"), "true");
    EXPECT_FALSE(store()->getBoolForKey("gpg_cancelled", true));
    EXPECT_TRUE(medalVisible());
    EXPECT_EQ(ud()->_gpgName, "Ann Lee");

    // Signed in: the pad asks before it signs out.
    title->menuGooglePlayGame(nullptr);
    step();
    // The press alone signs nobody out. It opens one popup, and the Enter key below confirms it.
    ASSERT_EQ(Popup::getPopups().size(), 1u);
    h.keyTap(Key::KEY_KP_ENTER);
    // The event and the hidden medal are awaited together, because the sign-out also finishes
    // through a callback of the service.
    ASSERT_TRUE(pump([&] { return !events("GooglePlayGame:ManualSignOut").empty() && !medalVisible(); }));
    EXPECT_EQ(service().signOutCount(), 1);
    EXPECT_TRUE(store()->getBoolForKey("gpg_cancelled", false));
    EXPECT_TRUE(ud()->_gpgName.empty());
    EXPECT_TRUE(ud()->_gpgId.empty());
}

TEST_F(GpgSignInThreads, AFailureWhileTheAutomaticSignInIsPendingCountsAsDeclined) {
    // The service keeps its answer back, so the sign-in stays pending until the test fires a
    // result by hand.
    service().setAutoAuthAnswer(false);
    launch();
    step();
    EXPECT_EQ(service().startAuthorizationUICount(), 1);
    // A pending sign-in is not yet a failure: no event may be sent before an answer has come.
    EXPECT_TRUE(events("GooglePlayGame:SignInFailed").empty());
    // The same kind of failed answer is ignored when no sign-in is pending. Here one was started,
    // so it records the failure and sets gpg_cancelled.
    service().fireAuthActionFinished(gpg::AuthOperation::SIGN_IN, gpg::AuthStatus::ERROR_INTERNAL);
    ASSERT_TRUE(pump([&] { return !events("GooglePlayGame:SignInFailed").empty(); }));
    EXPECT_TRUE(store()->getBoolForKey("gpg_cancelled", false));
}

TEST_F(GpgGame, AchievementStepsGoOnlyForTableKeysAndPositiveSteps) {
    launch();
    EXPECT_EQ(GooglePlayGame::getAchievements().size(), 46u);
    // Zero steps must not reach the service although the package is in the table. The next call
    // has positive steps but a package outside it, so of the three calls only the last passes both
    // conditions.
    game()->setStepsAtLeast("animals", 0);
    game()->setStepsAtLeast("user_made", 3);
    game()->setStepsAtLeast("foods", 2);
    EXPECT_TRUE(log.contains("cannot found a achievement for pkg: user_made"));
    ASSERT_EQ(service().stepsCalls().size(), 1u);
    EXPECT_EQ(service().stepsCalls()[0], std::make_pair(GooglePlayGame::getAchievements().at("foods"), 2u));
}

// ---- cloud save

TEST_F(GpgCloudSaveThreads, TheLoadMergesBothWaysAndSendsTheBetterSideBack) {
    // Traced against the cloud's {6000, 4000, 0}: the first puzzle keeps the local 5000, the
    // second takes the cloud's 4000, and the third keeps 7000 because 0 in the cloud means not
    // cleared. The merged array is {5000, 4000, 7000}.
    setLocal("animals", {{true, 5000, 0}, {false, 0, 1200}, {true, 7000, 0}});
    service().setSnapshotContents(docOf({{"animals", arrayOf({6000, 4000, 0})}}));
    launch();
    ASSERT_TRUE(pump([&] { return loaded() && !calls("commit").empty(); }));
    EXPECT_EQ(local("animals", 0), (Entry{true, 5000, 0}));
    EXPECT_EQ(local("animals", 1), (Entry{true, 4000, 0})) << "a fresh entry: the attempt's time goes";
    EXPECT_EQ(ud()->loadDataForPkg("animals").at(keysOf("animals")[1]).asValueMap().size(), 3u);
    const auto doc = lastCommit();
    ASSERT_EQ(doc.status, CloudSaveDocument::Status::OK);
    // Asking for four entries also covers a puzzle that neither side has cleared: it goes out as
    // 0.
    EXPECT_EQ(firstTimes(doc.packages.at("animals"), 4), (std::vector<int32_t>{5000, 4000, 7000, 0}));
    EXPECT_EQ(calls("commit").back().description, "pulo savedata");
    // The steps count cleared puzzles after the merge. Two were cleared locally and the second
    // came from the cloud, which makes three.
    EXPECT_EQ(service().maxSteps().at(GooglePlayGame::getAchievements().at("animals")), 3u);
    // The load's own write-back is one save with no package key: no achievement of its own.
    EXPECT_EQ(calls("commit").size(), 1u);
}

TEST_F(GpgCloudSaveThreads, EachLoadOutcome) {
    launch();
    ASSERT_TRUE(pump([&] { return loaded(); }));
    // One way a load can end, given by the status of the open, the status of the read and the
    // contents. The expected log line tells which stage stopped it.
    struct Case {
        const char* name;
        gpg::SnapshotOpenStatus open;
        gpg::ResponseStatus read;
        Bytes contents;
        const char* logged;
        Entry first;  // animals' first puzzle afterwards
    };
    const Bytes good = docOf({{"animals", arrayOf({3000})}});
    // The two failing statuses come with contents that would be applied, so an untouched puzzle
    // shows that the status stopped the load. The next two rows have valid statuses and unusable
    // contents. Only the last row changes local progress.
    const std::vector<Case> cases = {
        {"open fails", gpg::SnapshotOpenStatus::ERROR_TIMEOUT, gpg::ResponseStatus::VALID, good,
         "GooglePlayGame::onOpen: ERROR_TIMEOUT", Entry()},
        {"read fails", gpg::SnapshotOpenStatus::VALID, gpg::ResponseStatus::ERROR_TIMEOUT, good,
         "open !gpg::IsSuccess(read.status)", Entry()},
        {"another version", gpg::SnapshotOpenStatus::VALID, gpg::ResponseStatus::VALID,
         Bytes{'{', '"', 'v', 'e', 'r', 's', 'i', 'o', 'n', '"', ':', '2', '}'},
         "snapshot: incorrect version 2", Entry()},
        {"no object", gpg::SnapshotOpenStatus::VALID, gpg::ResponseStatus::VALID, Bytes{'x'},
         "snapshot: !doc.IsObject()", Entry()},
        {"applied", gpg::SnapshotOpenStatus::VALID, gpg::ResponseStatus::VALID, good,
         "requireRemoteUpdate: true / localUpdated: true", Entry{true, 3000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier round may have stored, so a cleared first puzzle can only come
        // from this round's load.
        setLocal("animals", {});
        service().setSnapshotOpenStatus(c.open);
        service().setReadStatus(c.read);
        service().setSnapshotContents(c.contents);
        const size_t commits = calls("commit").size();
        loadAgain();
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(local("animals", 0), c.first);
        // Only the applied one finds the cloud behind (it lacks the other packages' puzzles).
        if (c.first.cleared) {
            ASSERT_TRUE(pump([&] { return calls("commit").size() > commits; }));
        } else {
            // A commit that must not come cannot be awaited. Ten frames leave room for a wrong one
            // before the count is compared.
            for (int i = 0; i < 10; ++i) step();
            EXPECT_EQ(calls("commit").size(), commits);
        }
    }
}

TEST_F(GpgCloudSaveThreads, ConflictsResolveWithBothVersionsMergedUpToSixTimes) {
    launch();
    ASSERT_TRUE(pump([&] { return loaded(); }));
    // Three versions of one package meet here: this one, the remote {0, 2000, 9000} and the local
    // {0, 0, 7000}. The best time of each puzzle gives {3000, 2000, 7000}, a result that no single
    // version holds.
    const Bytes base =
        CloudSaveDocument::write({{"animals", arrayOf({3000, 0, 0})}}, {{"pkg_gone", arrayOf({5000, 0})}});
    const Bytes remote =
        CloudSaveDocument::write({{"animals", arrayOf({0, 2000, 9000})}}, {{"pkg_gone", arrayOf({0, 4000})}});
    // Round 0 has no conflict and serves as the plain case, rounds 1 to 6 must be resolved, and
    // round 7 goes one past the limit.
    for (int times = 0; times <= 7; ++times) {
        SCOPED_TRACE(times);
        setLocal("animals", {{false, 0, 0}, {false, 0, 0}, {true, 7000, 0}});
        // Entries held for packages this device lacks outlive a load. Without clearing them,
        // pkg_gone from an earlier round would turn up in the next commit and hide a failed merge.
        game()->_pendingSaveData.clear();
        // In the rounds with conflicts the snapshot itself is empty, so every time in the result
        // must have come through the two conflicting versions.
        service().setSnapshotContents(times == 0 ? base : Bytes());
        service().setSnapshotConflicts(times, base, remote);
        const size_t commits = calls("commit").size();
        const size_t resolves = calls("resolve").size();
        loadAgain();
        if (times < 7) {
            if (times > 0) {
                // Each conflict takes two resolve calls, so three conflicts in a row are expected
                // to add six.
                EXPECT_EQ(calls("resolve").size() - resolves, 2u * times);
                // After conflicts the commit is already recorded when the load reports its end,
                // hence no waiting. In the plain round the write-back is a save that follows the
                // load, so it has to be awaited.
                ASSERT_EQ(calls("commit").size(), commits + 1);
            } else {
                ASSERT_TRUE(pump([&] { return calls("commit").size() > commits; }));
            }
            const auto doc = lastCommit();
            // In round 0 only the base was read, so the second puzzle is still 0. The third is
            // 7000 in all cases, as the local time beats the remote 9000.
            EXPECT_EQ(firstTimes(doc.packages.at("animals"), 3),
                      (std::vector<int32_t>{3000, times ? 2000 : 0, 7000}));
            // Two held arrays of one package merge puzzle by puzzle.
            EXPECT_EQ(doc.packages.at("pkg_gone"), arrayOf({5000, times ? 4000 : 0}));
        } else {
            EXPECT_TRUE(log.contains("open: failed resolving conflicts"));
            EXPECT_EQ(calls("commit").size(), commits);
        }
        // Holds even in round 7: giving up on the conflicts does not take back the times that were
        // merged locally on the way.
        EXPECT_EQ(local("animals", 0), (Entry{true, 3000, 0}));
    }
}

TEST_F(GpgCloudSaveThreads, AConflictIsResolvedOnlyWhenBothVersionsWereRead) {
    launch();
    ASSERT_TRUE(pump([&] { return loaded(); }));
    const Bytes base = docOf({{"animals", arrayOf({3000, 0})}});
    const Bytes remote = docOf({{"animals", arrayOf({0, 2000})}});
    struct Case {
        const char* name;
        // Names the version whose read fails. OPENED is neither of the two conflicting versions
        // and marks the rows in which both can be read.
        gpg::SnapshotHandle::Kind unreadable;
        gpg::ResponseStatus commit;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"base unreadable", gpg::SnapshotHandle::Kind::ORIGINAL, gpg::ResponseStatus::VALID,
         "open: failed resolving conflicts"},
        {"remote unreadable", gpg::SnapshotHandle::Kind::UNMERGED, gpg::ResponseStatus::VALID,
         "open: failed resolving conflicts"},
        // The commit after the resolution tells its status, whatever it is.
        {"both read", gpg::SnapshotHandle::Kind::OPENED, gpg::ResponseStatus::VALID, "save: VALID"},
        {"both read, commit fails", gpg::SnapshotHandle::Kind::OPENED, gpg::ResponseStatus::ERROR_TIMEOUT,
         "save: ERROR_TIMEOUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool readable = c.unreadable == gpg::SnapshotHandle::Kind::OPENED;
        // Starts the row with valid reads, then makes just the one kind fail, so the other version
        // of the conflict remains readable.
        service().setReadStatus(gpg::ResponseStatus::VALID);
        if (!readable) service().setReadStatus(c.unreadable, gpg::ResponseStatus::ERROR_TIMEOUT);
        service().setCommitStatus(c.commit);
        service().setSnapshotConflicts(1, base, remote);
        const size_t commits = calls("commit").size();
        const size_t resolves = calls("resolve").size();
        // Remembers how long the log is, so that the loop at the end of the round looks only at
        // lines this load has added.
        const size_t lines = log.lines().size();
        loadAgain();
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(calls("resolve").size() - resolves, readable ? 2u : 0u);
        // A commit is counted once it is asked for, whatever its status. The row whose commit
        // fails therefore also expects one.
        EXPECT_EQ(calls("commit").size() - commits, readable ? 1u : 0u);
        const auto all = log.lines();
        for (size_t i = lines; i < all.size(); ++i) EXPECT_NE(all[i], "save success!");
    }
    service().setReadStatus(gpg::ResponseStatus::VALID);
    service().setCommitStatus(gpg::ResponseStatus::VALID);
}

// The local disk is full while the cloud's better times are merged: they cannot be stored here,
// but the commit carries them, and the next merge that can write stores them.
TEST_F(GpgCloudSaveThreads, AMergeThatCannotBeStoredIsCommittedAllTheSame) {
    launch();
    ASSERT_TRUE(pump([&] { return loaded(); }));
    // The local progress is {0, 5000}, so a plain load merges to {3000, 5000, 0, 2500}. In the
    // conflict row the remote version adds the third puzzle, which gives {3000, 5000, 1500, 2500}.
    const Bytes cloud = docOf({{"animals", arrayOf({3000, 6000, 0, 2500})}});
    const Bytes remote = docOf({{"animals", arrayOf({0, 0, 1500, 0})}});
    struct Case {
        const char* name;
        int conflicts;
        std::vector<int32_t> committed;
    };
    for (const Case& c :
         std::vector<Case>{{"load", 0, {3000, 5000, 0, 2500}}, {"conflict", 1, {3000, 5000, 1500, 2500}}}) {
        SCOPED_TRACE(c.name);
        // Has to run before the hook is set, since it writes to the same disk that is about to
        // refuse writes.
        setLocal("animals", {{false, 0, 0}, {true, 5000, 0}});
        service().setSnapshotContents(cloud);
        service().setSnapshotConflicts(c.conflicts, cloud, remote);
        // Only the step that writes the data reports a full disk. The other steps return 0 and go
        // on normally.
        engine::FileUtils::getInstance()->setWriteStepHook(
            [](engine::FileUtils::WriteStep step, const std::string&) {
                return step == engine::FileUtils::WriteStep::WRITE ? ENOSPC : 0;
            });
        const size_t commits = calls("commit").size();
        loadAgain();
        ASSERT_TRUE(pump([&] { return calls("commit").size() > commits; }));
        // Lets the service finish what it is doing before the commit is examined and the conflict
        // script is changed.
        service().waitIdle();
        EXPECT_EQ(firstTimes(lastCommit().packages.at("animals"), 4), c.committed);
        EXPECT_EQ(local("animals", 0), Entry()) << "the disk is full";

        engine::FileUtils::getInstance()->setWriteStepHook(nullptr);
        service().setSnapshotConflicts(0, {}, {});
        // The second load may write again. The 1500 of the conflict row was in the remote version
        // alone, and the conflicts are now switched off, so it can only be stored if the first
        // round kept it.
        loadAgain();
        service().waitIdle();
        for (int i = 0; i < 10; ++i) step();
        // Drops the instance that took part in the merge. The progress checked below is then
        // loaded through a new one and cannot come from state the old one held in memory.
        UserData::destroyInstance();
        for (size_t i = 0; i < 4; ++i) {
            const int32_t t = c.committed[i];
            // A committed 0 means the puzzle is not cleared, so a default entry is expected there
            // instead of a cleared one with time 0.
            EXPECT_EQ(local("animals", i), (t ? Entry{true, t, 0} : Entry())) << i;
        }
    }
}

// A newer version of a package (more puzzles) wrote the cloud: the entries beyond this device's
// puzzles go back with every commit; a part of an entry does not.
TEST_F(GpgCloudSaveThreads, CloudEntriesBeyondThePackagesPuzzlesAreWrittenBack) {
    // Twelve is the number of puzzles this device has in the package. The three values of the tail
    // then take the indices 12 to 14, which no local puzzle corresponds to.
    std::vector<int32_t> longer(12, 0);
    longer[0] = 3000;
    const std::vector<int32_t> tail = {100, 0, 300};
    longer.insert(longer.end(), tail.begin(), tail.end());
    Bytes animals = arrayOf(longer);
    Bytes foods = arrayOf(std::vector<int32_t>(keysOf("foods").size(), 0));
    // Two bytes are half an entry. The foods array is otherwise exactly as long as the package, so
    // the commit must come back without them.
    foods.push_back(7);
    foods.push_back(7);
    service().setSnapshotContents(docOf({{"animals", animals}, {"foods", foods}}));
    setLocal("animals", {{false, 0, 0}, {true, 5000, 0}});
    launch();
    ASSERT_TRUE(pump([&] { return loaded() && !calls("commit").empty(); }));
    // The local time of the second puzzle joins the cloud's array, while the tail is expected
    // unchanged behind it.
    longer[1] = 5000;
    EXPECT_EQ(lastCommit().packages.at("animals"), arrayOf(longer));
    EXPECT_EQ(lastCommit().packages.at("foods").size(), 4 * keysOf("foods").size());
    // Here the package keeps its own length.
    Package pkg("animals", true);
    // The extra entries live only in the cloud document. The package still converts to twelve
    // entries of four bytes.
    EXPECT_EQ(pkg.convertToByteArray().size(), 4 * 12u);
    EXPECT_EQ(local("animals", 0), (Entry{true, 3000, 0}));

    // A later save still carries them; a later cloud with a better tail time improves them.
    setLocal("animals", {{true, 3000, 0}, {true, 5000, 0}, {true, 4000, 0}});
    game()->save("animals");
    ASSERT_TRUE(pump([&] { return calls("commit").size() == 2; }));
    longer[2] = 4000;
    EXPECT_EQ(lastCommit().packages.at("animals"), arrayOf(longer));
    std::vector<int32_t> better = longer;
    // The new cloud is worse at index 12, where the 100 is missing, and better at index 13, where
    // 300 is not involved. After the merge the tail must read {100, 200, 300}: known times survive
    // and the new one is added.
    better[12] = 0;
    better[13] = 200;
    // The previous save has to be over before the cloud's contents are swapped, or the two could
    // mix.
    service().waitIdle();
    service().setSnapshotContents(docOf({{"animals", arrayOf(better)}}));
    // A save without a package key still reads, merges and commits the whole document.
    game()->save("");
    ASSERT_TRUE(pump([&] { return calls("commit").size() == 3; }));
    longer[13] = 200;
    EXPECT_EQ(lastCommit().packages.at("animals"), arrayOf(longer));
}

TEST_F(GpgCloudSaveThreads, ASaveBeforeTheLoadFinishedKeepsTheBetterCloudTime) {
    // Lets the save run while the load's open is held. If both shared one thread, the held call
    // would keep the save waiting.
    service().setThreading(LocalService::Threading::PER_CALL);
    setLocal("animals", {{true, 5000, 0}});
    service().setSnapshotContents(docOf({{"animals", arrayOf({3000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})}}));
    // Placed before launch(), because the load starts by itself after the sign-in and must run
    // into the hold.
    auto loadHeld = service().hold("snapshot_open");
    launch();
    ASSERT_TRUE(pump([&] { return loadHeld->reached(); }));
    setLocal("animals", {{true, 5000, 0}, {true, 8000, 0}});
    // The load has delivered nothing yet, so this save has to read the cloud itself. Merging
    // {5000, 8000} with the cloud's 3000 gives {3000, 8000}; committing the local state alone
    // would lose the better time.
    game()->save("animals");
    ASSERT_TRUE(pump([&] { return !calls("commit").empty(); }));
    EXPECT_EQ(firstTimes(lastCommit().packages.at("animals"), 2), (std::vector<int32_t>{3000, 8000}));
    // The save also stores the cloud's better time locally, before the load gets that far.
    EXPECT_EQ(local("animals", 0), (Entry{true, 3000, 0}));
    EXPECT_TRUE(log.contains("save pkg: animals 2/12"));
    // The held open must be let go so that the load can end and no service thread is left waiting
    // at TearDown.
    loadHeld->release();
    ASSERT_TRUE(pump([&] { return loaded(); }));
}

TEST_F(GpgCloudSaveThreads, CloudEntriesNoPackageHereTakesAreWrittenBack) {
    // Besides one shipped package the cloud holds an unknown one, two names this device treats in
    // its own way, a key with a quote that must survive the document's escaping, and keys that
    // look like paths.
    std::map<std::string, Bytes> cloud = {
        {"animals", arrayOf({3000})},   {"pkg_elsewhere", arrayOf({1, 2})},
        {"more", arrayOf({9})},         {"a\"b", arrayOf({3})},
        {"..", arrayOf({4})},           {"../../evil", arrayOf({5})},
        {"user_puzzles", arrayOf({6})},
    };
    // All entries go in as the second argument, so the document is built without going through the
    // packages of this device.
    service().setSnapshotContents(CloudSaveDocument::write({}, cloud));
    launch();
    ASSERT_TRUE(pump([&] { return loaded() && !calls("commit").empty(); }));
    auto doc = lastCommit();
    ASSERT_EQ(doc.status, CloudSaveDocument::Status::OK);
    for (const auto& [key, bytes] : cloud) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(doc.packages.count(key));
        // The animals entry is merged with the local package and may change in length. The others
        // must come back byte for byte.
        if (key != "animals") {
            EXPECT_EQ(doc.packages.at(key), bytes);
        }
    }
    // A later save (another package's clear) still carries them.
    game()->save("foods");
    ASSERT_TRUE(pump([&] { return calls("commit").size() == 2; }));
    doc = lastCommit();
    for (const auto& entry : cloud) EXPECT_TRUE(doc.packages.count(entry.first)) << entry.first;
    // Keys that may not name a file never reached one.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Keeping an entry for the cloud must not store it as a package's progress, so none of these
    // names may appear as a file.
    EXPECT_FALSE(files->isFileExist(dir.file("a\"b.plist")));
    EXPECT_FALSE(files->isFileExist(dir.path() + "../../evil.plist"));
    EXPECT_FALSE(files->isFileExist(dir.file("pkg_elsewhere.plist")));
}

TEST_F(GpgCloudSaveThreads, OverlappingSavesCommitInOrderWithTheLatestProgress) {
    service().setThreading(LocalService::Threading::PER_CALL);
    service().setSnapshotContents(docOf({{"animals", arrayOf({3000})}}));
    launch();
    ASSERT_TRUE(pump([&] { return loaded() && !calls("commit").empty(); }));
    service().waitIdle();  // the load's write-back has ended
    // The baseline is taken after the load's write-back has ended, so only the saves asked for
    // below are counted.
    const size_t commits = calls("commit").size();

    // Stops the first save at its open. The two asks that follow are then certain to arrive while
    // it is under way.
    auto first = service().hold("snapshot_open");
    game()->save("animals");
    ASSERT_TRUE(pump([&] { return first->reached(); }));
    // Stored after the first save began, so the follow-up save has to gather the progress when it
    // starts, not when the first was asked for.
    setLocal("foods", {{true, 4000, 0}});
    game()->save("foods");
    game()->save("animals");
    EXPECT_TRUE(log.contains("save: again after the save under way"));
    first->release();
    // Three asks lead to two commits: the held one and a single one for the two that came
    // meanwhile. The frames below give a third the chance to show up.
    ASSERT_TRUE(pump([&] { return calls("commit").size() == commits + 2; }));
    for (int i = 0; i < 20; ++i) step();
    EXPECT_EQ(calls("commit").size(), commits + 2) << "the asks made meanwhile share one save";
    EXPECT_EQ(firstTimes(lastCommit().packages.at("foods"), 1), (std::vector<int32_t>{4000}));
    // The shared save still reports the achievement for foods, although a later ask named another
    // package.
    EXPECT_EQ(service().maxSteps().at(GooglePlayGame::getAchievements().at("foods")), 1u);
}

TEST_F(GpgCloudSaveThreads, AServiceThreadReadsWhatTheMainThreadStepWroteOnlyAfterIt) {
    // The step's data lives as long as either side holds it; the poster reads it once the step ran.
    auto data = std::make_shared<std::vector<int>>();
    // Atomic because the main thread polls it while the poster runs. The plain bool beside it is
    // read only after join(), which orders the two threads.
    std::atomic<bool> returned{false};
    bool ran = false;
    std::thread poster([&] {
        ran = runOnMainThreadAndWait([data] { data->assign({1, 2, 3}); });
        returned = true;
    });
    // The frames pumped here run the posted step. Joining first would block this thread while the
    // poster waits for it, and neither could go on.
    EXPECT_TRUE(pump([&] { return returned.load(); }));
    poster.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(*data, (std::vector<int>{1, 2, 3}));
}

}  // namespace
