// Progress following the player between two runs of the app on two devices through the desktop
// game service's cloud directory: a puzzle solved in one run is cleared in the other after
// sign-in, and two runs that committed over one base end with each puzzle's best time.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "Classes/AppInit.h"
#include "Classes/GameScene.h"
#include "Classes/GooglePlayGame.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "Classes/TitleScene.h"
#include "Classes/UserData.h"
#include "Classes/logic/CloudSaveDocument.h"
#include "Classes/logic/PuzzleProgress.h"
#include "desktop/DesktopService.h"
#include "engine/Application.h"
#include "engine/base/FileUtils.h"
#include "platform/gpg/Backend.h"
#include "tests/game/ShippedPuzzle.h"
#include "tests/support/AppRun.h"
#include "tests/support/BoardTouches.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Harness.h"
#include "tests/support/ProgressArray.h"
#include "tests/support/ServiceFrames.h"
#include "tests/support/TempDir.h"

using Bytes = std::vector<uint8_t>;
using Entry = PuzzleProgress::Entry;
using gpg::DesktopService;

namespace {

Bytes arrayOf(const std::vector<int32_t>& times) {
    return testing_support::progressArray(times);
}

class CloudSaveDesktopThreads : public ::testing::Test {
protected:
    void SetUp() override {
        MyResources::getInstance();
        MessageQueue::getInstance();
    }
    void TearDown() override {
        settle();
        gpg::InstallServiceFactory(nullptr);
    }

    std::string cloud() const { return root.path() + "cloud/"; }
    std::string deviceDir(const std::string& device) const { return root.path() + device + "/gpg/"; }
    DesktopService::Config config(const std::string& device) const {
        return testing_support::playerDevice(cloud(), deviceDir(device));
    }

    // One run of the app on a device: its own data directory, a desktop service over the shared
    // cloud directory, the client made by the start-up, the title screen (which signs in).
    void startRun(const std::string& device) {
        settle();
        testing_support::resetRunData(root.path() + device + "/");
        service = DesktopService::create(config(device));
        auto s = service;
        gpg::InstallServiceFactory([s](const gpg::ClientSetup& setup) { return s->connect(setup); });
        ASSERT_TRUE(testing_support::launchToTitle(h));
    }
    bool pump(const std::function<bool()>& done) { return testing_support::pumpUntil(h, done); }
    // Lets the service finish what it started (it may need the main thread meanwhile).
    void settle() {
        if (!service) return;
        std::atomic<bool> idle{false};
        std::thread waiter([&] {
            service->waitIdle();
            idle = true;
        });
        pump([&] { return idle.load(); });
        waiter.join();
    }
    int count(const std::string& line) {
        int n = 0;
        for (const auto& l : log.lines()) n += l == line;
        return n;
    }
    static std::vector<std::string> keys() {
        Package p("animals", true);
        std::vector<std::string> k;
        for (const auto& puzzle : p._puzzles) k.push_back(puzzle.name);
        return k;
    }
    static Entry local(size_t index) {
        return PuzzleProgress::entryOf(UserData::getInstance()->loadDataForPkg("animals"), keys()[index]);
    }
    static void setLocal(const std::vector<Entry>& entries) {
        engine::ValueMap data;
        for (size_t i = 0; i < entries.size(); ++i) PuzzleProgress::setEntry(data, keys()[i], entries[i]);
        UserData::getInstance()->saveDataForPkg("animals", data);
    }
    // A device of the player outside the app, signed in, with the snapshot opened.
    struct Device {
        std::shared_ptr<DesktopService> service;
        std::unique_ptr<gpg::GameServices> client;
        gpg::SnapshotManager::OpenResponse opened;
    };
    Device openOn(const std::string& device) {
        Device d;
        d.service = DesktopService::create(config(device));
        d.client = d.service->connect(gpg::ClientSetup());
        d.client->StartAuthorizationUI();
        d.service->waitIdle();
        d.opened = d.client->Snapshots().OpenBlocking("pulo", gpg::SnapshotConflictPolicy::MANUAL);
        EXPECT_EQ(d.opened.status, gpg::SnapshotOpenStatus::VALID);
        return d;
    }
    // What the cloud holds, read by another device of the player.
    CloudSaveDocument::Parsed cloudDocument() {
        Device reader = openOn("reader");
        return CloudSaveDocument::parse(reader.client->Snapshots().ReadBlocking(reader.opened.data).data);
    }

