// Launch time and peak memory of the app against an empty scene on the same engine, both as
// whole processes run in turn (app, empty, app, empty ...) so that a drift of the machine's speed
// moves both sides of a pair alike. Per pair: the wall time from the start of the process to its
// exit and the process's peak resident memory, as the kernel accounts for the reaped child.
// Reported: the medians of each side and the median of the pair ratios.
//   launch: app_launch title (ends at the first title frame) against empty_scene
//   memory: app_launch board (title, package browser, a 30 x 30 board) against empty_scene
//   floor:  empty_scene sprite (one textured sprite: the driver's first shader) against empty_scene,
//           time and memory, for what any frame with a picture costs beyond the empty scene
//   +curl:  empty_scene sprite-curl (the same with libcurl loaded and set up, as the app's
//           downloads need it from its second frame on) against empty_scene, time and memory
// Given a second app_launch (another build's), each round runs app, other, empty in turn and
// also reports the other's figures and the median of app / other, for a before-and-after in one run.
// Usage: bench_launch [PAIRS [OTHER_APP_LAUNCH]]   (default 11)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double seconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

// Next to this program.
std::string sibling(const char* argv0, const char* name) {
    return (std::filesystem::path(argv0).parent_path() / name).string();
}

Run run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run r;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return r;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakMiB = usage.ru_maxrss / 1024.0;  // KiB on Linux
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// False when a run failed.
// The app's writable directory is emptied before each of its runs: every run is a first launch.
bool pairs(const char* what, const std::vector<std::string>& app, const std::vector<std::string>& other,
           const std::string& writable, const std::vector<std::string>& empty, int count, bool memory) {
    std::vector<double> a, o, b, ratio, otherRatio, appToOther;
    std::error_code error;
    auto value = [memory](const Run& r) { return memory ? r.peakMiB : r.seconds * 1000; };
    std::filesystem::remove_all(writable, error);
    run(app);  // warm-up: file caches, shader caches
    if (!other.empty()) {
        std::filesystem::remove_all(writable, error);
        run(other);
    }
    run(empty);
    for (int i = 0; i < count; ++i) {
        std::filesystem::remove_all(writable, error);
        const Run ra = run(app);
        Run ro;
        ro.ok = true;
        if (!other.empty()) {
            std::filesystem::remove_all(writable, error);
            ro = run(other);
        }
        const Run rb = run(empty);
        if (!ra.ok || !ro.ok || !rb.ok) {
            std::fprintf(stderr, "bench_launch: %s run %d failed (app %d, other %d, empty %d)\n", what, i,
                         ra.ok, ro.ok, rb.ok);
            return false;
        }
        a.push_back(value(ra));
        b.push_back(value(rb));
        ratio.push_back(value(ra) / value(rb));
        if (!other.empty()) {
            o.push_back(value(ro));
            otherRatio.push_back(value(ro) / value(rb));
            appToOther.push_back(value(ra) / value(ro));
        }
    }
    const char* unit = memory ? "MiB peak" : "ms";
    std::printf("%-7s app %8.1f %s   empty scene %8.1f %s   ratio %.2f (median of %d pairs)\n", what,
                median(a), unit, median(b), unit, median(ratio), count);
    if (!other.empty()) {
        std::printf("%-7s other %6.1f %s   ratio %.2f to the empty scene   app / other %.2f\n", "", median(o),
                    unit, median(otherRatio), median(appToOther));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const std::string appLaunch = sibling(argv[0], "app_launch");
    const std::string emptyScene = sibling(argv[0], "empty_scene");
    std::error_code error;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(error) / "bench_launch";
    const std::string otherLaunch = argc > 2 ? argv[2] : "";
    bool ok = true;
    const std::string writable = (dir / "writable").string();
    auto other = [&](const char* mode) {
        return otherLaunch.empty() ? std::vector<std::string>{}
                                   : std::vector<std::string>{otherLaunch, mode, writable};
    };
    ok = pairs("launch", {appLaunch, "title", writable}, other("title"), writable, {emptyScene}, count,
               false) &&
         ok;
    ok = pairs("memory", {appLaunch, "board", writable}, other("board"), writable, {emptyScene}, count,
               true) &&
         ok;
    const std::string floorDir = (dir / "floor").string();
    ok = pairs("floor", {emptyScene, "sprite"}, {}, floorDir, {emptyScene}, count, false) && ok;
    ok = pairs("floor", {emptyScene, "sprite"}, {}, floorDir, {emptyScene}, count, true) && ok;
    ok = pairs("+curl", {emptyScene, "sprite-curl"}, {}, floorDir, {emptyScene}, count, false) && ok;
    ok = pairs("+curl", {emptyScene, "sprite-curl"}, {}, floorDir, {emptyScene}, count, true) && ok;
    std::filesystem::remove_all(dir, error);
    return ok ? 0 : 1;
}
