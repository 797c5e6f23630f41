/*
 * Runs Downloader end to end: a test puts files in a private server root, asks for them from a
 * local TestServer, and then compares the callback's response, the stored file with its
 * modification time, and the requests the server recorded. Transfers run on worker threads, but
 * callbacks are delivered only while the harness steps frames, so a test must keep stepping until
 * its Result is filled. Callbacks write into Results on the test's stack, so tests also wait for
 * the thread count to fall to zero before they end. The Downloader is one shared instance, so a
 * test that changes the time-out or the writable path puts it back.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BuildSettings.h"
#include "Classes/Downloader.h"
#include "Classes/logic/Catalogue.h"
#include "Classes/logic/PackageList.h"
#include "Classes/logic/PackageName.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/TextureCache.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"

using engine::test::Harness;
using testing_support::CapturedLog;
using testing_support::TempDir;
using testing_support::TestServer;

namespace {

constexpr time_t kServerTime = 1500000000;  // Fri, 14 Jul 2017 02:40:00 GMT
// Older than kServerTime, so the server has something newer than a stored copy stamped with it. No
// fresh write would give this time, so an unchanged mtime shows that the file was not rewritten.
constexpr time_t kStoredTime = 1234567890;

// Creates missing parent directories first, because an ofstream does not. An mtime of 0 leaves the
// file with the time of the write.
void writeFile(const std::string& path, const std::string& content, time_t mtime = 0) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream is closed at the end of this statement. The time must be set after
    // that, since a later flush would stamp the file with the present.
    std::ofstream(path, std::ios::binary) << content;
    if (mtime > 0) {
        struct utimbuf t {
            mtime, mtime
        };
        ::utime(path.c_str(), &t);
    }
}

// A missing file reads as "", just like an empty one. Tests that depend on the difference check
// for the file's existence as well.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives whole seconds, the same resolution as an HTTP date. A path that cannot be read gives -1,
// which equals neither of the times used here.
time_t mtimeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
}

// A small disk of its own (a tmpfs, which needs root) for the tests of a full disk.
struct SmallDisk {
    // The destructor's body runs before the members are destroyed, so the disk is unmounted before
    // this directory object goes.
    TempDir dir{false};
    bool mounted = false;
    explicit SmallDisk(const std::string& size) {
        // The size goes to tmpfs as a mount option, so "1m" becomes "size=1m". A refused mount
        // only leaves mounted false, and the test decides whether to skip.
        mounted = ::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~SmallDisk() {
        // A detached mount leaves the directory tree at once even if some file on it is still
        // open, where a plain unmount would fail as busy.
        if (mounted) ::umount2(dir.path().c_str(), MNT_DETACH);
    }
    // A directory is listed in no particular order, so the names are sorted to be comparable with
    // a fixed list.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// What one callback reported. The defaults keep "not called yet" apart from a failure: done is
// false and status is -1, while a failed transfer without a usable answer reports status 0.
struct Result {
    bool done = false;
    bool ok = false;
    int status = -1;
    std::string path;
    std::string body;
    bool onMainThread = false;
    // The director's frame count when the callback ran. Tests compare it with the count at the
    // request, or with another Result's, to show that delivery came in a later frame.
    unsigned int frame = 0;
    bool wroteFile = false;  // the response names the (closed) handle that wrote the body
};

// A writable directory, a server root of its own and the headless director that runs the
// delivery loop.
struct DownloaderFixture : ::testing::Test {
    TempDir writable;
    TempDir serverRoot{false};
    Harness h;
    // Needs the path of serverRoot, so it is declared after it. Members are destroyed in reverse,
    // so the server also goes before its directory.
    TestServer server{serverRoot.path()};
    Downloader* d = Downloader::getInstance();
    // The fixture is built on the thread that runs the test and steps the harness, so this is the
    // thread on which callbacks are expected.
    std::thread::id mainThread = std::this_thread::get_id();

    // A fatal failure here keeps the test body from running, so no test waits out its deadline on
    // a server that never started.
    void SetUp() override { ASSERT_TRUE(server.isRunning()); }

    // The callback keeps a reference to r, so r must stay alive and in place until it is done.
    // Tests with several requests therefore size their vector of Results before handing out
    // elements.
    Downloader::Callback recordInto(Result& r) {
        return [this, &r](bool ok, const std::shared_ptr<Downloader::Response>& response) {
            r.done = true;
            r.ok = ok;
            r.status = response->status;
            r.path = response->path;
            r.body = response->body;
            r.onMainThread = std::this_thread::get_id() == mainThread;
            r.frame = h.director()->getTotalFrames();
            r.wroteFile = response->file != nullptr;
        };
    }

    // Steps frames (on the real clock's pace) until cond holds or 30 s have passed.
    bool stepUntil(const std::function<bool()>& cond) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The condition is read before the first step, so one that already holds returns true
        // without costing a frame. The short sleep in the loop leaves the workers time to run
        // between frames.
        while (!cond()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            h.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Also waits for the workers to let go, so nothing outlives the test.
    Result fetch(const std::string& url) {
        Result r;
        d->download(url, recordInto(r));
        // This is an EXPECT because a fatal assertion cannot be used in a function that returns a
        // value. After a time-out the caller sees the defaults, with done still false.
        EXPECT_TRUE(stepUntil([&] { return r.done && d->getThreadCount() == 0; }));
        return r;
    }

    // The two extra frames after the last worker give the delivery loop the chance to find itself
    // idle and unschedule itself.
    void settle() {
        EXPECT_TRUE(stepUntil([&] { return d->getThreadCount() == 0; }));
        h.step(2);
    }

    // The server's view of the requests for one path.
    std::vector<std::string> ifModifiedSinceSent(const std::string& path) {
        // One entry for each request to this path, in the server's order, with "" for a request
        // that had no such header. So {""} means exactly one unconditional request, and an empty
        // list means that none arrived.
        std::vector<std::string> sent;
        rapidjson::Document doc;
        doc.Parse(server.requestsJson().c_str());
        if (!doc.IsArray()) return sent;
        for (auto& req : doc.GetArray()) {
            if (std::string(req["path"].GetString()) != path) continue;
            auto& headers = req["headers"];
            auto it = headers.FindMember("If-Modified-Since");
            sent.push_back(it == headers.MemberEnd() ? "" : it->value.GetString());
        }
        return sent;
    }

    // Anything in the writable directory besides the named files (left-over temporary files).
    std::vector<std::string> strayFiles(const std::vector<std::string>& expected) {
        std::vector<std::string> stray;
        for (auto& e : std::filesystem::directory_iterator(writable.path())) {
            std::string name = e.path().filename().string();
            // The settings file lives in the same directory and says nothing about downloads, so
            // it is left out whether it is there or not.
            if (name == ".userdefault.plist") continue;
            bool known = false;
            for (auto& x : expected) known = known || x == name;
            if (!known) stray.push_back(name);
        }
        return stray;
    }
};

using DownloaderThreads = DownloaderFixture;

// The stored file takes the server's time as its mtime instead of the time of the write. That is
// what the next request can send back as If-Modified-Since.
TEST_F(DownloaderThreads, FirstDownloadStoresTheBodyWithTheServerTime) {
    writeFile(serverRoot.file("pulo/items.json"), "{\"items\": []}", kServerTime);
    Result r = fetch(server.url("/pulo/items.json"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.path, writable.file("items.json"));
    EXPECT_EQ(readFile(writable.file("items.json")), "{\"items\": []}");
    EXPECT_EQ(mtimeOf(writable.file("items.json")), kServerTime);
    EXPECT_TRUE(r.wroteFile);
    EXPECT_EQ(ifModifiedSinceSent("/pulo/items.json"), std::vector<std::string>{""});
    EXPECT_TRUE(strayFiles({"items.json"}).empty());
}

// What the title asks for in its first frame goes out after that frame: the request counts as in
// flight at once, reaches the server only in the next frame, and ends as any other.
TEST_F(DownloaderThreads, ARequestAskedBeforeTheFirstFrameGoesOutInTheNext) {
    ASSERT_EQ(h.director()->getTotalFrames(), 0u);
    writeFile(serverRoot.file("pulo/ads.json"), "{}", kServerTime);
    Result r;
    d->download(server.url("/pulo/ads.json"), recordInto(r));
    EXPECT_EQ(d->getThreadCount(), 1);
    // No frame is stepped here, so a request that went out at once would have 200 ms to show up in
    // the server's record.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(ifModifiedSinceSent("/pulo/ads.json").empty());
    ASSERT_TRUE(stepUntil([&] { return r.done && d->getThreadCount() == 0; }));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(ifModifiedSinceSent("/pulo/ads.json").size(), 1u);
    // Only the first frame's requests wait: the next one reaches the server with no frame drawn.
    Result again;
    d->download(server.url("/pulo/ads.json"), recordInto(again));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ifModifiedSinceSent("/pulo/ads.json").size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ifModifiedSinceSent("/pulo/ads.json").size(), 2u);
    // The loop above stepped no frames, so the second callback is still to be delivered. It must
    // run while again is alive.
    settle();
}

// Follows the time through a round trip: the first answer's date becomes the file's mtime, and the
// second request sends that mtime back in the form of an HTTP date, which the server answers with
// 304.
TEST_F(DownloaderThreads, UnchangedFileIsRevalidatedWith304AndKept) {
    writeFile(serverRoot.file("data.bin"), "payload", kServerTime);
    ASSERT_TRUE(fetch(server.url("/data.bin")).ok);
    Result r = fetch(server.url("/data.bin"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status, 304);
    EXPECT_FALSE(r.wroteFile);
    EXPECT_EQ(r.path, writable.file("data.bin"));
    EXPECT_EQ(readFile(writable.file("data.bin")), "payload");
    EXPECT_EQ(mtimeOf(writable.file("data.bin")), kServerTime);
    std::vector<std::string> expected = {"", "Fri, 14 Jul 2017 02:40:00 GMT"};
    EXPECT_EQ(ifModifiedSinceSent("/data.bin"), expected);
}

TEST_F(DownloaderThreads, ChangedFileReplacesTheStoredCopy) {
    writeFile(serverRoot.file("data.bin"), "old", kServerTime);
    ASSERT_TRUE(fetch(server.url("/data.bin")).ok);
    // The later time is what makes the server send the file again, as the comparison is by date
    // and not by content. HTTP dates carry whole seconds, so the new time must differ by at least
    // one.
    writeFile(serverRoot.file("data.bin"), "newer body", kServerTime + 60);
    Result r = fetch(server.url("/data.bin"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(readFile(writable.file("data.bin")), "newer body");
    EXPECT_EQ(mtimeOf(writable.file("data.bin")), kServerTime + 60);
}

// A picture shown again after its file was downloaded anew is the new one; a 304 keeps the cached one.
TEST_F(DownloaderThreads, AReplacedFileDropsItsCachedTexture) {
    // Writes a plain square picture with four bytes a pixel, so side 2 takes 16 bytes. A failed
    // ASSERT in here leaves only the lambda, not the test.
    auto png = [](const std::string& path, int side) {
        std::vector<unsigned char> rgba(static_cast<size_t>(side * side * 4), 200);
        engine::Image image;
        ASSERT_TRUE(image.initWithRawData(rgba.data(), rgba.size(), side, side, 8));
        ASSERT_TRUE(image.saveToFile(path));
    };
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    const std::string stored = writable.file("banner.png");
    png(serverRoot.file("banner.png"), 2);
    // Writes the same bytes back only to set the mtime, which saveToFile leaves at the present.
    // The content is read in full before writeFile opens the file and truncates it.
    writeFile(serverRoot.file("banner.png"), readFile(serverRoot.file("banner.png")), kServerTime);
    ASSERT_TRUE(fetch(server.url("/banner.png")).ok);
    engine::Texture2D* old = cache->addImage(stored);
    ASSERT_NE(nullptr, old);
    EXPECT_EQ(2, old->getPixelsWide());

    // The same pointer afterwards shows that the cache entry survived, since a 304 leaves the file
    // under it unchanged.
    ASSERT_EQ(304, fetch(server.url("/banner.png")).status);
    EXPECT_EQ(old, cache->getTextureForKey(stored));

    png(serverRoot.file("banner.png"), 4);
    writeFile(serverRoot.file("banner.png"), readFile(serverRoot.file("banner.png")), kServerTime + 60);
    ASSERT_EQ(200, fetch(server.url("/banner.png")).status);
    // The 200 must remove the entry. Otherwise addImage would return the old 2 pixel texture for
    // the same path, and the new 4 pixel picture would not be seen.
    EXPECT_EQ(nullptr, cache->getTextureForKey(stored));
    engine::Texture2D* now = cache->addImage(stored);
    ASSERT_NE(nullptr, now);
    EXPECT_EQ(4, now->getPixelsWide());
    // The cache is a shared instance, so the entry is taken out before the file it was made from
    // disappears with the fixture.
    cache->removeTextureForKey(stored);
}

// With no date from the server the file keeps the local time of its writing, which is later than
// kServerTime. The second request then sends that local time instead of leaving the header out.
TEST_F(DownloaderThreads, WithoutLastModifiedTheLocalTimeIsSentNextTime) {
    writeFile(serverRoot.file("data.bin"), "x", kServerTime);
    ASSERT_TRUE(fetch(server.url("/fault/nolastmod/data.bin")).ok);
    time_t local = mtimeOf(writable.file("data.bin"));
    EXPECT_NE(local, kServerTime);
    EXPECT_GT(local, kServerTime);
    fetch(server.url("/fault/nolastmod/data.bin"));
    auto sent = ifModifiedSinceSent("/fault/nolastmod/data.bin");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "");
    EXPECT_NE(sent[1], "");
    EXPECT_NE(sent[1], "Fri, 14 Jul 2017 02:40:00 GMT");
}

TEST_F(DownloaderThreads, EveryFaultLeavesTheStoredCopyIntact) {
    struct Case {
        const char* kind;
        int status;
    };
    // Status 0 covers transfers that broke off or were refused, where no answer can be relied on.
    // An HTTP error keeps its own code, and so does a redirect, which is not followed.
    const Case cases[] = {
        {"404", 404}, {"500", 500}, {"cut", 0}, {"reset", 0}, {"redirect", 302}, {"hugelen", 0},
    };
    writeFile(serverRoot.file("data.bin"), "server copy", kServerTime);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The stored copy is made anew for each case, so damage done in one cannot hide or cause a
        // failure in the next.
        writeFile(writable.file("data.bin"), "stored copy", kStoredTime);
        Result r = fetch(server.url(std::string("/fault/") + c.kind + "/data.bin"));
        EXPECT_TRUE(r.done);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(readFile(writable.file("data.bin")), "stored copy");
        EXPECT_EQ(mtimeOf(writable.file("data.bin")), kStoredTime);
        EXPECT_TRUE(strayFiles({"data.bin"}).empty());
    }
}

// A failed first download must leave nothing under the final name, neither an empty file nor the
// body of the error answer, because a later run would take it for a stored copy.
TEST_F(DownloaderThreads, FaultWithoutStoredCopyCreatesNoFile) {
    Result r = fetch(server.url("/fault/404/data.bin"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(std::filesystem::exists(writable.file("data.bin")));
    EXPECT_TRUE(strayFiles({}).empty());
}

// The time-out bounds connecting and a stall (no byte for that long), never a whole transfer.
// The server stalls for longer than the real time-out too; a short one keeps the test quick.
TEST_F(DownloaderThreads, StallPastTheTimeOutFailsAndKeepsTheCopy) {
    const auto timeout = Downloader::getTimeout();
    // Pins the default. The time-out is static and shared by all tests, so the value read here is
    // set again at the end.
    EXPECT_EQ(timeout, std::chrono::seconds(10));
    Downloader::setTimeout(std::chrono::milliseconds(300));
    for (const char* kind : {"stall", "stallmid"}) {
        SCOPED_TRACE(kind);
        writeFile(writable.file("data.bin"), "stored copy", kStoredTime);
        CapturedLog log;
        Result r = fetch(server.url(std::string("/fault/") + kind + "/data.bin"));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(readFile(writable.file("data.bin")), "stored copy");
        EXPECT_EQ(mtimeOf(writable.file("data.bin")), kStoredTime);
        EXPECT_TRUE(strayFiles({"data.bin"}).empty());
        bool timeoutLogged = false;
        // Code 28 is cURL's "operation timed out". rfind with position 0 matches only at the start
        // of the line, which makes it a prefix test.
        for (auto& l : log.lines()) timeoutLogged = timeoutLogged || l.rfind("cURL error(28)", 0) == 0;
        EXPECT_TRUE(timeoutLogged);
    }
    // The loop above uses only EXPECT, so a failed check does not return early and leave the short
    // time-out to later tests.
    Downloader::setTimeout(timeout);
}

// The time-out is cut to 1 s, and the trickled body still arrives whole, by download and by post,
// because bytes keep coming. A limit on the total time would break both halves.
TEST_F(DownloaderThreads, SlowButSteadyTransfersLongerThanTheTimeOutComplete) {
    const auto timeout = Downloader::getTimeout();
    Downloader::setTimeout(std::chrono::milliseconds(1000));
    writeFile(writable.file("data.bin"), "stored copy", kStoredTime);
    Result r = fetch(server.url("/fault/trickle-3000/data.bin"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(readFile(writable.file("data.bin")), "slow but steady body");

    Result posted;
    d->post(server.url("/fault/trickle-3000/x"), {{"k", "v"}}, recordInto(posted));
    ASSERT_TRUE(stepUntil([&] { return posted.done && d->getThreadCount() == 0; }));
    EXPECT_TRUE(posted.ok);
    EXPECT_EQ(posted.body, "slow but steady body");
    Downloader::setTimeout(timeout);
}

// Not Modified only means something for a copy we have: without one nothing usable is there.
TEST_F(DownloaderThreads, NotModifiedWithoutAStoredCopyFails) {
    // The request carries no If-Modified-Since as there is no copy, yet this path answers 304 all
    // the same. The response still names where the file would have been.
    Result r = fetch(server.url("/fault/304/data.bin"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 304);
    EXPECT_EQ(r.path, writable.file("data.bin"));
    EXPECT_FALSE(std::filesystem::exists(writable.file("data.bin")));
    EXPECT_EQ(ifModifiedSinceSent("/fault/304/data.bin"), std::vector<std::string>{""});
    EXPECT_TRUE(strayFiles({}).empty());

    // The same answer now succeeds. Only the stored copy has changed, so success depends on the
    // copy and not on the status alone.
    writeFile(writable.file("data.bin"), "stored copy", kStoredTime);
    r = fetch(server.url("/fault/304/data.bin"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(readFile(writable.file("data.bin")), "stored copy");
}

// Every kind of file has a generous but bounded size: a body past it fails the download like any
// other fault.
TEST_F(DownloaderThreads, BodiesPastTheirSizeFailAndKeepTheStoredCopy) {
    // Files from earlier rounds stay in the directory, so the list of expected names grows with
    // the loop. Without that the second round would count items.json as a stray.
    std::vector<std::string> stored;
    for (const char* name : {"items.json", "icon.png", "pkg_big.pkg"}) {
        SCOPED_TRACE(name);
        stored.push_back(name);
        writeFile(writable.file(name), "stored copy", kStoredTime);
        // Captured afresh for each name, so a message from an earlier round cannot satisfy the
        // check.
        CapturedLog log;
        Result r = fetch(server.url(std::string("/fault/endless/") + name));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(readFile(writable.file(name)) == "stored copy");  // no megabytes in a failure
        EXPECT_EQ(mtimeOf(writable.file(name)), kStoredTime);
        EXPECT_TRUE(strayFiles(stored).empty());
        EXPECT_TRUE(log.contains(std::string("download too large: ") + writable.file(name)));

        // A length declared past the size is refused before a byte is written.
        r = fetch(server.url(std::string("/fault/hugelen/") + name));
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.wroteFile);
        EXPECT_TRUE(readFile(writable.file(name)) == "stored copy");
        EXPECT_TRUE(strayFiles(stored).empty());
    }
}

TEST_F(DownloaderThreads, PostAnswersPastTheirSizeFail) {
    Result r;
    d->post(server.url("/fault/endless/x"), {{"k", "v"}}, recordInto(r));
    ASSERT_TRUE(stepUntil([&] { return r.done && d->getThreadCount() == 0; }));
    EXPECT_FALSE(r.ok);
    // An answer to a post is held in memory instead of a file, so its size has to be bounded too.
    // 64u << 20 is 67,108,864 bytes, and what is kept must be less than that.
    EXPECT_LT(r.body.size(), 64u << 20);
}

// A body must fit on the disk before its first byte is written: the length the server gives, or
// with none the most its kind may bring.
TEST_F(DownloaderThreads, BodiesTheDiskCannotHoldAreRefusedBeforeAByte) {
    SmallDisk disk("1m");
    if (!disk.mounted) GTEST_SKIP() << "a small tmpfs needs root";
    // Sends the downloads to the small disk. The fixture's own path is set again at the end,
    // before disk is destroyed.
    engine::FileUtils::getInstance()->setWritablePath(disk.dir.path());
    writeFile(serverRoot.file("small.png"), "small picture", kServerTime);
    // 2 << 20 is 2,097,152 bytes, twice the whole disk, so this body cannot fit even with
    // everything else removed.
    writeFile(serverRoot.file("big.png"), std::string(2 << 20, 'b'), kServerTime);
    writeFile(serverRoot.file("items.json"), "{}", kServerTime);
    writeFile(disk.dir.file("big.png"), "stored copy", kStoredTime);
    struct Case {
        const char* url;
        const char* name;
        bool ok;
    };
    const Case cases[] = {
        {"/small.png", "small.png", true},
        {"/big.png", "big.png", false},                       // longer than the disk's free space
        {"/fault/nolength/items.json", "items.json", false},  // no length: a document's bound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        CapturedLog log;
        Result r = fetch(server.url(c.url));
        EXPECT_EQ(r.ok, c.ok);
        // Checks both directions: the message must appear for a refused body and must be absent
        // for the one that fits.
        EXPECT_EQ(log.contains(std::string("not enough space for ") + disk.dir.file(c.name)), !c.ok);
        if (!c.ok) {
            EXPECT_FALSE(r.wroteFile);
        }
    }
    EXPECT_EQ(readFile(disk.dir.file("big.png")), "stored copy");
    // Nothing was left by the refused downloads: no items.json, no temporary file, and big.png is
    // the copy put there before.
    EXPECT_EQ(disk.names(), (std::vector<std::string>{"big.png", "small.png"}));
    engine::FileUtils::getInstance()->setWritablePath(writable.path());
}

TEST_F(DownloaderThreads, EmptyComplete200GivesAnEmptyFile) {
    writeFile(writable.file("data.bin"), "stored copy", kStoredTime);
    Result r = fetch(server.url("/fault/empty/data.bin"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status, 200);
    // Needed beside the content check, because readFile also returns "" when there is no file at
    // all.
    EXPECT_TRUE(std::filesystem::is_regular_file(writable.file("data.bin")));
    EXPECT_EQ(readFile(writable.file("data.bin")), "");
    EXPECT_FALSE(r.wroteFile);  // no body byte, no handle
    // An empty file is stamped as well: the expected time is neither the stored copy's kStoredTime
    // nor the moment of the write.
    EXPECT_EQ(mtimeOf(writable.file("data.bin")), 1000000000);
}

TEST_F(DownloaderThreads, UnsafeNamesFailWithoutARequest) {
    // The last part of the path becomes the name of the stored file, so each of these is refused:
    // an empty name, the directory itself or its parent, the settings file, an escaped slash, a
    // query and a blank.
    const char* urls[] = {"/pulo/", "/..", "/.", "/.userdefault.plist", "/a%2Fb", "/x.json?y=1", "/a b", ""};
    for (const char* u : urls) {
        SCOPED_TRACE(u);
        unsigned int startFrame = h.director()->getTotalFrames();
        Result r = fetch(server.url(u));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, 0);
        // Even a refusal that needs no network is delivered through the loop in a later frame, so
        // a caller never gets its callback from inside download().
        EXPECT_GT(r.frame, startFrame);
        EXPECT_TRUE(r.onMainThread);
    }
    EXPECT_EQ(server.requestsJson(), "[]");
    EXPECT_TRUE(strayFiles({}).empty());
}

// A directory stands where the file would go. It must not count as a copy, so no date is sent, and
// the inner directory shows afterwards that nothing was cleared away to make room.
TEST_F(DownloaderThreads, DirectoryIsNoStoredCopy) {
    writeFile(serverRoot.file("data.bin"), "server copy", kServerTime);
    std::filesystem::create_directories(writable.file("data.bin/inner"));
    Result r = fetch(server.url("/data.bin"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(std::filesystem::is_directory(writable.file("data.bin/inner")));
    EXPECT_EQ(ifModifiedSinceSent("/data.bin"), std::vector<std::string>{""});
    EXPECT_TRUE(strayFiles({"data.bin"}).empty());
}

TEST_F(DownloaderThreads, ConcurrentDownloadsOfOneUrlLeaveOneWholeFile) {
    std::string big;
    // 200,000 bytes running through the alphabet. Pieces lost, doubled or mixed from parallel
    // writers would nearly always break the pattern, which a body of one repeated letter would not
    // show.
    for (int i = 0; i < 200000; ++i) big += static_cast<char>('a' + i % 26);
    writeFile(serverRoot.file("big.pkg"), big, kServerTime);
    constexpr int kRequests = 8;
    // Sized up front, because each callback holds a reference to its element and growing the
    // vector would move them.
    std::vector<Result> results(kRequests);
    for (auto& r : results) d->download(server.url("/big.pkg"), recordInto(r));
    ASSERT_TRUE(stepUntil([&] {
        for (auto& r : results)
            if (!r.done) return false;
        return d->getThreadCount() == 0;
    }));
    int fresh = 0;
    for (auto& r : results) {
        EXPECT_TRUE(r.ok);
        // A slow start may see the copy an earlier one already stored.
        EXPECT_TRUE(r.status == 200 || r.status == 304) << r.status;
        // Adds 1 for each 200. At least one request must have brought the body, even if others
        // found it already stored and got a 304.
        fresh += r.status == 200;
        EXPECT_TRUE(r.onMainThread);
    }
    EXPECT_GE(fresh, 1);
    EXPECT_EQ(readFile(writable.file("big.pkg")), big);
    EXPECT_EQ(mtimeOf(writable.file("big.pkg")), kServerTime);
    EXPECT_TRUE(strayFiles({"big.pkg"}).empty());
}

TEST_F(DownloaderThreads, CallbacksRunOnTheMainThreadInFinishingOrder) {
    for (const char* n : {"a.png", "b.png", "c.png"}) writeFile(serverRoot.file(n), n, kServerTime);
    std::vector<std::string> order;
    std::vector<Result> results(3);
    unsigned int startFrame = h.director()->getTotalFrames();
    // Asked for in the order a, b, c, but with delays that make them finish as b, c, a, so
    // delivery in request order would fail the test.
    const char* urls[] = {"/fault/delay-1500/a.png", "/fault/delay-100/b.png", "/fault/delay-800/c.png"};
    for (int i = 0; i < 3; ++i) {
        // Copied into the callback below, since this variable ends with the loop's pass. order is
        // captured by reference and outlives the requests.
        auto record = recordInto(results[i]);
        d->download(server.url(urls[i]),
                    [&order, record](bool ok, const std::shared_ptr<Downloader::Response>& r) {
                        order.push_back(PackageName::lastPathSegment(r->path));
                        record(ok, r);
                    });
    }
    EXPECT_TRUE(order.empty());  // never delivered from inside download()
    ASSERT_TRUE(stepUntil([&] { return order.size() == 3 && d->getThreadCount() == 0; }));
    EXPECT_EQ(order, (std::vector<std::string>{"b.png", "c.png", "a.png"}));
    for (auto& r : results) {
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.onMainThread);
        EXPECT_GT(r.frame, startFrame);
    }
    // The indexes follow the request order: 1 is b, 2 is c and 0 is a. The strict comparisons also
    // require the three to arrive in separate frames.
    EXPECT_LT(results[1].frame, results[2].frame);
    EXPECT_LT(results[2].frame, results[0].frame);
}

// The second request starts while the loop is delivering the first, so the loop must not stop as
// idle after that delivery. Waiting for second is enough, as it cannot be done before the first
// callback has run.
TEST_F(DownloaderThreads, CallbackMayStartAnotherDownload) {
    writeFile(serverRoot.file("one.json"), "1", kServerTime);
    writeFile(serverRoot.file("two.json"), "2", kServerTime);
    Result second;
    bool firstOk = false;
    d->download(server.url("/one.json"), [&](bool ok, const std::shared_ptr<Downloader::Response>&) {
        firstOk = ok;
        d->download(server.url("/two.json"), recordInto(second));
    });
    ASSERT_TRUE(stepUntil([&] { return second.done && d->getThreadCount() == 0; }));
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(second.ok);
    EXPECT_EQ(readFile(writable.file("two.json")), "2");
}

// The loop is scheduled only while there is work: download() must start it at once, it must be
// gone after the last delivery, and a later fetch must start it again.
TEST_F(DownloaderThreads, DeliveryLoopStopsWhenIdleAndRestarts) {
    writeFile(serverRoot.file("x.json"), "x", kServerTime);
    auto* scheduler = h.director()->getScheduler();
    EXPECT_FALSE(scheduler->isScheduled("Downloader::messageLoop", d));
    Result r;
    d->download(server.url("/x.json"), recordInto(r));
    EXPECT_TRUE(scheduler->isScheduled("Downloader::messageLoop", d));
    ASSERT_TRUE(stepUntil([&] { return r.done; }));
    settle();
    EXPECT_FALSE(scheduler->isScheduled("Downloader::messageLoop", d));
    EXPECT_TRUE(fetch(server.url("/x.json")).ok);
}

TEST_F(DownloaderThreads, PostSendsTheFormEscapedInKeyOrder) {
    Result r;
    d->post(server.url("/echo"), {{"b", "x y&z"}, {"a", "1"}, {"c", ""}}, recordInto(r));
    ASSERT_TRUE(stepUntil([&] { return r.done && d->getThreadCount() == 0; }));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.path, "");
    EXPECT_FALSE(r.wroteFile);
    // The pairs were given as b, a, c and go out sorted by key. A blank becomes %20 and an
    // ampersand %26, an empty value keeps its key, and each pair ends in an ampersand, the last
    // one too.
    EXPECT_EQ(r.body, "a=1&b=x%20y%26z&c=&");
    EXPECT_TRUE(r.onMainThread);
    rapidjson::Document doc;
    doc.Parse(server.requestsJson().c_str());
    // Fatal, because the checks below index the first request and must not run on anything but an
    // array of one.
    ASSERT_TRUE(doc.IsArray() && doc.Size() == 1);
    EXPECT_STREQ(doc[0]["method"].GetString(), "POST");
    EXPECT_STREQ(doc[0]["headers"]["Content-Type"].GetString(), "application/x-www-form-urlencoded");
    EXPECT_STREQ(doc[0]["headers"]["User-Agent"].GetString(), "android");
}

// As with downloads, a transfer that broke off or was refused reports status 0, while an answer
// with an error code passes that code on. Neither counts as ok.
TEST_F(DownloaderThreads, PostFailuresReportOkFalse) {
    struct Case {
        const char* path;
        int status;
    };
    const Case cases[] = {{"/nowhere", 404},
                          {"/fault/500/x", 500},
                          {"/fault/hugelen/x", 0},
                          {"/fault/reset/x", 0},
                          {"/fault/cut/x", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Result r;
        d->post(server.url(c.path), {{"k", "v"}}, recordInto(r));
        ASSERT_TRUE(stepUntil([&] { return r.done && d->getThreadCount() == 0; }));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, c.status);
    }
}

TEST_F(DownloaderThreads, RefusedConnectionFailsWithStatusZero) {
    std::string url;
    {
        TestServer gone(serverRoot.path());
        url = gone.url("/data.bin");
    }  // stopped: its port now refuses
    writeFile(writable.file("data.bin"), "stored copy", kStoredTime);
    Result r = fetch(url);
    EXPECT_FALSE(r.ok);
    // Zero tells a server that could not be reached from one that answered with an error code.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readFile(writable.file("data.bin")), "stored copy");
}

TEST_F(DownloaderThreads, FixtureCatalogueGivesTheListAndItsPictures) {
    TestServer site;  // the fixtures of tests/server/files
    ASSERT_TRUE(site.isRunning());
    Result r = fetch(site.url("/pulo/items.json"));
    ASSERT_TRUE(r.ok);
    std::string text = readFile(writable.file("items.json"));

    std::map<std::string, std::string> urls;
    // Returns the package names and fills urls with the address for each name, which is how the
    // sample package's address can be checked below.
    auto pkgs = PackageList::build(text, "en", {}, urls);
    EXPECT_EQ(pkgs[pkgs.size() - 2], "pkg_sample");
    EXPECT_EQ(urls.at("pkg_sample"), site.url("/pulo/pkg_sample.pkg"));

    auto parsed = Catalogue::parseItems(text, Catalogue::Options());
    ASSERT_EQ(parsed.items.size(), 2u);
    EXPECT_EQ(parsed.items[0].icon, "pkg_sample.png");
    ASSERT_EQ(parsed.downloads.size(), 4u);
    std::vector<Result> pictures(parsed.downloads.size());
    // The catalogue hands back complete addresses, so they go to download() as they are. Starting
    // them all together also puts several pictures in flight at once.
    for (size_t i = 0; i < pictures.size(); ++i) d->download(parsed.downloads[i], recordInto(pictures[i]));
    ASSERT_TRUE(stepUntil([&] {
        for (auto& p : pictures)
            if (!p.done) return false;
        return d->getThreadCount() == 0;
    }));
    for (auto& p : pictures) EXPECT_TRUE(p.ok) << p.path;
    for (const char* name : {"pkg_sample.png", "quillfen_1.png", "banner_en.png", "banner_ko.png"})
        EXPECT_TRUE(std::filesystem::is_regular_file(writable.file(name))) << name;
}

TEST(DownloaderNames, ServerUrlFromTheEnvironmentOrTheBuildSetting) {
    unsetenv("PULO_SERVER_URL");
    EXPECT_EQ(Downloader::getServerUrl(), std::string(PULO_SERVER_URL_DEFAULT));
    setenv("PULO_SERVER_URL", "http://127.0.0.1:8080/", 1);
    // The trailing slash is dropped, so that a path beginning with a slash can be appended without
    // doubling it.
    EXPECT_EQ(Downloader::getServerUrl(), "http://127.0.0.1:8080");
    // A variable that is set but empty counts as not set, and the build's default is used again.
    // The changes take effect on the next call, so the value is not kept from the first one.
    setenv("PULO_SERVER_URL", "", 1);
    EXPECT_EQ(Downloader::getServerUrl(), std::string(PULO_SERVER_URL_DEFAULT));
    unsetenv("PULO_SERVER_URL");
}

}  // namespace