    testing_support::CapturedLog log;
    testing_support::TempDir root;
    engine::test::Harness h;
    std::shared_ptr<DesktopService> service;
};

TEST_F(CloudSaveDesktopThreads, APuzzleSolvedInTheFirstRunIsClearedInTheSecondAfterSignIn) {
    startRun("phone");
    ASSERT_TRUE(pump([&] { return count("GooglePlayGame::onAuthActionFinished: snapshots loaded") == 1; }));
    engine::Image* image = testing_support::loadShippedPuzzle("animals", "10_cat");
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(h.runScene(GameScene::createScene("animals", "10_cat", "Cat", image)));
    GameScene* game = h.findByType<GameScene>();
    ASSERT_NE(game, nullptr);
    testing_support::solveByStrokes(h, game);
    ASSERT_TRUE(pump([&] { return count("save success!") == 1; }));
    const Entry solved =
        PuzzleProgress::entryOf(UserData::getInstance()->loadDataForPkg("animals"), "10_cat");
    ASSERT_TRUE(solved.cleared);
    ASSERT_GT(solved.clearedPlayTime, 0);
    settle();
    const auto achievement = GooglePlayGame::getAchievements().at("animals");
    EXPECT_EQ(service->achievementSteps()[achievement], 1u);

    startRun("tablet");
    EXPECT_FALSE(
        PuzzleProgress::entryOf(UserData::getInstance()->loadDataForPkg("animals"), "10_cat").cleared);
    ASSERT_TRUE(pump([&] { return count("GooglePlayGame::onAuthActionFinished: snapshots loaded") == 2; }));
    settle();
    EXPECT_EQ(PuzzleProgress::entryOf(UserData::getInstance()->loadDataForPkg("animals"), "10_cat"),
              (Entry{true, solved.clearedPlayTime, 0}));
    // Stored, not only cached: the tablet's next run has it too.
    UserData::destroyInstance();
    EXPECT_TRUE(
        PuzzleProgress::entryOf(UserData::getInstance()->loadDataForPkg("animals"), "10_cat").cleared);
}

TEST_F(CloudSaveDesktopThreads, TwoRunsCommittingOverOneBaseResolveWithEachPuzzlesBestTime) {
    startRun("phone");
    ASSERT_TRUE(pump([&] { return count("GooglePlayGame::onAuthActionFinished: snapshots loaded") == 1; }));
    setLocal({{true, 5000, 0}, {true, 9000, 0}});
    GooglePlayGame::getInstance()->save("animals");
    ASSERT_TRUE(pump([&] { return count("save success!") == 1; }));
    settle();

    // The tablet opens that version; the phone then commits a better first time over it.
    Device tablet = openOn("tablet");
    setLocal({{true, 4000, 0}, {true, 9000, 0}});
    GooglePlayGame::getInstance()->save("animals");
    ASSERT_TRUE(pump([&] { return count("save success!") == 2; }));
    settle();
    // The tablet's commit over the old base stays on the tablet as the unmerged version.
    const Bytes tabletDoc = CloudSaveDocument::write({{"animals", arrayOf({6000, 3000, 0, 2000})}}, {});
    auto change = gpg::SnapshotMetadataChange::Builder().SetDescription("pulo savedata").Create();
    tablet.client->Snapshots().CommitBlocking(tablet.opened.data, change, tabletDoc);
    tablet = Device();

    // The tablet's next run signs in (remembered) and meets the conflict at its load.
    startRun("tablet");
    ASSERT_TRUE(pump([&] { return count("GooglePlayGame::onAuthActionFinished: snapshots loaded") == 2; }));
    settle();
    EXPECT_EQ(count("open: conflict detected!!!"), 1);
    EXPECT_EQ(count("RESOLVED!"), 1);
    const std::vector<Entry> best = {{true, 4000, 0}, {true, 3000, 0}, Entry(), {true, 2000, 0}};
    for (size_t i = 0; i < best.size(); ++i) EXPECT_EQ(local(i), best[i]) << i;
    const auto doc = cloudDocument();
    ASSERT_EQ(doc.status, CloudSaveDocument::Status::OK);
    const Bytes& animals = doc.packages.at("animals");
    ASSERT_GE(animals.size(), 16u);
    EXPECT_EQ(Bytes(animals.begin(), animals.begin() + 16), arrayOf({4000, 3000, 0, 2000}));
}

}  // namespace
