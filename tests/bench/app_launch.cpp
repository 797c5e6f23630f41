// The app as the desktop app starts it, on an offscreen view, for bench_launch: `title` ends the
// process once the first title frame is drawn; `board` goes on as a player does, to the package
// browser and into the 30 x 30 puzzle of a package that comes with the app, and ends after a
// second of play-screen frames.
#include <cstdio>
#include <string>

#include "tests/bench/OffscreenApp.h"

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "title" && mode != "board") {
        std::fprintf(stderr, "usage: app_launch title|board WRITABLE_DIR\n");
        return 2;
    }
    if (!bench::launchApp(argv[2])) return 1;
    std::printf("first title frame\n");
    if (mode == "title") return 0;
    bench::frames(30);
    if (!bench::openBoard(bench::kBoardPackage, bench::kBoardPuzzle)) return 1;
    bench::frames(60);
    glFinish();
    std::printf("board frames\n");
    return 0;
}
