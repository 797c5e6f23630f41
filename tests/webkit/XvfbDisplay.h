/*
 * Starts a private Xvfb server for the test process and publishes its display through DISPLAY. The
 * constructor blocks until the server reports its number over a pipe, so xvfbDisplay() has to be
 * called before GTK or SDL opens a display. A failed start leaves the object without a display,
 * which isRunning() reports; the destructor terminates and reaps the child.
 */
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

// Xvfb on the first free display; DISPLAY points at it while the object lives. One per process:
// GTK keeps its connection to the first display it opened.
class XvfbDisplay {
public:
    XvfbDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd",  fd,          "-screen",
                                         "0",    "800x1000x24", "-nolisten", "tcp"};
        // These pointers borrow the strings in args, so args must stay unchanged until the spawn
        // returns.
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&_pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        std::string line;
        pollfd p{fds[0], POLLIN, 0};
        // The number may arrive in pieces, so reading goes on until the newline. One wait lasts at
        // most 20 s; a server that exits early closes the last write end, and read then returns 0.
        while (_pid > 0 && line.find('\n') == std::string::npos && ::poll(&p, 1, 20000) > 0) {
            char buf[32];
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<size_t>(n));
        }
        ::close(fds[0]);
        if (line.find('\n') == std::string::npos) return;
        // The server's "99\n" becomes ":99".
        _display = ":" + line.substr(0, line.find('\n'));
        setenv("DISPLAY", _display.c_str(), 1);
    }
    ~XvfbDisplay() {
        if (_pid <= 0) return;
        ::kill(_pid, SIGTERM);
        int status = 0;
        ::waitpid(_pid, &status, 0);
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool isRunning() const { return !_display.empty(); }

private:
    pid_t _pid = -1;
    std::string _display;
};

// The one display of the process, started on first use.
inline XvfbDisplay& xvfbDisplay() {
    static XvfbDisplay display;
    return display;
}

}  // namespace testing_support
