/*
 * Drives the gpg calls against LocalService, whose answers the tests script and whose records they
 * read back. A test sets statuses, contents or latches first, then calls the client, then compares
 * both the answers and the recorded calls. Answers to asynchronous calls come on service threads,
 * so a test uses waitIdle() before it looks, or hold() to stop a callback at a named point. Counts
 * are compared with exact numbers, so a test needs a service that has no calls recorded from an
 * earlier one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/gpg/Gpg.h"
#include "tests/support/LocalService.h"

using gpg::LocalService;

namespace {

// Makes a handle with a known printed form: handle(0xa0) is recorded as "0xa0".
jobject handle(uintptr_t v) {
    return reinterpret_cast<jobject>(v);  // NOLINT(performance-no-int-to-ptr): never dereferenced
}

}  // namespace

TEST(GpgLifecycle, ForwardsAreRecordedWithTheirArguments) {
    // Linux runs pass no JNI environment and opaque handles.
    JNIEnv* env = nullptr;
    gpg::AndroidSupport::OnActivityCreated(env, handle(0xa0), handle(0xb0));
    gpg::AndroidSupport::OnActivityStarted(env, handle(0xa0));
    gpg::AndroidSupport::OnActivityResumed(env, handle(0xa0));
    gpg::AndroidSupport::OnActivityPaused(env, handle(0xa0));
    gpg::AndroidSupport::OnActivitySaveInstanceState(env, handle(0xa0), handle(0xb1));
    gpg::AndroidSupport::OnActivityStopped(env, handle(0xa0));
    gpg::AndroidSupport::OnActivityResult(nullptr, handle(0xa0), 9001, -1, nullptr);
    gpg::AndroidSupport::OnActivityDestroyed(nullptr, nullptr);

    auto calls = LocalService::get().lifecycleCalls();
    // Stops the test on a wrong count, because the checks below index up to calls[7].
    ASSERT_EQ(calls.size(), 8u);
    std::vector<std::string> names;
    names.reserve(calls.size());
    for (auto& c : calls) names.push_back(c.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"OnActivityCreated", "OnActivityStarted", "OnActivityResumed",
                                        "OnActivityPaused", "OnActivitySaveInstanceState",
                                        "OnActivityStopped", "OnActivityResult", "OnActivityDestroyed"}));
    EXPECT_EQ(calls[0].env, nullptr);
    EXPECT_EQ(calls[0].activity, "0xa0");
    EXPECT_EQ(calls[0].bundle, "0xb0");
    // Index 4 is OnActivitySaveInstanceState, whose bundle 0xb1 differs from the 0xb0 of
    // OnActivityCreated, so a mix-up of the two would show.
    EXPECT_EQ(calls[4].bundle, "0xb1");
    EXPECT_EQ(calls[6].requestCode, 9001);
    EXPECT_EQ(calls[6].resultCode, -1);
    // A null handle is recorded as the text "null", for the result's data here and for the
    // activity of the last call below.
    EXPECT_EQ(calls[6].bundle, "null");
    EXPECT_EQ(calls[7].activity, "null");
}

// Follows one successful build and one scripted failure through the service's records.
TEST(GpgBuilder, CreateRecordsTheBuildAndCanBeScriptedToFail) {
    auto& service = LocalService::get();
    gpg::AndroidPlatformConfiguration config;
    config.SetActivity(handle(0xa0));
    auto client = gpg::GameServices::Builder()
                      .SetLogging(gpg::DEFAULT_ON_LOG, gpg::LogLevel::VERBOSE)
                      .SetOnAuthActionStarted([](gpg::AuthOperation) {})
                      .SetOnAuthActionFinished([](gpg::AuthOperation, gpg::AuthStatus) {})
                      .EnableSnapshots()
                      .Create(config);
    ASSERT_NE(client, nullptr);
    // The service knows the living client: set by Create() and null again once the client is
    // destroyed.
    EXPECT_EQ(service.currentClient(), client.get());
    ASSERT_EQ(service.builds().size(), 1u);
    auto b = service.builds()[0];
    // One flag for each of the builder's setters called above, so a setter that lost its value
    // fails here.
    EXPECT_TRUE(b.logging && b.onStarted && b.onFinished && b.snapshots);
    EXPECT_EQ(b.logLevel, gpg::LogLevel::VERBOSE);
    EXPECT_EQ(b.activity, handle(0xa0));
    client.reset();
    EXPECT_EQ(service.currentClient(), nullptr);

    service.setCreateFails(true);
    EXPECT_EQ(gpg::GameServices::Builder().Create(config), nullptr);
    // A failed build is still recorded, but not counted as a creation: two builds, one client.
    EXPECT_EQ(service.builds().size(), 2u);
    EXPECT_EQ(service.createCount(), 1);
}

TEST(GpgTypes, DebugStringsAndSuccess) {
    EXPECT_EQ(gpg::DebugString(gpg::AuthStatus::VALID), "VALID");
    EXPECT_EQ(gpg::DebugString(gpg::AuthStatus::ERROR_NOT_AUTHORIZED), "ERROR_NOT_AUTHORIZED");
    EXPECT_EQ(gpg::DebugString(gpg::ResponseStatus::VALID_BUT_STALE), "VALID_BUT_STALE");
    EXPECT_EQ(gpg::DebugString(gpg::ResponseStatus::ERROR_TIMEOUT), "ERROR_TIMEOUT");
    EXPECT_EQ(gpg::DebugString(gpg::AchievementType::INCREMENTAL), "INCREMENTAL");
    // 77 matches no enumerator, so this covers the fallback for a number the enum does not know.
    EXPECT_EQ(gpg::DebugString(static_cast<gpg::AuthStatus>(77)), "UNKNOWN");
    EXPECT_TRUE(gpg::IsSuccess(gpg::ResponseStatus::VALID));
    // A stale answer still counts as a success, so callers that test IsSuccess() also accept
    // cached data.
    EXPECT_TRUE(gpg::IsSuccess(gpg::ResponseStatus::VALID_BUT_STALE));
    EXPECT_FALSE(gpg::IsSuccess(gpg::ResponseStatus::ERROR_INTERNAL));
    // Fixes the enumerator's number, so reordering the enum would fail here.
    EXPECT_EQ(static_cast<int>(gpg::SnapshotConflictPolicy::LAST_KNOWN_GOOD), 3);
}

TEST(GpgAchievements, StepsAreRecordedWithTheirMaximum) {
    gpg::AndroidPlatformConfiguration config;
    auto client = gpg::GameServices::Builder().Create(config);
    client->Achievements().SetStepsAtLeast("a1", 3);
    // A lower value after a higher one: the call is recorded, but the maximum for a1 stays 3. With
    // b at 1 that makes three calls and two entries.
    client->Achievements().SetStepsAtLeast("a1", 2);
    client->Achievements().SetStepsAtLeast("b", 1);
    client->Achievements().ShowAllUI();
    auto& s = LocalService::get();
    EXPECT_EQ(s.stepsCalls().size(), 3u);
    EXPECT_EQ(s.maxSteps(), (std::map<std::string, uint32_t>{{"a1", 3}, {"b", 1}}));
    EXPECT_EQ(s.showAllUICount(), 1);
}

namespace {

// A client whose auth callbacks record op, status and the thread they ran on.
struct AuthRecorder {
    // Guards events and threads, which the service's thread fills while the test may be reading.
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    // Declared last and so destroyed first: the mutex and vectors its callbacks use are still
    // there while the client goes.
    std::unique_ptr<gpg::GameServices> client;

    AuthRecorder() {
        // Names the test's thread as the main one before the client exists; the tests later expect
        // mainThreadViolations() to be 0.
        LocalService::get().registerMainThread();
        gpg::AndroidPlatformConfiguration config;
        // The callbacks keep a pointer to this recorder, so it must stay where it was built. The
        // mutex member already rules out copying and moving.
        client = gpg::GameServices::Builder()
                     .SetOnAuthActionStarted([this](gpg::AuthOperation op) {
                         add("started " + std::to_string(static_cast<int>(op)));
                     })
                     .SetOnAuthActionFinished([this](gpg::AuthOperation op, gpg::AuthStatus st) {
                         // Here the status is written as its number: a sign-in that ends VALID
                         // gives "finished 1 1", one that times out "finished 1 -5".
                         add("finished " + std::to_string(static_cast<int>(op)) + " " +
                             std::to_string(static_cast<int>(st)));
                     })
                     .Create(config);
    }
    void add(const std::string& e) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(e);
        threads.push_back(std::this_thread::get_id());
    }
    // Copies the events under the lock, so it may be called while callbacks are still to come, as
    // the latch test does.
    std::vector<std::string> snapshot() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
};

}  // namespace

TEST(GpgThreads, SignInAndOutAnswerOnTheServiceThread) {
    AuthRecorder rec;
    auto& s = LocalService::get();
    // Scripted before the sign-in starts, because the service may answer as soon as it is asked.
    s.setSignInStatus(gpg::AuthStatus::VALID);
    EXPECT_FALSE(rec.client->IsAuthorized());
    rec.client->StartAuthorizationUI();
    // The authorization changes with the answer and not with the call, so the check has to wait
    // for it.
    s.waitIdle();
    EXPECT_TRUE(rec.client->IsAuthorized());
    s.setSignOutStatus(gpg::AuthStatus::VALID);
    rec.client->SignOut();
    s.waitIdle();
    // A sign-out that ends VALID takes the authorization away again.
    EXPECT_FALSE(rec.client->IsAuthorized());
    EXPECT_EQ(rec.snapshot(),
              (std::vector<std::string>{"started 1", "finished 1 1", "started 2", "finished 2 1"}));
    // Read without the lock, which is fine after waitIdle(): the sign-in and sign-out have been
    // answered and nothing else was asked.
    for (auto id : rec.threads) EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(s.mainThreadViolations(), 0);
    EXPECT_EQ(s.startAuthorizationUICount(), 1);
    EXPECT_EQ(s.signOutCount(), 1);
    // Called while rec still exists, since the callbacks write into it.
    s.shutdown();
}

TEST(GpgThreads, FailedSignInLeavesTheClientUnauthorized) {
    AuthRecorder rec;
    auto& s = LocalService::get();
    s.setSignInStatus(gpg::AuthStatus::ERROR_TIMEOUT);
    rec.client->StartAuthorizationUI();
    s.waitIdle();
    EXPECT_FALSE(rec.client->IsAuthorized());
    // A failed sign-in still reports both its start and its finish, so a caller waiting for the
    // finish is not left hanging.
    EXPECT_EQ(rec.snapshot(), (std::vector<std::string>{"started 1", "finished 1 -5"}));
    s.shutdown();
}

TEST(GpgThreads, LatchHoldsACallbackUntilReleased) {
    AuthRecorder rec;
    auto& s = LocalService::get();
    // With automatic answers off the sign-in is counted but not answered, and the test fires the
    // two callbacks itself.
    s.setAutoAuthAnswer(false);
    rec.client->StartAuthorizationUI();
    EXPECT_EQ(s.startAuthorizationUICount(), 1);
    // The latch has to be in place before the finish is fired, or the callback could run through
    // before the test looks.
    auto latch = s.hold("auth_finished");
    s.fireAuthActionStarted(gpg::AuthOperation::SIGN_IN);
    s.fireAuthActionFinished(gpg::AuthOperation::SIGN_IN, gpg::AuthStatus::VALID);
    // Once the latch is reached, the start has been delivered and the finish is stopped just short
    // of the recorder. That makes the next two checks independent of timing.
    latch->waitReached();
    EXPECT_EQ(rec.snapshot(), (std::vector<std::string>{"started 1"}));
    // The client does not count as authorized while the finish is still held.
    EXPECT_FALSE(rec.client->IsAuthorized());
    latch->release();
    s.waitIdle();
    EXPECT_EQ(rec.snapshot(), (std::vector<std::string>{"started 1", "finished 1 1"}));
    s.shutdown();
}

TEST(GpgThreads, PerCallThreadsAndFetchSelf) {
    auto& s = LocalService::get();
    s.registerMainThread();
    // Chosen before the client is made, so its requests use this threading from the first one on.
    s.setThreading(LocalService::Threading::PER_CALL);
    gpg::AndroidPlatformConfiguration config;
    auto client = gpg::GameServices::Builder().Create(config);
    std::mutex m;
    std::vector<std::string> got;
    // Sends one request and waits for its answer. Waiting keeps the entries in the order of the
    // calls, although the threads may differ, and keeps the next scripted answer from reaching an
    // earlier request.
    auto fetch = [&] {
        client->Players().FetchSelf([&](const gpg::PlayerManager::FetchSelfResponse& r) {
            std::lock_guard<std::mutex> lock(m);
            // Builds for example "1 valid p1/Ann". A player without data has an empty id and name,
            // which leaves "1 invalid /".
            got.push_back(std::to_string(static_cast<int>(r.status)) +
                          (r.data.Valid() ? " valid " : " invalid ") + r.data.Id() + "/" + r.data.Name());
        });
        s.waitIdle();
    };
    s.setFetchSelfAnswer(gpg::ResponseStatus::VALID, gpg::Player("p1", "Ann"));
    fetch();
    // The status can be VALID while the player is not, so a caller has to check both.
    s.setFetchSelfAnswer(gpg::ResponseStatus::VALID, gpg::Player());
    fetch();
    s.setFetchSelfAnswer(gpg::ResponseStatus::ERROR_NOT_AUTHORIZED, gpg::Player());
    fetch();
    // Comes before the unlocked read of got, and while the mutex and vector the callbacks refer to
    // still exist.
    s.shutdown();
    EXPECT_EQ(got, (std::vector<std::string>{"1 valid p1/Ann", "1 invalid /", "-3 invalid /"}));
    EXPECT_EQ(s.mainThreadViolations(), 0);
}

TEST(GpgThreads, CallbacksOnTheSharedThreadKeepTheirOrder) {
    auto& s = LocalService::get();
    std::mutex m;
    std::vector<int> order;
    std::atomic<int> distinctThreads{0};
    std::thread::id first;
    // Each callback copies its own i, since the loop moves on before the callback runs. The rest
    // is captured by reference and must live until waitIdle() returns.
    for (int i = 0; i < 100; ++i)
        s.post("n", [&, i] {
            std::lock_guard<std::mutex> lock(m);
            // The first callback stores its thread and the others are compared with it. This
            // relies on callback 0 running first, which the order check below confirms.
            if (i == 0) first = std::this_thread::get_id();
            if (std::this_thread::get_id() != first) ++distinctThreads;
            order.push_back(i);
        });
    s.waitIdle();
    s.shutdown();
    // Must hold before the loop, which indexes up to 99.
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(distinctThreads.load(), 0);
}

namespace {

// Takes the text's bytes without a terminator, so the sizes compare exactly.
std::vector<uint8_t> bytesOf(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The description is looked up again in the recorded resolve call of the conflict test, so the two
// texts must match.
gpg::SnapshotMetadataChange savedata() {
    return gpg::SnapshotMetadataChange::Builder().SetDescription("pulo savedata").Create();
}

}  // namespace

TEST(GpgSnapshots, ScriptedOpenStatusAndContents) {
    auto& s = LocalService::get();
    gpg::AndroidPlatformConfiguration config;
    auto client = gpg::GameServices::Builder().EnableSnapshots().Create(config);
    auto& snapshots = client->Snapshots();
    // The contents are both what the service is given and what the read must return, byte for
    // byte.
    struct Case {
        std::string name;
        std::vector<uint8_t> contents;
    };
    // Written as separate characters because a string made from a literal would end at the zero
    // byte.
    const std::vector<uint8_t> withNul = {'{', '"', 'a', 0, 'b', '"', '}'};
    for (const Case& c :
         {Case{"never written", {}}, Case{"document", bytesOf("{\"version\":1,\"packages\":{}}")},
          Case{"with a NUL", withNul}, Case{"not JSON", bytesOf("garbage")}}) {
        SCOPED_TRACE(c.name);
        s.setSnapshotContents(c.contents);
        auto open = snapshots.OpenBlocking("pulo", gpg::SnapshotConflictPolicy::MANUAL);
        // Must succeed before the read, which uses the opened data. A save with no contents also
        // opens as VALID and reads back as empty.
        ASSERT_EQ(open.status, gpg::SnapshotOpenStatus::VALID);
        // With no conflict there is no id.
        EXPECT_TRUE(open.conflict_id.empty());
        auto read = snapshots.ReadBlocking(open.data);
        EXPECT_EQ(read.status, gpg::ResponseStatus::VALID);
        EXPECT_EQ(read.data, c.contents);
    }
    // Replaces the status for later opens; the result then carries no usable data.
    s.setSnapshotOpenStatus(gpg::SnapshotOpenStatus::ERROR_TIMEOUT);
    auto failed = snapshots.OpenBlocking("pulo", gpg::SnapshotConflictPolicy::LAST_KNOWN_GOOD);
    EXPECT_EQ(failed.status, gpg::SnapshotOpenStatus::ERROR_TIMEOUT);
    EXPECT_FALSE(failed.data.Valid());
    EXPECT_EQ(gpg::DebugString(failed.status), "ERROR_TIMEOUT");
    auto calls = s.snapshotCalls();
    // Guards back(), which needs at least one call. The failed open is recorded too, with the
    // policy it was given.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().op, "open");
    EXPECT_EQ(calls.back().policy, gpg::SnapshotConflictPolicy::LAST_KNOWN_GOOD);
}

TEST(GpgSnapshots, ConflictsAreReportedTheScriptedNumberOfTimes) {
    auto& s = LocalService::get();
    gpg::AndroidPlatformConfiguration config;
    auto client = gpg::GameServices::Builder().Create(config);
    auto& snapshots = client->Snapshots();
    s.setSnapshotContents(bytesOf("cloud"));
    // The next two opens report a conflict, and the third finds the plain contents.
    s.setSnapshotConflicts(2, bytesOf("original"), bytesOf("unmerged"));
    std::vector<std::string> ids;
    for (int i = 0; i < 2; ++i) {
        auto open = snapshots.OpenBlocking("pulo", gpg::SnapshotConflictPolicy::MANUAL);
        EXPECT_EQ(open.status, gpg::SnapshotOpenStatus::VALID_WITH_CONFLICT);
        // In a conflict the ordinary data is not usable; the two versions come in
        // conflict_original and conflict_unmerged instead.
        EXPECT_FALSE(open.data.Valid());
        EXPECT_EQ(snapshots.ReadBlocking(open.conflict_original).data, bytesOf("original"));
        EXPECT_EQ(snapshots.ReadBlocking(open.conflict_unmerged).data, bytesOf("unmerged"));
        // The id must come from the same open as the data. It is kept below to show that the
        // second conflict gets a new one.
        EXPECT_EQ(
            snapshots.ResolveConflictBlocking(open.conflict_original, savedata(), open.conflict_id).status,
            gpg::ResponseStatus::VALID);
        ids.push_back(open.conflict_id);
    }
    EXPECT_NE(ids[0], ids[1]);
    auto open = snapshots.OpenBlocking("pulo", gpg::SnapshotConflictPolicy::MANUAL);
    ASSERT_EQ(open.status, gpg::SnapshotOpenStatus::VALID);
    // Resolving with metadata alone left the contents as they were scripted.
    EXPECT_EQ(snapshots.ReadBlocking(open.data).data, bytesOf("cloud"));

    std::vector<std::string> ops;
    for (const auto& c : s.snapshotCalls()) ops.push_back(c.op);
    // One conflict records open, read, read and resolve. Two such rounds and a plain open with its
    // read make ten calls, so the first resolve is at index 3.
    EXPECT_EQ(ops, (std::vector<std::string>{"open", "read", "read", "resolve", "open", "read", "read",
                                             "resolve", "open", "read"}));
    auto resolves = s.snapshotCalls();
    EXPECT_EQ(resolves[3].kind, gpg::SnapshotHandle::Kind::ORIGINAL);
    EXPECT_EQ(resolves[3].conflictId, ids[0]);
    EXPECT_EQ(resolves[3].description, "pulo savedata");
}

TEST(GpgSnapshots, ReadAndCommitFailures) {
    auto& s = LocalService::get();
    gpg::AndroidPlatformConfiguration config;
    auto client = gpg::GameServices::Builder().Create(config);
    auto& snapshots = client->Snapshots();
    s.setSnapshotContents(bytesOf("old"));
    s.setSnapshotConflicts(1, bytesOf("base"), bytesOf("remote"));
    // Set for one kind of handle: reading the original fails and returns no bytes, while reading
    // the unmerged version still works.
    s.setReadStatus(gpg::SnapshotHandle::Kind::ORIGINAL, gpg::ResponseStatus::ERROR_INTERNAL);
    auto conflict = snapshots.OpenBlocking("pulo", gpg::SnapshotConflictPolicy::MANUAL);
    auto base = snapshots.ReadBlocking(conflict.conflict_original);
    EXPECT_EQ(base.status, gpg::ResponseStatus::ERROR_INTERNAL);
    EXPECT_TRUE(base.data.empty());
    EXPECT_EQ(snapshots.ReadBlocking(conflict.conflict_unmerged).status, gpg::ResponseStatus::VALID);

    // A commit that fails must leave the stored contents untouched, so "old" is still there
    // afterwards.
    s.setCommitStatus(gpg::ResponseStatus::ERROR_TIMEOUT);
    auto open = snapshots.OpenBlocking("pulo", gpg::SnapshotConflictPolicy::MANUAL);
    EXPECT_EQ(snapshots.CommitBlocking(open.data, savedata(), bytesOf("new")).status,
              gpg::ResponseStatus::ERROR_TIMEOUT);
    EXPECT_EQ(s.snapshotContents(), bytesOf("old"));

    s.setCommitStatus(gpg::ResponseStatus::VALID);
    // The new commit gets an open of its own, because an opened snapshot can be committed
    // successfully just once, as the lines below show.
    open = snapshots.OpenBlocking("pulo", gpg::SnapshotConflictPolicy::MANUAL);
    EXPECT_EQ(snapshots.CommitBlocking(open.data, savedata(), bytesOf("new")).status,
              gpg::ResponseStatus::VALID);
    EXPECT_EQ(s.snapshotContents(), bytesOf("new"));
    // Committed once; the second commit of the same open fails.
    EXPECT_EQ(snapshots.CommitBlocking(open.data, savedata(), bytesOf("newer")).status,
              gpg::ResponseStatus::ERROR_INTERNAL);
    EXPECT_EQ(s.snapshotContents(), bytesOf("new"));

    // Given without a kind, the status also applies to the data of an ordinary open.
    s.setReadStatus(gpg::ResponseStatus::ERROR_NOT_AUTHORIZED);
    open = snapshots.OpenBlocking("pulo", gpg::SnapshotConflictPolicy::MANUAL);
    EXPECT_EQ(snapshots.ReadBlocking(open.data).status, gpg::ResponseStatus::ERROR_NOT_AUTHORIZED);
}

// A save held inside its commit while a load opens and reads: the load sees the cloud as it was,
// and the save lands after it.
TEST(GpgSnapshotThreads, HeldCallbacksInterleaveASaveAndALoad) {
    auto& s = LocalService::get();
    s.registerMainThread();
    // Load and save must be in progress together. With one shared thread the held load would block
    // the save's callback, and the wait for the commit would not end.
    s.setThreading(LocalService::Threading::PER_CALL);
    gpg::AndroidPlatformConfiguration config;
    auto client = gpg::GameServices::Builder().Create(config);
    s.setSnapshotContents(bytesOf("before"));
    // Both latches are set before the first call. The one on the open must catch the load and let
    // the save's open pass, or the save would not get as far as its commit.
    auto commitHeld = s.hold("commit_blocking");
    auto loadHeld = s.hold("snapshot_open");
    std::mutex m;
    std::vector<std::string> order;
    auto note = [&](const std::string& e) {
        std::lock_guard<std::mutex> lock(m);
        order.push_back(e);
    };
    client->Snapshots().Open("pulo", gpg::SnapshotConflictPolicy::MANUAL,
                             [&](const gpg::SnapshotManager::OpenResponse& r) {
                                 // Blocking calls are made here from inside a callback, on a
                                 // service thread, so they do not count as main thread violations.
                                 auto read = client->Snapshots().ReadBlocking(r.data);
                                 note("load read " + std::string(read.data.begin(), read.data.end()));
                             });
    // Makes sure the load is the one that is caught before the save asks for its own open.
    loadHeld->waitReached();
    client->Snapshots().Open("pulo", gpg::SnapshotConflictPolicy::LAST_KNOWN_GOOD,
                             [&](const gpg::SnapshotManager::OpenResponse& r) {
                                 auto commit =
                                     client->Snapshots().CommitBlocking(r.data, savedata(), bytesOf("saved"));
                                 note("save " + gpg::DebugString(commit.status));
                             });
    commitHeld->waitReached();
    loadHeld->release();
    // Waits until the load has noted its result, and lets go of the lock in each round so that
    // note() can get in. Releasing the commit earlier could let the save be noted first.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m);
            if (!order.empty()) break;
        }
        std::this_thread::yield();
    }
    commitHeld->release();
    s.waitIdle();
    s.shutdown();
    EXPECT_EQ(order, (std::vector<std::string>{"load read before", "save VALID"}));
    EXPECT_EQ(s.snapshotContents(), bytesOf("saved"));
    EXPECT_EQ(s.mainThreadViolations(), 0);
}

// The client goes while its read is held, and the callback must still get the answer.
TEST(GpgSnapshotThreads, AReadQueuedWhenTheClientGoesStillAnswersSafely) {
    auto& s = LocalService::get();
    gpg::AndroidPlatformConfiguration config;
    auto client = gpg::GameServices::Builder().Create(config);
    s.setSnapshotContents(bytesOf("kept"));
    auto open = client->Snapshots().OpenBlocking("pulo", gpg::SnapshotConflictPolicy::MANUAL);
    // Set after the open, so that just the read below is held.
    auto held = s.hold("snapshot_read");
    std::atomic<bool> answered{false};
    std::vector<uint8_t> got;
    client->Snapshots().Read(open.data, [&](const gpg::SnapshotManager::ReadResponse& r) {
        // The bytes are stored before the flag is raised, so whoever sees the flag also sees the
        // bytes.
        got = r.data;
        answered = true;
    });
    held->waitReached();
    // The read is in progress at this point. The callback refers to the test's locals and not to
    // the client, so it can still run.
    client.reset();
    held->release();
    s.waitIdle();
    s.shutdown();
    EXPECT_TRUE(answered.load());
    EXPECT_EQ(got, bytesOf("kept"));
}
