#pragma once

#include <atomic>
#include <fstream>
#include <memory>
#include <string>

#include "Classes/AppInit.h"
#include "Classes/GooglePlayGame.h"
#include "Classes/TitleScene.h"
#include "Classes/UserData.h"
#include "desktop/DesktopService.h"
#include "engine/Application.h"
#include "engine/base/FileUtils.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

namespace testing_support {

// The player "ann" on a device of the desktop game service; sign-in is always accepted.
inline gpg::DesktopService::Config playerDevice(const std::string& cloudDir, const std::string& deviceDir) {
    gpg::DesktopService::Config c;
    c.cloudDir = cloudDir;
    c.deviceDir = deviceDir;
    c.playerName = "ann";
    c.confirmSignIn = [](const std::string&) { return true; };
    return c;
}

// Before the next run of the app: the game's data singletons go and the engine's files are those
// of dataDir (made when missing, with an empty catalogue).
inline void resetRunData(const std::string& dataDir) {
    UserData::destroyInstance();
    GooglePlayGame::destroyInstance();
    engine::FileUtils::getInstance()->createDirectory(dataDir);
    resetEngineFiles(dataDir);
    std::ofstream(dataDir + "items.json") << "{\"items\": []}";
}

// The run's start: the previous run's delegate goes, the start-up makes the game-service client in
// the first frame, then the title screen enters (and signs in). False when it does not run.
inline bool launchToTitle(engine::test::Harness& h) {
    delete engine::Application::getInstance();
    appInit(nullptr, nullptr);
    h.step();
    return h.runScene(TitleScene::createScene());
}

// The snapshot load that a sign-in starts, started by hand: the flag turns true once its answer
// has been merged on the service's thread.
inline std::shared_ptr<std::atomic<bool>> openSnapshotAsSignInDoes() {
    auto done = std::make_shared<std::atomic<bool>>(false);
    GooglePlayGame::getInstance()->_gpg->Snapshots().Open(
        "pulo", gpg::SnapshotConflictPolicy::MANUAL, [done](const gpg::SnapshotManager::OpenResponse& r) {
            GooglePlayGame::getInstance()->onOpen(r);
            *done = true;
        });
    return done;
}

}  // namespace testing_support
