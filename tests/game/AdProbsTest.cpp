// The ad weights and limits over "ads.json" files served by the loopback server: the defaults, the
// stored copy, a 200 that re-reads it, a 304 that does not, and files of the wrong shape.
#include <gtest/gtest.h>
#include <utime.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <thread>

#include "Classes/AdProbs.h"
#include "engine/base/FileUtils.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"

namespace {

// The modification times decide whether the server answers 200 or 304, so they are set explicitly.
// The temporary stream closes at the end of its statement; were it still open, a later flush would
// overwrite the time set by utime.
void writeFile(const std::string& path, const std::string& text, std::time_t mtime) {
    std::ofstream(path) << text;
    utimbuf times{mtime, mtime};
    utime(path.c_str(), &times);
}

// Serves as the signal that the request has ended. The line is expected after a failed download
// too, so the wait below works for the 404 cases.
bool downloaded(const testing_support::CapturedLog& log) {
    for (const std::string& line : log.lines())
        if (line.rfind("ads.json download:", 0) == 0) return true;
    return false;
}

// The cases fill this by position. With no usable file the values are 1, 0, 0, 30 and 3600, and a
// case differs from these just where a file supplied a valid number.
struct Expected {
    float admob, video, rewardedVideo;
    int minSize, interval;
};

TEST(AdProbsDownloadThreads, WeightsAndLimitsFollowTheStoredAndTheDownloadedFile) {
    testing_support::TempDir served(false);
    engine::FileUtils::getInstance()->createDirectory(served.file("pulo"));
    testing_support::TestServer server(served.path());
    ASSERT_TRUE(server.isRunning());
    // Set before the first AdProbs is created, since creating it starts the download.
    setenv("PULO_SERVER_URL", server.baseUrl().c_str(), 1);
    engine::test::Harness harness;

    const std::time_t now = std::time(nullptr);
    const struct {
        const char* name;
        std::optional<std::string> stored;    // left by an earlier run
        std::optional<std::string> download;  // none: 404
        bool downloadIsNewer;
        Expected expected;
        // Whether the log must report a root that is not an object. Wrong types deeper in the file
        // leave the defaults without that message.
        bool logsNotObject;
    } cases[] = {
        {"nothing anywhere", std::nullopt, std::nullopt, true, {1, 0, 0, 30, 3600}, false},
        {"only the minimum side",
         std::nullopt,
         R"({"android": {"rewarded": {"min_size": 20}}})",
         true,
         {1, 0, 0, 20, 3600},
         false},
        {"an integer weight",
         std::nullopt,
         R"({"android": {"fullscreen": {"admob": 2, "unityads_video": 0.5}}})",
         true,
         {2, 0.5f, 0, 30, 3600},
         false},
        // 304: the stored copy stands, not what the server holds.
        {"unchanged on the server",
         R"({"android": {"rewarded": {"min_size": 25, "interval_sec": 60}}})",
         R"({"android": {"rewarded": {"min_size": 10}}})",
         false,
         {1, 0, 0, 25, 60},
         false},
        // 200: read again; a key gone from the new file keeps the old value.
        {"newer on the server",
         R"({"android": {"rewarded": {"min_size": 25, "interval_sec": 60}}})",
         R"({"android": {"rewarded": {"min_size": 10}}, "android2": 1})",
         true,
         {1, 0, 0, 10, 60},
         false},
        {"a failed download",
         R"({"android": {"fullscreen": {"unityads_rewarded_video": 3}}})",
         std::nullopt,
         true,
         {1, 0, 3, 30, 3600},
         false},
        {"wrong types",
         std::nullopt,
         R"({"android": {"fullscreen": {"admob": "2", "unityads_video": [1], "unityads_rewarded_video": null},
                         "rewarded": {"min_size": 1.5, "interval_sec": "60"}}})",
         true,
         {1, 0, 0, 30, 3600},
         false},
        {"wrong nesting",
         std::nullopt,
         R"({"android": [{"rewarded": {"min_size": 5}}], "rewarded": {"min_size": 5}})",
         true,
         {1, 0, 0, 30, 3600},
         false},
        {"a root array",
         std::nullopt,
         R"([{"android": {"rewarded": {"min_size": 5}}}])",
         true,
         {1, 0, 0, 30, 3600},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::CapturedLog log;
        // A new directory for each case, so a copy stored by the previous download cannot leak
        // into the next.
        testing_support::TempDir dir;
        const std::string servedFile = served.file("pulo/ads.json");
        // With no served file the server answers 404, which is how the cases without a download
        // fail.
        std::remove(servedFile.c_str());
        // The two times are 100 seconds apart, in the direction the case asks for. With
        // downloadIsNewer false the served file is from now - 100 and the stored one from now, so
        // the server has nothing newer and answers 304.
        if (c.download) writeFile(servedFile, *c.download, c.downloadIsNewer ? now : now - 100);
        if (c.stored) writeFile(dir.file("ads.json"), *c.stored, c.downloadIsNewer ? now - 100 : now);

        // Both files must be in place by now: creation reads the stored copy and asks the server.
        AdProbs* probs = AdProbs::getInstance();
        // The frames let the download's result reach the engine while the request runs elsewhere.
        // The bound of 600 frames, at least 1.2 seconds, turns a lost reply into a failure instead
        // of a hang.
        for (int frame = 0; frame < 600 && !downloaded(log); ++frame) {
            harness.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(downloaded(log));
        EXPECT_FLOAT_EQ(c.expected.admob, probs->_fullscreenAdmob);
        EXPECT_FLOAT_EQ(c.expected.video, probs->_fullscreenUnityadsVideo);
        EXPECT_FLOAT_EQ(c.expected.rewardedVideo, probs->_fullscreenUnityadsRewardedVideo);
        EXPECT_EQ(c.expected.minSize, probs->_rewardedMinSize);
        EXPECT_EQ(c.expected.interval, probs->_rewardedIntervalSec);
        EXPECT_EQ(c.logsNotObject, log.contains("Assert failed: ads.json doc.IsObject()"));
        // Without this the next getInstance would return the same object, with the old values and
        // no new request.
        AdProbs::destroyInstance();
    }
    // One download per creation, each to the one address.
    const std::string requests = server.requestsJson();
    // Requests that ended in 404 or 304 count as well, so the total must equal the number of
    // cases; a retry or a second address for the file would show up here.
    size_t count = 0;
    for (size_t at = requests.find("/pulo/ads.json"); at != std::string::npos;
         at = requests.find("/pulo/ads.json", at + 1))
        ++count;
    EXPECT_EQ(std::size(cases), count);
}

}  // namespace
