#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

// The asynchronous HTTP client. Each request runs on a detached worker thread of its own; the
// callback runs on the main thread (from messageLoop, scheduled while requests are in flight), in
// the order the requests finished.
class Downloader : public engine::Ref {
public:
    struct Response {
        int status = 0;    // 0 when no response was received
        std::string path;  // download: the local file; empty for a post
        // The handle that wrote the body, opened on its first byte; already closed when the
        // callback runs, so only its value may be used. Null when nothing was written.
        FILE* file = nullptr;
        std::string body;  // post: the response body
    };
    using Callback = std::function<void(bool ok, std::shared_ptr<Response> response)>;

    // Main thread, first use. Never destroyed: requests may still run on their workers when the
    // process ends.
    static Downloader* getInstance();

    // The maker's server base address (no trailing "/"): $PULO_SERVER_URL when set, else the
    // build setting.
    static std::string getServerUrl();

    // Removes the temporary files of downloads a kill cut short from the writable directory. Only
    // at launch, before any request can have one open. Returns how many went.
    static int removeStaleTemporaryFiles();

    // Fetches url into the writable directory under its last path segment, revalidating a stored
    // copy with If-Modified-Since. ok is true for 200 (the file was replaced by the complete body)
    // and for 304 (the stored copy is current). A body larger than its kind of file may be
    // (".json", ".pkg", anything else), or than the disk can hold, fails the download. Main thread.
    void download(const std::string& url, Callback callback);

    // Sends form as application/x-www-form-urlencoded; ok is true for 200. Main thread.
    void post(const std::string& url, const std::map<std::string, std::string>& form, Callback callback);

    // From the next request on, how long connecting may take and how long a transfer may stall
    // (10 s unless set; a stall is counted in whole seconds); tests shorten it so that a stalled
    // server costs them little.
    static void setTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds getTimeout();

    // Requests started and not yet finished on their worker (any thread).
    int getThreadCount();

    void messageLoop(float dt);
    void incThreadCount();
    void decThreadCount();
    void enqueue(std::function<void()> task);

private:
    Downloader();
    ~Downloader() override;

    // Delivers a failure without starting a worker (on the next frame, like any result).
    void failAtOnce(const std::string& path, Callback callback);
    // A request asked for before the first frame has been drawn (the title's, at launch) is
    // asked for again in the next frame, and counts as in flight meanwhile: libcurl is opened
    // when the first request starts, and that then costs the first frame nothing. Only the
    // requests of that first frame wait, and only once in a process. True when `retry` will run.
    bool deferUntilDrawn(std::function<void()> retry);
    static void downloadWorkerLambda(std::string url, std::string header, std::string path,
                                     bool haveStoredCopy, Callback callback);
    static void postWorkerLambda(std::string url, std::map<std::string, std::string> form, Callback callback);

    std::mutex _mutex;
    std::vector<std::function<void()>> _queue;
    int _threadCount = 0;
    bool _scheduled = false;
    bool _mayDeferStart = true;
};
