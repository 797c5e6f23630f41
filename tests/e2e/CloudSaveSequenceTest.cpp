// The cloud save under every order of events: seeded random sequences of clears, plays, saves,
// loads, sign-ins, conflicts, failed reads and commits, a full local disk and restarts, over two
// devices of one player sharing the desktop game service's cloud directory. After every step no
// best time held anywhere is lost or made worse; after a final sync each device holds every best.
//
// make test runs three seeds of 200 steps. A longer run by hand, one process a seed:
//   export PULO_SEQUENCE_SEEDS=50 PULO_SEQUENCE_STEPS=500
//   for i in $(seq 0 49); do
//     build/debug/tests/test_e2e --gtest_filter="Seeds/CloudSaveSequenceThreads.*/$i" || break
//   done
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "Classes/AppInit.h"
#include "Classes/GameScene.h"
#include "Classes/GooglePlayGame.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "Classes/Popup.h"
#include "Classes/ResultPopup.h"
#include "Classes/TitleScene.h"
#include "Classes/UserData.h"
#include "Classes/logic/CloudSaveDocument.h"
#include "Classes/logic/PuzzleProgress.h"
#include "desktop/DesktopService.h"
#include "engine/Application.h"
#include "engine/base/FileUtils.h"
#include "platform/gpg/Backend.h"
#include "tests/game/PlayScreenSteps.h"
#include "tests/support/AppRun.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FaultyBackend.h"
#include "tests/support/Harness.h"
#include "tests/support/ProgressArray.h"
#include "tests/support/ServiceFrames.h"
#include "tests/support/TempDir.h"

using gpg::DesktopService;
using Bytes = std::vector<uint8_t>;

namespace {

const std::vector<std::string> kPackages = {"animals", "foods"};
const char* const kLoaded = "GooglePlayGame::onAuthActionFinished: snapshots loaded";

int64_t g_nowMicros = 0;

// Best times by package and puzzle index; 0 = not cleared.
using Bests = std::map<std::string, std::vector<int32_t>>;

int32_t better(int32_t a, int32_t b) {
    if (a > 0 && b > 0) return std::min(a, b);
    return a > 0 ? a : b;
}
int32_t entryAt(const Bytes& bytes, size_t i) {
    if (4 * i + 4 > bytes.size()) return 0;
    uint32_t u = 0;
    for (size_t k = 0; k < 4; ++k) u |= static_cast<uint32_t>(bytes[4 * i + k]) << (8 * k);
    return static_cast<int32_t>(u);
}
// A version file of the desktop service: a header, an empty line, the contents.
Bytes versionContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream out;
    out << in.rdbuf();
    const std::string text = out.str();
    const size_t end = text.find("\n\n");
    if (end == std::string::npos) return {};
    return Bytes(text.begin() + static_cast<std::ptrdiff_t>(end + 2), text.end());
}

