#pragma once

#include <sys/types.h>

#include <string>

namespace testing_support {

// The loopback HTTP server of tests/server/server.py, started on a free port of 127.0.0.1 for the
// lifetime of the object and stopped with it. It serves the files under `root` (by default the
// fixtures of tests/server/files) with Last-Modified and 304, plus scripted faults (see the
// script's header for the kinds).
class TestServer {
public:
    explicit TestServer(const std::string& root = defaultRoot());
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    static std::string defaultRoot();

    bool isRunning() const { return _port > 0; }
    int port() const { return _port; }
    // "http://127.0.0.1:<port>", no trailing "/".
    std::string baseUrl() const;
    // baseUrl() + path (path starts with "/").
    std::string url(const std::string& path) const { return baseUrl() + path; }

    // Scripts a fault for one path ("" clears it). False when the server did not confirm.
    bool setFault(const std::string& path, const std::string& kind);
    // Every request seen so far, as the server's JSON array of {method, path, headers, body}.
    std::string requestsJson() const;

private:
    std::string get(const std::string& path) const;

    pid_t _pid = -1;
    int _port = 0;
};

}  // namespace testing_support
