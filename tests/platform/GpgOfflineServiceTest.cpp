/*
 * Checks what the gpg calls do when no scripted service is installed: requests are answered with
 * ERROR_NOT_AUTHORIZED and the client stays unauthorized. The fixture swaps the installed service
 * out before a test and puts LocalService back afterwards, so its tests depend on that shared
 * setting. Callbacks arrive on a thread other than the caller's, so auth events are recorded under
 * a mutex. A test therefore drains the client or waits on a future before it compares results.
 */
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gpg/Backend.h"
#include "platform/gpg/Gpg.h"
#include "tests/support/LocalService.h"

namespace {

// The SDK on its own service, as the shipped library has it when nothing else is installed.
class GpgOfflineThreads : public ::testing::Test {
protected:
    void SetUp() override { gpg::InstallService(nullptr); }
    // Puts the scripted service back, so a test that runs later in the same process does not meet
    // the null one set above.
    void TearDown() override { gpg::LocalService::install(); }

    // A client whose auth callbacks record what they got and on which thread.
    std::unique_ptr<gpg::GameServices> client() {
        gpg::AndroidPlatformConfiguration config;
        // The callbacks capture the fixture, so the client must be destroyed before it. The tests
        // keep clients in locals, which go at the end of the test body.
        return gpg::GameServices::Builder()
            .SetOnAuthActionStarted(
                [this](gpg::AuthOperation op) { add("started " + std::to_string(static_cast<int>(op))); })
            .SetOnAuthActionFinished([this](gpg::AuthOperation op, gpg::AuthStatus st) {
                // The operation is written as its number and the status as its name, so a refused
                // sign-in reads "finished 1 ERROR_NOT_AUTHORIZED".
                add("finished " + std::to_string(static_cast<int>(op)) + " " + gpg::DebugString(st));
            })
            .EnableSnapshots()
            .Create(config);
    }
    // Both vectors grow under one lock, so the same index in each belongs to the same callback.
    void add(const std::string& event) {
        std::lock_guard<std::mutex> lock(_mutex);
        _events.push_back(event);
        _threads.push_back(std::this_thread::get_id());
    }
    // Hands out a copy, so the caller can compare it without holding the lock.
    std::vector<std::string> events() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _events;
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _threads;
    }
    // Returns once every callback posted before it has run: the service runs them in order.
    static void drain(gpg::GameServices& c) {
        // The callback refers to this local promise, so the function must not return before the
        // wait is over.
        std::promise<void> done;
        c.Players().FetchSelf([&done](const gpg::PlayerManager::FetchSelfResponse&) { done.set_value(); });
        done.get_future().wait();
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _events;
    std::vector<std::thread::id> _threads;
};

}  // namespace

TEST_F(GpgOfflineThreads, SignInAndOutFailOnTheServiceThread) {
    auto c = client();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->IsAuthorized());
    c->StartAuthorizationUI();
    c->SignOut();
    // The four auth callbacks may still be queued when SignOut() returns; comparing without this
    // wait would race with them.
    drain(*c);
    EXPECT_EQ(events(), (std::vector<std::string>{"started 1", "finished 1 ERROR_NOT_AUTHORIZED", "started 2",
                                                  "finished 2 ERROR_NOT_AUTHORIZED"}));
    for (auto id : threads()) EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_FALSE(c->IsAuthorized());
}