class CloudSaveSequenceThreads : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        MyResources::getInstance();
        MessageQueue::getInstance();
        GameScene::setPlayClockSource([] { return g_nowMicros; });
        for (const std::string& pkg : kPackages) {
            Package p(pkg, true);
            for (const auto& puzzle : p._puzzles) _keys[pkg].push_back(puzzle.name);
            _ever[pkg].assign(_keys[pkg].size(), 0);
        }
    }
    void TearDown() override {
        if (HasFailure()) {
            const auto lines = _log.lines();
            for (size_t i = lines.size() > 60 ? lines.size() - 60 : 0; i < lines.size(); ++i)
                std::printf("log: %s\n", lines[i].c_str());
        }
        _diskFull = false;
        settle();
        gpg::InstallServiceFactory(nullptr);
        GameScene::setPlayClockSource(nullptr);
        engine::FileUtils::getInstance()->setWriteStepHook(nullptr);
    }

    std::string cloud() const { return _root.path() + "cloud/"; }
    std::string dataDir(const std::string& device) const { return _root.path() + device + "/"; }
    std::string gpgDir(const std::string& device) const { return dataDir(device) + "gpg/"; }
    std::string other() const { return _device == "phone" ? "tablet" : "phone"; }
    DesktopService::Config config(const std::string& device) const {
        return testing_support::playerDevice(cloud(), gpgDir(device));
    }

    // One run of the app on a device, as CloudSaveDesktopTest starts it, with the faults' line.
    void startRun(const std::string& device) {
        settle();
        _device = device;
        testing_support::resetRunData(dataDir(device));
        // The device's own disk: the cloud directory is not on it.
        const std::string full = dataDir(device);
        engine::FileUtils::getInstance()->setWriteStepHook(
            [this, full](engine::FileUtils::WriteStep step, const std::string& path) {
                return _diskFull && step == engine::FileUtils::WriteStep::WRITE && path.rfind(full, 0) == 0
                           ? ENOSPC
                           : 0;
            });
        _service = DesktopService::create(config(device));
        auto s = _service;
        gpg::InstallServiceFactory([this, s](const gpg::ClientSetup& setup) {
            return s->connect(setup, [this](std::shared_ptr<gpg::ServiceBackend> inner) {
                auto faulty = std::make_shared<testing_support::FaultyBackend>(std::move(inner));
                std::lock_guard<std::mutex> lock(_faultyMutex);
                _faulty = faulty;
                return faulty;
            });
        });
        ASSERT_TRUE(testing_support::launchToTitle(_h));
        settle();
    }
    bool pump(const std::function<bool()>& done, int frames = 3000) {
        return testing_support::pumpUntil(_h, done, frames);
    }
    // The service has nothing left to do, and neither has the main thread for it.
    void settle() {
        if (!_service) return;
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 3; ++i) _h.step();
            std::atomic<bool> idle{false};
            std::thread waiter([&] {
                _service->waitIdle();
                idle = true;
            });
            pump([&] { return idle.load(); }, 100000);
            waiter.join();
        }
    }
    testing_support::FaultyBackend& faulty() {
        std::lock_guard<std::mutex> lock(_faultyMutex);
        return *_faulty;
    }
    static GooglePlayGame* game() { return GooglePlayGame::getInstance(); }
    int count(const std::string& line) const {
        int n = 0;
        for (const auto& l : _log.lines()) n += l == line;
        return n;
    }

    // ---- the events

    // Opens the puzzle, plays for a while and solves it (a clear, a new best or not), or leaves
    // it after one move.
    void play(const std::string& pkg, size_t index, int ms, bool solve) {
        // The player has read what the full disk made the game say.
        while (!Popup::getPopups().empty()) {
            Popup::getPopups().back()->hide(true, true);
            _h.step();
        }
        GameScene* scene = testing_support::openShippedPuzzleScreen(_h, pkg, _keys[pkg][index], "t");
        ASSERT_NE(scene, nullptr) << _keys[pkg][index];
        g_nowMicros += int64_t(ms) * 1000;
        if (solve) {
            testing_support::solveByMove(scene);
            ResultPopup* popup = nullptr;
            for (int i = 0; i < 40 && !(popup = _h.findByType<ResultPopup>()); ++i) _h.step();
            ASSERT_NE(popup, nullptr);
            popup->hide(true, true);
            _h.step(2);
        } else {
            scene->fillRect(0, 0, GameScene::CursorType::X, false);
            scene->saveBoardInHistory();
            scene->menuBackCallback(nullptr);
            _h.step(2);
        }
        ASSERT_TRUE(_h.runScene(TitleScene::createScene()));
    }
    // The load as a sign-in starts it.
    void load() {
        auto done = testing_support::openSnapshotAsSignInDoes();
        ASSERT_TRUE(pump([&] { return done->load(); }));
    }
    void signInAgain() {
        game()->signOut();
        settle();
        const int loads = count(kLoaded);
        game()->signIn();
        pump([&] { return count(kLoaded) > loads; }, 300);
    }
    // The other device commits first, as its save does: over the cloud it opened, with its own
    // stored bests merged in. This device's commit then meets a conflict.
    void otherDeviceCommits() {
        const std::string device = other();
        auto service = DesktopService::create(config(device));
        auto client = service->connect(gpg::ClientSetup());
        if (!client->IsAuthorized()) client->StartAuthorizationUI();
        service->waitIdle();
        auto opened = client->Snapshots().OpenBlocking("pulo", gpg::SnapshotConflictPolicy::LAST_KNOWN_GOOD);
        if (!gpg::IsSuccess(opened.status)) return;
        auto read = client->Snapshots().ReadBlocking(opened.data);
        CloudSaveDocument::Parsed doc = CloudSaveDocument::parse(read.data);
        std::map<std::string, Bytes> packages = doc.packages;
        const Bests local = storedBests(device);
        for (const auto& [pkg, times] : local) {
            std::vector<int32_t> merged = times;
            for (size_t i = 0; i < merged.size(); ++i)
                merged[i] = better(merged[i], entryAt(packages[pkg], i));
            packages[pkg] = testing_support::progressArray(merged);
        }
        auto change = gpg::SnapshotMetadataChange::Builder().SetDescription("pulo savedata").Create();
        client->Snapshots().CommitBlocking(opened.data, change, CloudSaveDocument::write(packages, {}));
        service->waitIdle();
    }

    // ---- what is held

    Bests storedBests(const std::string& device) const {
        Bests out;
        for (const std::string& pkg : kPackages) {
            const engine::ValueMap data =
                engine::FileUtils::getInstance()->getValueMapFromFile(dataDir(device) + pkg + ".plist");
            for (const std::string& key : _keys.at(pkg)) {
                const PuzzleProgress::Entry e = PuzzleProgress::entryOf(data, key);
                out[pkg].push_back(e.cleared && e.clearedPlayTime > 0 ? e.clearedPlayTime : 0);
            }
        }
        return out;
    }
    Bests versionBests(const std::string& path) const {
        const CloudSaveDocument::Parsed doc = CloudSaveDocument::parse(versionContents(path));
        Bests out;
        for (const std::string& pkg : kPackages) {
            auto it = doc.packages.find(pkg);
            for (size_t i = 0; i < _keys.at(pkg).size(); ++i)
                out[pkg].push_back(it == doc.packages.end() ? 0 : std::max(0, entryAt(it->second, i)));
        }
        return out;
    }
    std::map<std::string, Bests> sources() const {
        const std::string player = DesktopService::playerIdFor("ann");
        std::map<std::string, Bests> all;
        all["cloud"] = versionBests(cloud() + player + "/snapshots/pulo");
        for (const std::string device : {"phone", "tablet"}) {
            all[device] = storedBests(device);
            all[device + " unmerged"] = versionBests(gpgDir(device) + player + "/unmerged/pulo");
        }
        return all;
    }
    // After a step: every best held before is still held, as good, somewhere; what a device
    // stored and the cloud held stays there.
    void check(const std::string& what) {
        const auto all = sources();
        for (const std::string& pkg : kPackages) {
            for (size_t i = 0; i < _keys[pkg].size(); ++i) {
                int32_t now = 0;
                for (const auto& source : all) now = better(now, source.second.at(pkg)[i]);
                const int32_t ever = _ever[pkg][i];
                if (ever > 0) {
                    EXPECT_TRUE(now > 0 && now <= ever)
                        << what << ": " << pkg << " #" << i << " best " << ever << ", now " << now;
                }
                for (const char* kept : {"cloud", "phone", "tablet"}) {
                    const int32_t before = _last.count(kept) ? _last[kept].at(pkg)[i] : 0;
                    const int32_t after = all.at(kept).at(pkg)[i];
                    if (before > 0) {
                        EXPECT_TRUE(after > 0 && after <= before)
                            << what << ": " << kept << " " << pkg << " #" << i << " " << before << " -> "
                            << after;
                    }
                }
                _ever[pkg][i] = better(ever, now);
            }
        }
        _last = all;
    }

    void runSequence(unsigned seed, int steps) {
        std::mt19937 random(seed);
        auto chance = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        // Both devices have run once with space (their copies of the packages are made).
        startRun("tablet");
        startRun("phone");
        check("first runs");
        for (int step = 0; step < steps && !HasFailure(); ++step) {
            const int roll = chance(100);
            std::string what;
            if (roll < 30) {
                const std::string& pkg = kPackages[static_cast<size_t>(chance(2))];
                const size_t index = static_cast<size_t>(chance(6));
                const int ms = 500 + chance(60000);
                const bool solve = roll < 26;
                what = std::string(solve ? "clear " : "play ") + pkg + " #" + std::to_string(index) + " in " +
                       std::to_string(ms);
                SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
                play(pkg, index, ms, solve);
            } else if (roll < 40) {
                what = "save";
                game()->save(chance(2) ? "" : kPackages[0]);
            } else if (roll < 50) {
                what = "load";
                load();
            } else if (roll < 55) {
                what = "sign in again";
                signInAgain();
            } else if (roll < 63) {
                what = "the other device commits before the next commit";
                faulty().beforeNextCommit([this] { otherDeviceCommits(); });
            } else if (roll < 70) {
                what = "reads fail";
                faulty().failReads(1 + chance(2));
            } else if (roll < 77) {
                what = "a commit fails";
                faulty().failCommits(1);
            } else if (roll < 87) {
                _diskFull = !_diskFull;
                what = _diskFull ? "the disk is full" : "space again";
            } else if (roll < 94) {
                what = "restart";
                startRun(_device);
            } else {
                what = "the other device";
                startRun(other());
            }
            settle();
            check("step " + std::to_string(step) + " (" + _device + ", " + what + ")");
        }
        // Space again and no faults: a sync of each device, then of the first again.
        _diskFull = false;
        for (const std::string device : {"phone", "tablet", "phone"}) {
            startRun(device);
            load();
            settle();
            game()->save("");
            settle();
            check("sync " + device);
        }
        for (const std::string device : {"phone", "tablet"})
            EXPECT_EQ(storedBests(device), _ever) << device << " holds every best";
    }

    testing_support::CapturedLog _log;
    testing_support::TempDir _root;
    engine::test::Harness _h;
    std::shared_ptr<DesktopService> _service;
    std::mutex _faultyMutex;
    std::shared_ptr<testing_support::FaultyBackend> _faulty;
    std::atomic<bool> _diskFull{false};
    std::string _device;
    std::map<std::string, std::vector<std::string>> _keys;
    Bests _ever;
    std::map<std::string, Bests> _last;
};

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

TEST_P(CloudSaveSequenceThreads, EveryOrderOfEventsKeepsEveryBest) {
    runSequence(static_cast<unsigned>(GetParam()), envInt("PULO_SEQUENCE_STEPS", 200));
}

// Seeds 1 to PULO_SEQUENCE_SEEDS (3 by default).
INSTANTIATE_TEST_SUITE_P(Seeds, CloudSaveSequenceThreads,
                         ::testing::Range(1, 1 + std::max(1, envInt("PULO_SEQUENCE_SEEDS", 3))));

}  // namespace
