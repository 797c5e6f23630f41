// The title screen's first run against the loopback test server: the catalogue, then the missing
// catalogue packages, under the busy overlay, then the strip with the downloaded package.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "Classes/LoadingOverlay.h"
#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "Classes/TitleScene.h"
#include "Classes/UserData.h"
#include "engine/Scene.h"
#include "engine/base/FileUtils.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"

namespace {

// Single quotes let a path with spaces reach the shell as one argument. The text itself must not
// contain a single quote, which would end the quoting early.
std::string quote(const std::string& s) {
    return "'" + s + "'";
}

// Steps the title screen while real downloads run, and notes three things per frame: whether the
// overlay is up, whether the package has joined the strip, and whether the overlay went away too
// early. The order of the two fetches is read from the server's requests afterwards.
TEST(TitleSceneDownloadThreads, FirstRunFetchesTheCatalogueThenThePackagesUnderOneBusyOverlay) {
    testing_support::CapturedLog log;
    testing_support::TempDir served(false);
    engine::FileUtils::getInstance()->createDirectory(served.file("pulo"));
    {
        std::ifstream in(testing_support::TestServer::defaultRoot() + "/pulo/items.json");
        std::ofstream(served.file("pulo/items.json")) << in.rdbuf();
    }
    // A catalogue package: the animals puzzles under the catalogue id (its password follows the name).
    const std::string build = std::string(PULO_BINARY_DIR) + "/pkgtool build " +
                              quote(std::string(PULO_BINARY_DIR) + "/packages/stage/animals") + " " +
                              quote(served.file("pulo/pkg_sample.pkg")) + " pkg_sample";
    // The server must find the archive when asked, so a failed build ends the test here instead of
    // showing up as a failed download.
    ASSERT_EQ(0, std::system(build.c_str()));
    testing_support::TestServer server(served.path());
    ASSERT_TRUE(server.isRunning());
    setenv("PULO_SERVER_URL", server.baseUrl().c_str(), 1);

    testing_support::TempDir dir;
    engine::test::Harness harness;
    MyResources::getInstance();
    UserData* ud = UserData::getInstance();
    // The list before the fetch; the fetched catalogue rebuilds it with its package.
    ud->_pkgs = {"animals", "pkg_sample"};
    ud->_pkgUrls["pkg_sample"] = server.url("/pulo/pkg_sample.pkg");

    ASSERT_TRUE(harness.runScene(TitleScene::createScene()));
    TitleScene* title = harness.findByType<TitleScene>();
    ASSERT_NE(nullptr, title);
    // Only animals can be loaded so far.
    EXPECT_EQ(1u, title->getPackages().size());  // not downloaded yet

    engine::FileUtils* fu = engine::FileUtils::getInstance();
    bool sawOverlay = false;
    bool overlayGap = false;
    bool done = false;
    for (int frame = 0; frame < 1500 && !done; ++frame) {
        harness.step();
        const bool overlay = harness.findByType<LoadingOverlay>() != nullptr;
        if (overlay) sawOverlay = true;
        const auto& strip = title->getPackages();
        // Both parts are needed: before the fetch begins nothing is being downloaded either, so
        // the flag alone could end the loop too soon.
        done = !title->isDownloadingPkgs() && std::any_of(strip.begin(), strip.end(), [](const auto& p) {
            return p->_name == "pkg_sample";
        });
        // From its first appearance to the end, the overlay may not be missing in a single frame,
        // not even between the catalogue and the archive. done is worked out first, so the frame
        // that finishes the work may be without it.
        if (sawOverlay && !overlay && !done) overlayGap = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(done);
    EXPECT_TRUE(sawOverlay);
    EXPECT_FALSE(overlayGap);
    EXPECT_TRUE(fu->isFileExist(dir.file("items.json")));
    EXPECT_TRUE(fu->isFileExist(dir.file("pkg_sample.pkg")));
    const std::string requests = server.requestsJson();
    const auto catalogue = requests.find("/pulo/items.json");
    const auto archive = requests.find("/pulo/pkg_sample.pkg");
    ASSERT_NE(std::string::npos, catalogue);
    ASSERT_NE(std::string::npos, archive);
    // The requests are listed as they came in, so the smaller position in the text is the earlier
    // request.
    EXPECT_LT(catalogue, archive);
    // Frames for the overlay's closing to play out.
    harness.step(60);
    EXPECT_EQ(nullptr, harness.findByType<LoadingOverlay>());
    unsetenv("PULO_SERVER_URL");
}

}  // namespace
