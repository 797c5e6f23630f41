// An idle puzzle screen in the desktop's own frame loop, offscreen: frames drawn and process CPU
// time per idle second for the play screen and the puzzle maker, with battery saving on and off.
// With it on, an idle screen should draw nothing after its first frames and cost a small part of
// the CPU time it costs with it off.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "Classes/DrawScene.h"
#include "Classes/GameScene.h"
#include "Classes/MyResources.h"
#include "Classes/UserData.h"
#include "Classes/logic/PuzzleCode.h"
#include "desktop/DesktopPlatform.h"
#include "desktop/FramePacer.h"
#include "engine/Director.h"
#include "engine/GLViewOffscreen.h"
#include "engine/RenderMode.h"
#include "engine/Scene.h"
#include "engine/base/FileUtils.h"
#include "platform/JavaSide.h"

namespace {

// The values serve as benchmark arguments, as half of the key in results() and as the loop values
// in main.
enum Screen { PLAY = 0, MAKER = 1 };

// Both figures are per second of measured wall time, not per frame or per iteration.
struct Figures {
    double framesPerSecond = 0;
    double cpuMsPerSecond = 0;
};
// Keyed by screen and battery saving. BM_IdleScreen fills it and main reads it once the benchmarks
// are over; a case that was filtered out or skipped has no entry.
std::map<std::pair<int, bool>, Figures>& results() {
    static std::map<std::pair<int, bool>, Figures> r;
    return r;
}

// Counts the CPU time of all threads of the process, and time spent asleep adds nothing. Only the
// difference of two readings is used.
double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

engine::Scene* makeScreen(Screen screen) {
    if (screen == MAKER) return DrawScene::createScene(30);
    Board cells(30);
    // Paints three of every five cells in a row: in row 0 the remainders for columns 0 to 4 are 0,
    // 3, 1, 4, 2, so columns 0, 2 and 4 are filled.
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 30; ++c) cells.setCell(c, r, (r * 7 + c * 3) % 5 < 3 ? 1 : 0);
    return GameScene::createScene("user_puzzles", PuzzleCode::encode(cells), "", nullptr);
}

// The clock is checked only between frames, so the last frame can run past the end. That is why
// the caller measures the real wall time instead of dividing by the seconds it asked for.
void runFor(desktop::FramePacer& pacer, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) pacer.frame();
}

void BM_IdleScreen(benchmark::State& state) {
    const auto screen = static_cast<Screen>(state.range(0));
    const bool batterySaving = state.range(1) != 0;
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/bench_idle.XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetRoot(PULO_ASSET_DIR);
    files->setWritablePath(std::string(dir) + "/");
    engine::OffscreenGLView* view = engine::OffscreenGLView::create("Pulo", 720, 1280);
    if (!view) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    desktop::PlatformConfig config;
    config.writableDir = files->getWritablePath();
    config.windowSize = [](int* w, int* h) {
        *w = 720;
        *h = 1280;
    };
    desktop::installPlatform(config);
    engine::setRenderModeLookup([] { return platform::JavaSide::findSetRenderMode(); });
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(view);
    MyResources::getInstance();
    // Set before the screen is created, so the setting is already stored when the scene is built
    // and first run.
    UserData::getInstance()->setBatterySaving(batterySaving);
    engine::Scene* scene = makeScreen(screen);
    if (!scene) {
        state.SkipWithError("no screen");
        return;
    }
    director->runWithScene(scene);

    desktop::FramePacer pacer;
    Figures figures;
    for (auto _ : state) {
        // This second lies inside the timed iteration, so the time the library reports covers
        // about four seconds. The idle figures come from the readings taken after it.
        runFor(pacer, 1.0);  // entered and settled
        const unsigned int frames = director->getTotalFrames();
        const double cpu = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        runFor(pacer, 3.0);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // With 180 frames in 3.0 s this gives 60; 0.15 s of CPU time over the same span gives 50
        // ms per second below.
        figures.framesPerSecond = (director->getTotalFrames() - frames) / wall;
        figures.cpuMsPerSecond = (cpuSeconds() - cpu) * 1000 / wall;
    }
    state.counters["frames_per_idle_s"] = figures.framesPerSecond;
    state.counters["cpu_ms_per_idle_s"] = figures.cpuMsPerSecond;
    // A repeated run of the same case replaces the earlier figures.
    results()[{screen, batterySaving}] = figures;
    // Comes after the last use of the director's frame count, and lets the next case begin with a
    // new director.
    engine::Director::destroyInstance();
}
// One iteration is fixed because the body sets its own duration; otherwise the library could
// repeat it to reach its minimum time. Real time is used since an idle screen may use little CPU.
BENCHMARK(BM_IdleScreen)
    ->ArgNames({"screen", "battery_saving"})  // screen 0: play, 1: maker
    ->Args({PLAY, 0})
    ->Args({PLAY, 1})
    ->Args({MAKER, 0})
    ->Args({MAKER, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

// Written out in place of BENCHMARK_MAIN so that the table comparing the cases can be printed
// after the run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nidle screen      battery saving off        battery saving on         CPU on/off\n");
    for (int screen : {PLAY, MAKER}) {
        auto off = results().find({screen, false});
        auto on = results().find({screen, true});
        // A row needs both settings, so a screen with only one of them measured is left out.
        if (off == results().end() || on == results().end()) continue;
        // The last column is the CPU time with saving on as a share of that with it off: 50
        // against 200 ms/s prints 25.0 %. A zero off figure prints 0.0 instead of dividing by it.
        std::printf("%-16s %5.1f frames/s %6.1f ms/s  %5.1f frames/s %6.1f ms/s  %5.1f %%\n",
                    screen == PLAY ? "play screen" : "puzzle maker", off->second.framesPerSecond,
                    off->second.cpuMsPerSecond, on->second.framesPerSecond, on->second.cpuMsPerSecond,
                    off->second.cpuMsPerSecond > 0
                        ? 100 * on->second.cpuMsPerSecond / off->second.cpuMsPerSecond
                        : 0.0);
    }
    return 0;
}
