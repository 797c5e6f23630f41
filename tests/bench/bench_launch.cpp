// Launch time and peak memory of the app against an empty scene on the same engine, both as
// whole processes run in turn (app, empty, app, empty ...) so that a drift of the machine's speed
// moves both sides of a pair alike. Per pair: the wall time from the start of the process to its
// exit and the process's peak resident memory, as the kernel accounts for the reaped child.
// Reported: the medians of each side and the median of the pair ratios.
//   launch: app_launch title (ends at the first title frame) against empty_scene
//   memory: app_launch board (title, package browser, a 30 x 30 board) against empty_scene
// Usage: bench_launch [PAIRS]   (default 11)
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
bool pairs(const char* what, const std::vector<std::string>& app, const std::string& writable,
           const std::vector<std::string>& empty, int count, bool memory) {
    std::vector<double> a, b, ratio;
    std::error_code error;
    std::filesystem::remove_all(writable, error);
    run(app);  // warm-up: file caches, shader caches
    run(empty);
    for (int i = 0; i < count; ++i) {
        std::filesystem::remove_all(writable, error);
        const Run ra = run(app);
        const Run rb = run(empty);
        if (!ra.ok || !rb.ok) {
            std::fprintf(stderr, "bench_launch: %s run %d failed (app %d, empty %d)\n", what, i, ra.ok,
                         rb.ok);
            return false;
        }
        const double va = memory ? ra.peakMiB : ra.seconds * 1000,
                     vb = memory ? rb.peakMiB : rb.seconds * 1000;
        a.push_back(va);
        b.push_back(vb);
        ratio.push_back(va / vb);
    }
    const char* unit = memory ? "MiB peak" : "ms";
    std::printf("%-7s app %8.1f %s   empty scene %8.1f %s   ratio %.2f (median of %d pairs)\n", what,
                median(a), unit, median(b), unit, median(ratio), count);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const std::string appLaunch = sibling(argv[0], "app_launch");
    const std::string emptyScene = sibling(argv[0], "empty_scene");
    std::error_code error;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(error) / "bench_launch";
    bool ok = true;
    const std::string writable = (dir / "writable").string();
    ok = pairs("launch", {appLaunch, "title", writable}, writable, {emptyScene}, count, false) && ok;
    ok = pairs("memory", {appLaunch, "board", writable}, writable, {emptyScene}, count, true) && ok;
    std::filesystem::remove_all(dir, error);
    return ok ? 0 : 1;
}
