/*
 * Runs a Python HTTP server as a child process and talks to it with blocking libcurl requests. The
 * constructor reads the child's port from a pipe, and every URL is built from that port. Requests
 * under /_control go through the same get() as any other path. A failed start throws nothing: the
 * port stays 0, which isRunning() reports, so callers check that first.
 */
#include "tests/support/TestServer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"

extern char** environ;

namespace testing_support {

namespace {

// libcurl may deliver one body in several pieces, so each is appended; returning any other count
// would abort the transfer.
size_t appendToString(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// Reads the "PORT <n>" line the script prints once it listens.
int readPort(int fd, int timeoutMs) {
    std::string line;
    // One deadline covers all reads, so a line arriving in pieces does not restart the wait.
    // Timeout, end of file and unexpected text all give 0.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (line.find('\n') == std::string::npos) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) return 0;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) return 0;
        char buf[64];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return 0;
        line.append(buf, static_cast<size_t>(n));
    }
    int port = 0;
    if (std::sscanf(line.c_str(), "PORT %d", &port) != 1) return 0;
    return port;
}

}  // namespace

std::string TestServer::defaultRoot() {
    return std::string(PULO_SOURCE_DIR) + "/tests/server/files";
}

TestServer::TestServer(const std::string& root) {
    int fds[2];
    if (::pipe(fds) != 0) {
        engine::log("test server: pipe failed");
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string script = std::string(PULO_SOURCE_DIR) + "/tests/server/server.py";
    std::vector<std::string> args = {"python3", script, "--root", root};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // argv points into the strings of args, so args must stay unchanged until the spawn returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        engine::log("test server: cannot start python3 (%d)", rc);
        ::close(fds[0]);
        return;
    }
    // Stored before the wait for the port, so the destructor also stops a child that never
    // reported one.
    _pid = pid;
    // The parent's write end is closed by now, so a child that exits early ends the read at once,
    // not after 15 s.
    _port = readPort(fds[0], 15000);
    ::close(fds[0]);
    if (_port <= 0) engine::log("test server: no port reported");
}

TestServer::~TestServer() {
    // kill() with -1 would signal every process this user may signal, so no child means no call.
    if (_pid <= 0) return;
    ::kill(_pid, SIGTERM);
    int status = 0;
    ::waitpid(_pid, &status, 0);
}

std::string TestServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(_port);
}

std::string TestServer::get(const std::string& path) const {
    std::string body;
    CURL* curl = curl_easy_init();
    if (!curl) return body;
    std::string u = url(path);
    curl_easy_setopt(curl, CURLOPT_URL, u.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendToString);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    CURLcode res = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // A partial body or an error page is dropped too; callers see "" for any failure as well as
    // for an empty file.
    if (res != CURLE_OK || status != 200) body.clear();
    return body;
}

bool TestServer::setFault(const std::string& path, const std::string& kind) {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    // Escaping keeps "&" or "?" inside its own parameter: "/a&b" is sent as "%2Fa%26b".
    char* p = curl_easy_escape(curl, path.c_str(), static_cast<int>(path.size()));
    char* k = curl_easy_escape(curl, kind.c_str(), static_cast<int>(kind.size()));
    std::string query = std::string("/_control/fault?path=") + (p ? p : "") + "&kind=" + (k ? k : "");
    curl_free(p);
    curl_free(k);
    curl_easy_cleanup(curl);
    return get(query) == "ok";
}

std::string TestServer::requestsJson() const {
    return get("/_control/requests");
}

}  // namespace testing_support