TEST_F(GpgOfflineThreads, EveryCallAnswersNotAuthorized) {
    auto c = client();
    const auto caller = std::this_thread::get_id();
    std::promise<gpg::PlayerManager::FetchSelfResponse> self;
    std::promise<std::thread::id> selfThread;
    // The lambda refers to locals of the test, which is why both futures are waited on before the
    // test goes on.
    c->Players().FetchSelf([&](const gpg::PlayerManager::FetchSelfResponse& r) {
        selfThread.set_value(std::this_thread::get_id());
        self.set_value(r);
    });
    auto player = self.get_future().get();
    EXPECT_EQ(player.status, gpg::ResponseStatus::ERROR_NOT_AUTHORIZED);
    EXPECT_FALSE(player.data.Valid());
    EXPECT_NE(selfThread.get_future().get(), caller);

    std::promise<gpg::AchievementManager::FetchAllResponse> all;
    c->Achievements().FetchAll([&](const gpg::AchievementManager::FetchAllResponse& r) { all.set_value(r); });
    auto achievements = all.get_future().get();
    EXPECT_EQ(achievements.status, gpg::ResponseStatus::ERROR_NOT_AUTHORIZED);
    EXPECT_TRUE(achievements.data.empty());
    // These two calls take no callback, so the test can only require that they return and, at the
    // end, that they caused no auth event.
    c->Achievements().SetStepsAtLeast("a1", 3);
    c->Achievements().ShowAllUI();

    auto& snapshots = c->Snapshots();
    // The blocking form returns its answer directly. Its invalid metadata is then passed to the
    // read, commit and resolve calls below, which must still answer with a status.
    auto opened = snapshots.OpenBlocking("pulo", gpg::SnapshotConflictPolicy::MANUAL);
    EXPECT_EQ(opened.status, gpg::SnapshotOpenStatus::ERROR_NOT_AUTHORIZED);
    EXPECT_FALSE(opened.data.Valid());
    std::promise<gpg::SnapshotManager::OpenResponse> open;
    std::promise<std::thread::id> openThread;
    snapshots.Open("pulo", gpg::SnapshotConflictPolicy::MANUAL,
                   [&](const gpg::SnapshotManager::OpenResponse& r) {
                       openThread.set_value(std::this_thread::get_id());
                       open.set_value(r);
                   });
    EXPECT_EQ(open.get_future().get().status, gpg::SnapshotOpenStatus::ERROR_NOT_AUTHORIZED);
    EXPECT_NE(openThread.get_future().get(), caller);

    const auto change = gpg::SnapshotMetadataChange::Builder().SetDescription("pulo savedata").Create();
    EXPECT_EQ(snapshots.ReadBlocking(opened.data).status, gpg::ResponseStatus::ERROR_NOT_AUTHORIZED);
    EXPECT_EQ(snapshots.CommitBlocking(opened.data, change, {1, 2}).status,
              gpg::ResponseStatus::ERROR_NOT_AUTHORIZED);
    EXPECT_EQ(snapshots.ResolveConflictBlocking(opened.data, change, "c1").status,
              gpg::ResponseStatus::ERROR_NOT_AUTHORIZED);
    // Three requests are sent before the first is awaited, so each needs a promise of its own.
    std::promise<gpg::ResponseStatus> read, commit, resolve;
    snapshots.Read(opened.data,
                   [&](const gpg::SnapshotManager::ReadResponse& r) { read.set_value(r.status); });
    snapshots.Commit(opened.data, change, {1, 2},
                     [&](const gpg::SnapshotManager::CommitResponse& r) { commit.set_value(r.status); });
    snapshots.ResolveConflict(opened.data, change, "c1", [&](const gpg::SnapshotManager::CommitResponse& r) {
        resolve.set_value(r.status);
    });
    EXPECT_EQ(read.get_future().get(), gpg::ResponseStatus::ERROR_NOT_AUTHORIZED);
    EXPECT_EQ(commit.get_future().get(), gpg::ResponseStatus::ERROR_NOT_AUTHORIZED);
    EXPECT_EQ(resolve.get_future().get(), gpg::ResponseStatus::ERROR_NOT_AUTHORIZED);
    // Refused player, achievement and snapshot calls do not set off the auth callbacks.
    EXPECT_TRUE(events().empty());
}

TEST_F(GpgOfflineThreads, AGoneClientsAuthAnswersDoNotRun) {
    // A second client on the same service, needed because drain() must have a living client after
    // the first is gone.
    auto other = client();
    auto c = client();
    // Holds the service's thread, so the sign-in's answers are still queued when the client goes.
    std::promise<void> gate;
    // A shared_future can be copied into the callback, which a plain future cannot.
    std::shared_future<void> opened = gate.get_future().share();
    c->Players().FetchSelf([opened](const gpg::PlayerManager::FetchSelfResponse&) { opened.wait(); });
    c->StartAuthorizationUI();
    // The gate opens only on the next line, so destroying the client must not wait for the
    // service's thread, or the test would hang here.
    c.reset();
    gate.set_value();
    // This request is queued behind the sign-in's answers, so once it is answered they have had
    // their turn.
    drain(*other);
    EXPECT_TRUE(events().empty());
}

// Without a service installed, the forwards and the VM reach nothing that records them.
TEST_F(GpgOfflineThreads, TheLifecycleAndTheVmGoToTheInstalledServiceOnly) {
    // The scripted service can be reached while it is not installed, so its counters can show that
    // nothing arrived.
    auto& scripted = gpg::LocalService::get();
    gpg::AndroidInitialization::JNI_OnLoad(nullptr);
    gpg::AndroidSupport::OnActivityCreated(nullptr, nullptr, nullptr);
    EXPECT_EQ(scripted.jniOnLoadCount(), 0);
    EXPECT_TRUE(scripted.lifecycleCalls().empty());
    // From here the same reference must see the calls: one JNI_OnLoad and one lifecycle call, with
    // the earlier pair still missing.
    gpg::LocalService::install();
    gpg::AndroidInitialization::JNI_OnLoad(nullptr);
    gpg::AndroidSupport::OnActivityStarted(nullptr, nullptr);
    EXPECT_EQ(scripted.jniOnLoadCount(), 1);
    ASSERT_EQ(scripted.lifecycleCalls().size(), 1u);
    EXPECT_EQ(scripted.lifecycleCalls()[0].name, "OnActivityStarted");
    EXPECT_EQ(scripted.createCount(), 0);
}
