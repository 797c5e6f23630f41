/*
 * Runs each download or post on a detached thread and brings the outcome back to the main thread
 * as a queued closure. A request first counts itself in _threadCount, which keeps messageLoop
 * scheduled, and then starts its worker. The worker fills a shared Response through curl's
 * callbacks; a download's body collects in a temporary file that replaces the target only after a
 * complete 200 answer. A worker must enqueue its closure before it lowers the count, or the loop
 * could stop with a result still waiting. _mutex guards the queue, the count and the scheduled
 * flag.
 */
#include "Classes/Downloader.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <thread>
#include <vector>

#include "BuildSettings.h"
#include "Classes/logic/CurlLibrary.h"
#include "Classes/logic/PackageName.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/TextureCache.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace {

// Read by the worker threads.
std::atomic<long> s_timeoutMs{10000};
constexpr const char* kUserAgent = "android";
constexpr const char* kLoopKey = "Downloader::messageLoop";
// What one transfer may bring, by what it fetches: many times the real files, yet bounded, so a
// broken or hostile server can fill neither the disk nor the memory.
constexpr curl_off_t kMaxDocumentBytes = 4 << 20;  // ".json": the catalogue, the ad settings
constexpr curl_off_t kMaxArchiveBytes = 64 << 20;  // ".pkg": puzzle packages
constexpr curl_off_t kMaxOtherBytes = 8 << 20;     // icons, banners and anything else
constexpr curl_off_t kMaxPostBytes = 4 << 20;      // a post's answer, held in memory
constexpr const char* kCaBundle = "/etc/ssl/certs/ca-certificates.crt";

// The body of one download goes to a temporary file beside the target until it is known complete.
struct DownloadTarget {
    std::shared_ptr<Downloader::Response> response;
    CURL* curl = nullptr;
    curl_off_t maxBytes = 0;
    // Body bytes accepted so far, summed over the calls of write_to_file; it never exceeds
    // maxBytes.
    curl_off_t received = 0;
    // Empty means there is no temporary file to rename or remove.
    std::string tempPath;
    // Tells a failed open from an empty body, since both leave response->file null.
    bool openFailed = false;
    bool writeFailed = false;
};

bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

curl_off_t maxBytesFor(const std::string& path) {
    if (endsWith(path, ".json")) return kMaxDocumentBytes;
    if (endsWith(path, ".pkg")) return kMaxArchiveBytes;
    return kMaxOtherBytes;
}

// Keeps the trailing slash so that a name can be appended directly: "/a/b.pkg" gives "/a/", and
// "b.pkg" gives an empty string.
std::string dirName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Bytes an unprivileged process may still write in dir; -1 when unknown.
long long freeBytesIn(const std::string& dir) {
    struct statvfs vfs {};
    if (::statvfs(dir.empty() ? "." : dir.c_str(), &vfs) != 0) return -1;
    // f_bavail counts blocks of f_frsize bytes; widening both first keeps the product from
    // overflowing where these types have 32 bits.
    return static_cast<long long>(vfs.f_bavail) * static_cast<long long>(vfs.f_frsize);
}

// Before the first byte: the body the server announces (the size cap when it announces none)
// must fit on the disk beside the stored copy.
bool roomForBody(const DownloadTarget& target) {
    // Stays negative when the server announces no length, which selects the size cap below.
    curl_off_t length = -1;
    CurlLibrary::api().easy_getinfo(target.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    long long needed = length >= 0 ? length : target.maxBytes;
    long long available = freeBytesIn(dirName(target.response->path));
    // When the free space is unknown the download goes ahead, and a full disk then shows up as a
    // failed write or close.
    return available < 0 || available >= needed;
}

// Temporary files are "<prefix><name>.XXXXXX" (mkstemp's six letters).
constexpr const char* kTemporaryPrefix = ".download-";

// Opens a fresh temporary file next to target; its name starts with "." so no server-chosen name
// can ever be the same.
FILE* openTempBeside(const std::string& target, std::string& tempPath) {
    std::string name = target.substr(dirName(target).size());
    // For "/data/a.json" the template is "/data/.download-a.json.XXXXXX". Staying in the target's
    // directory keeps both names on one file system, which the later rename needs.
    std::string tmpl = dirName(target) + kTemporaryPrefix + name + ".XXXXXX";
    // mkstemp writes the chosen letters over the X's, so it needs a writable, terminated buffer.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "wb");
    // fdopen takes over the descriptor only on success; on failure both the descriptor and the
    // file already created have to go here.
    if (!f) {
        ::close(fd);
        ::unlink(buf.data());
        return nullptr;
    }
    tempPath = buf.data();
    return f;
}

// libcurl calls this for each chunk of the body; a return value other than the chunk's size ends
// the transfer with an error.
size_t write_to_file(char* data, size_t size, size_t count, void* userdata) {
    auto* target = static_cast<DownloadTarget*>(userdata);
    Downloader::Response& response = *target->response;
    size_t bytes = size * count;
    // Comparing with what is left avoids a sum that could overflow. With a cap of 8388608 and
    // 8388000 bytes received, a chunk of 608 is accepted and one of 609 is refused.
    if (static_cast<curl_off_t>(bytes) > target->maxBytes - target->received) {
        engine::log("download too large: %s", response.path.c_str());
        return 0;  // aborts the transfer with a write error
    }
    target->received += static_cast<curl_off_t>(bytes);
    // The space check and the opening wait for the first chunk, so an answer without a body, such
    // as a 304, creates no file.
    if (!response.file) {
        if (!roomForBody(*target)) {
            engine::log("not enough space for %s", response.path.c_str());
            return 0;
        }
        response.file = openTempBeside(response.path, target->tempPath);
        if (!response.file) {
            target->openFailed = true;
            return static_cast<size_t>(-1);  // aborts the transfer with a write error
        }
    }
    // stdio buffers the data, so a full disk may not show here but at the fclose in the worker,
    // which is checked too.
    size_t written = std::fwrite(data, 1, bytes, response.file);
    if (written != bytes) target->writeFailed = true;
    return written;
}

size_t write_to_body(char* data, size_t size, size_t count, void* userdata) {
    auto* response = static_cast<Downloader::Response*>(userdata);
    size_t bytes = size * count;
    // The body's own size serves as the running count, so no separate counter is needed.
    if (static_cast<curl_off_t>(bytes) > kMaxPostBytes - static_cast<curl_off_t>(response->body.size())) {
        engine::log("post answer too large");
        return 0;
    }
    // An exception must not unwind through libcurl's C frames, so it is turned into a short
    // return.
    try {
        response->body.append(data, bytes);
    } catch (const std::exception&) {
        return 0;  // out of memory: abort the transfer rather than the process
    }
    return bytes;
}

// isspace is undefined for negative values, hence the cast to unsigned char here and in rtrim.
void ltrim(std::string& s) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    s.erase(0, i);
}

void rtrim(std::string& s) {
    size_t n = s.size();
    while (n > 0 && std::isspace(static_cast<unsigned char>(s[n - 1]))) --n;
    s.erase(n);
}

void trim(std::string& s) {
    rtrim(s);
    ltrim(s);
}

// A decimal length within [0, LLONG_MAX]; -1 for anything else.
long long parseContentLength(const std::string& text) {
    if (text.empty()) return -1;
    // strtoll alone would accept a sign or leading blanks; this check turns "-5", "+5" and " 5"
    // into -1.
    for (char c : text)
        if (c < '0' || c > '9') return -1;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // spoil a good number. Twenty nines pass the digit check and are caught by ERANGE.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE || end == nullptr || *end != '\0') return -1;
    return v;
}

// Called once per header line of a post's answer. It reports the line as consumed whatever it
// holds, because the length found here merely sizes the buffer in advance.
size_t recv_header(char* data, size_t size, size_t count, void* userdata) {
    auto* response = static_cast<Downloader::Response*>(userdata);
    size_t bytes = size * count;
    try {
        std::string line(data, bytes);
        auto colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            std::string value = line.substr(colon + 1);
            // The line still carries its line ending: "Content-Length: 1200\r\n" becomes
            // "Content-Length" and "1200" after trimming.
            trim(name);
            trim(value);
            if (name == "Content-Length") {
                long long length = parseContentLength(value);
                // Zero and the -1 of an unreadable length reserve nothing, and a huge announcement
                // reserves no more than the cap.
                if (length > 0)
                    response->body.reserve(
                        static_cast<size_t>(length < kMaxPostBytes ? length : kMaxPostBytes));
            }
        }
    } catch (const std::exception&) {
        // The reserve is only a hint.
    }
    return bytes;
}

}  // namespace

void Downloader::setTimeout(std::chrono::milliseconds timeout) {
    s_timeoutMs = static_cast<long>(timeout.count());
}

std::chrono::milliseconds Downloader::getTimeout() {
    return std::chrono::milliseconds(s_timeoutMs.load());
}

namespace {

// Settings every request shares.
void setCommonOptions(CURL* curl, const std::string& url) {
    CurlLibrary::api().easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The time-out bounds connecting and a stall (under a byte a second for that long), not the
    // whole transfer: a large archive on a slow link may take as long as it keeps moving.
    long timeoutMs = s_timeoutMs.load();
    CurlLibrary::api().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    CurlLibrary::api().easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl counts the stall in whole seconds, so the time is rounded up: 10000 ms gives 10,
    // 1500 ms gives 2. The minimum of 1 matters because 0 would switch the stall check off.
    CurlLibrary::api().easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, (timeoutMs + 999) / 1000));
    CurlLibrary::api().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // worker threads
    CurlLibrary::api().easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    // Addresses come from downloaded files too: only the web's schemes, never file:// and the like.
    CurlLibrary::api().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // The first option checks who issued the certificate, the second that it names the host being
    // contacted; the connection needs both to hold.
    CurlLibrary::api().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    CurlLibrary::api().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Naming a bundle that cannot be read would make https requests fail, so without it libcurl
    // keeps its built-in default.
    if (::access(kCaBundle, R_OK) == 0) CurlLibrary::api().easy_setopt(curl, CURLOPT_CAINFO, kCaBundle);
}

bool isRegularFile(const std::string& path, struct stat* st) {
    // lstat does not follow links, so a symbolic link at the path does not count as a stored file.
    return ::lstat(path.c_str(), st) == 0 && S_ISREG(st->st_mode);
}

// "%a, %d %b %Y %H:%M:%S GMT" in English whatever the C locale.
std::string httpDate(time_t t) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm tm {};
    if (!::gmtime_r(&t, &tm)) return std::string();
    char buf[64];
    // Time 0 gives "Thu, 01 Jan 1970 00:00:00 GMT"; strftime would take the day and month names
    // from the locale.
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday % 7], tm.tm_mday,
                  kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

}  // namespace

Downloader* Downloader::getInstance() {
    static Downloader* instance = new Downloader();
    return instance;
}

Downloader::Downloader() = default;

Downloader::~Downloader() = default;

std::string Downloader::getServerUrl() {
    const char* env = std::getenv("PULO_SERVER_URL");
    // A variable that is set but empty counts as unset.
    std::string url = (env && *env) ? env : PULO_SERVER_URL_DEFAULT;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

int Downloader::getThreadCount() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _threadCount;
}

bool Downloader::deferUntilDrawn(std::function<void()> retry) {
    // Once libcurl is open its cost has been paid, so there is nothing left to put off.
    if (!_mayDeferStart || CurlLibrary::isOpen()) return false;
    engine::Director* director = engine::Director::getInstance();
    if (director->getTotalFrames() > 0) {
        _mayDeferStart = false;
        return false;
    }
    incThreadCount();
    director->getScheduler()->performFunctionInMainThread([this, retry = std::move(retry)] {
        // Cleared before the retry, which comes through this method again and would otherwise be
        // put off once more.
        _mayDeferStart = false;
        retry();  // counted again before the wait's count goes
        decThreadCount();
    });
    return true;
}

void Downloader::download(const std::string& url, Callback callback) {
    // The closure holds copies, as the caller's url may be gone by the time it runs.
    if (deferUntilDrawn([this, url, callback] { download(url, callback); })) return;
    std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    std::string name = PackageName::lastPathSegment(url);
    std::string path = writable + name;
    if (!PackageName::isSafeFileName(name)) {
        // An empty name would be the directory itself; anything else could reach outside it or
        // onto a file the game keeps for itself.
        engine::log("download refused, bad file name: %s", url.c_str());
        failAtOnce(path, std::move(callback));
        return;
    }

    std::string header;
    struct stat st {};
    bool haveStoredCopy = isRegularFile(path, &st);
    // The file's modification time is the server's own, set by the worker after an earlier
    // download, so the server compares its own dates and the device's clock plays no part.
    if (haveStoredCopy) header = "If-Modified-Since: " + httpDate(st.st_mtime);
    engine::log("download: %s\n      --> %s (%s)", url.c_str(), path.c_str(), header.c_str());
    // Opened here, before a thread exists, because the worker goes straight to api() without
    // checking.
    if (!CurlLibrary::get()) {
        engine::log("download failed: libcurl cannot be opened");
        failAtOnce(path, std::move(callback));
        return;
    }

    // Counted before the thread starts, since a fast worker could otherwise lower the count first.
    incThreadCount();
    try {
        // The callback is copied, not moved, into the thread: if the thread cannot start, the
        // handler below still needs it to report the failure.
        std::thread(&Downloader::downloadWorkerLambda, url, header, path, haveStoredCopy, callback).detach();
    } catch (const std::exception& e) {
        engine::log("cannot start download thread: %s", e.what());
        decThreadCount();
        failAtOnce(path, std::move(callback));
    }
}

// Raises the count to get messageLoop scheduled, queues the callback with ok false and status 0,
// and lowers the count again. The callback therefore never runs inside the caller's own call.
void Downloader::failAtOnce(const std::string& path, Callback callback) {
    incThreadCount();
    auto response = std::make_shared<Response>();
    response->path = path;
    if (callback) enqueue([callback = std::move(callback), response]() { callback(false, response); });
    decThreadCount();
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the worker thread owns its copies
void Downloader::downloadWorkerLambda(std::string url, std::string header, std::string path,
                                      bool haveStoredCopy, Callback callback) {
    auto response = std::make_shared<Response>();
    response->path = path;
    bool ok = false;
    bool replaced = false;
    CURL* curl = CurlLibrary::api().easy_init();
    if (curl) {
        // curl holds a plain pointer to this local; that works because easy_perform returns only
        // when the transfer is over.
        DownloadTarget target;
        target.response = response;
        target.curl = curl;
        target.maxBytes = maxBytesFor(path);
        struct curl_slist* headers = nullptr;
        if (!header.empty()) {
            headers = CurlLibrary::api().slist_append(nullptr, header.c_str());
            CurlLibrary::api().easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        }
        setCommonOptions(curl, url);
        CurlLibrary::api().easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_to_file);
        CurlLibrary::api().easy_setopt(curl, CURLOPT_WRITEDATA, &target);
        CurlLibrary::api().easy_setopt(curl, CURLOPT_FILETIME, 1L);
        // Lets libcurl refuse a body whose announced size is too large before any of it arrives;
        // write_to_file enforces the same cap when no size is announced.
        CurlLibrary::api().easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, target.maxBytes);

        long fileTime = -1;
        CURLcode res = CurlLibrary::api().easy_perform(curl);
        if (res == CURLE_OK) {
            long code = 0;
            CurlLibrary::api().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
            response->status = static_cast<int>(code);
            CurlLibrary::api().easy_getinfo(curl, CURLINFO_FILETIME, &fileTime);
        } else {
            engine::log("cURL error(%d): %s", static_cast<int>(res), CurlLibrary::api().easy_strerror(res));
        }

        // An error page, such as a 404 with a body, is also written to the temporary file, but it
        // is not complete in this sense and gets deleted below.
        bool complete = res == CURLE_OK && response->status == 200;
        if (response->file) {
            // The value stays: it tells the callback a body was written (the handle is closed).
            if (std::fclose(response->file) != 0) target.writeFailed = true;
        } else if (complete && !target.openFailed) {
            // A complete empty body: the file becomes empty.
            FILE* f = openTempBeside(path, target.tempPath);
            // No chunk arrived, so write_to_file opened nothing; the empty file made here goes
            // through the same rename as any other.
            if (!f || std::fclose(f) != 0) target.writeFailed = true;
        } else if (response->status != 304) {
            engine::log("cannot write file: %s", path.c_str());
        }

        if (complete && !target.writeFailed && !target.tempPath.empty()) {
            // rename swaps the file in one step: a reader finds the old content or the new, and a
            // failure leaves the stored copy as it was.
            if (std::rename(target.tempPath.c_str(), path.c_str()) == 0) {
                // Cleared so that the unlink below has nothing to remove after a successful
                // rename.
                target.tempPath.clear();
                ok = true;
                replaced = true;
            } else {
                engine::log("cannot rename %s to %s", target.tempPath.c_str(), path.c_str());
            }
        } else if (complete) {
            engine::log("cannot write file: %s", path.c_str());
        }
        // Reached with a name still set after an aborted transfer, an error page, a failed write
        // or a failed rename.
        if (!target.tempPath.empty()) ::unlink(target.tempPath.c_str());

        if (res == CURLE_OK && response->status == 304) {
            // Only a copy we asked about can be current.
            struct stat st {};
            // The file is looked at again because it may have been removed while the request was
            // running.
            ok = haveStoredCopy && isRegularFile(path, &st);
        }

        // curl uses the list without copying it, so it has to outlive easy_perform. The call
        // accepts null when no header was set.
        CurlLibrary::api().slist_free_all(headers);
        CurlLibrary::api().easy_cleanup(curl);

        // Done after the rename so that it dates the final file; this is the time the next request
        // sends as If-Modified-Since. A server that gives no date leaves fileTime at -1, and the
        // file keeps its own time.
        if (ok && fileTime > 0) {
            struct utimbuf times;
            times.actime = static_cast<time_t>(fileTime);
            times.modtime = static_cast<time_t>(fileTime);
            if (::utime(path.c_str(), &times) != 0)
                engine::log("cannot utime(%s, %ld)", path.c_str(), fileTime);
        }
    }

    // The response belongs to the main thread once it is queued.
    long status = response->status;
    Downloader* self = getInstance();
    // A replaced file needs a trip to the main thread even without a callback, because the texture
    // cache is updated there.
    if (callback || replaced) {
        self->enqueue([callback = std::move(callback), ok, replaced, response]() {
            // A picture shown from now on comes from the new file, not the cached old one.
            if (replaced) engine::TextureCache::getInstance()->removeTextureForKey(response->path);
            if (callback) callback(ok, response);
        });
    }
    engine::log("download done(%ld): %s", status, path.c_str());
    self->decThreadCount();
}

void Downloader::post(const std::string& url, const std::map<std::string, std::string>& form,
                      Callback callback) {
    if (deferUntilDrawn([this, url, form, callback] { post(url, form, callback); })) return;
    engine::log("post: %s", url.c_str());
    if (!CurlLibrary::get()) {
        engine::log("post failed: libcurl cannot be opened");
        failAtOnce(std::string(), std::move(callback));
        return;
    }
    // As in download(), the count goes up before the thread starts and comes down again if it
    // cannot.
    incThreadCount();
    try {
        std::thread(&Downloader::postWorkerLambda, url, form, callback).detach();
    } catch (const std::exception& e) {
        engine::log("cannot start post thread: %s", e.what());
        decThreadCount();
        failAtOnce(std::string(), std::move(callback));
    }
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the worker thread owns its copies
void Downloader::postWorkerLambda(std::string url, std::map<std::string, std::string> form,
                                  Callback callback) {
    auto response = std::make_shared<Response>();
    CURL* curl = CurlLibrary::api().easy_init();
    if (curl) {
        std::string fields;
        for (const auto& entry : form) {
            char* key = CurlLibrary::api().easy_escape(curl, entry.first.c_str(),
                                                       static_cast<int>(entry.first.size()));
            char* value = CurlLibrary::api().easy_escape(curl, entry.second.c_str(),
                                                         static_cast<int>(entry.second.size()));
            ENGINE_ASSERT(key && value, "curl_easy_escape");
            // A pair that could not be escaped is left out of the form.
            if (key && value) {
                fields += key;
                fields += "=";
                fields += value;
                // Every pair ends in "&", the last one too: a = "1 2" and b = "x" give
                // "a=1%202&b=x&".
                fields += "&";
            }
            // These strings were allocated by libcurl, so they go back through its own free, which
            // accepts null.
            CurlLibrary::api().free(key);
            CurlLibrary::api().free(value);
        }
        setCommonOptions(curl, url);
        CurlLibrary::api().easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(fields.size()));
        // curl keeps this pointer without copying the text, so fields must stay alive and
        // unchanged until easy_perform returns.
        CurlLibrary::api().easy_setopt(curl, CURLOPT_POSTFIELDS, fields.c_str());
        CurlLibrary::api().easy_setopt(curl, CURLOPT_HEADERFUNCTION, recv_header);
        CurlLibrary::api().easy_setopt(curl, CURLOPT_HEADERDATA, response.get());
        CurlLibrary::api().easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_to_body);
        CurlLibrary::api().easy_setopt(curl, CURLOPT_WRITEDATA, response.get());
        CurlLibrary::api().easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, kMaxPostBytes);
        CURLcode res = CurlLibrary::api().easy_perform(curl);
        if (res == CURLE_OK) {
            long code = 0;
            CurlLibrary::api().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
            response->status = static_cast<int>(code);
        } else {
            engine::log("cURL error(%d): %s", static_cast<int>(res), CurlLibrary::api().easy_strerror(res));
        }
        CurlLibrary::api().easy_cleanup(curl);
    }

    long status = response->status;
    // A post sends no If-Modified-Since, so unlike a download it has no second status that counts
    // as success.
    bool ok = status == 200;
    Downloader* self = getInstance();
    if (callback) self->enqueue([callback = std::move(callback), ok, response]() { callback(ok, response); });
    engine::log("post done(%ld): %s", status, url.c_str());
    self->decThreadCount();
}

void Downloader::incThreadCount() {
    std::lock_guard<std::mutex> lock(_mutex);
    ++_threadCount;
    // A director made afresh (tests) has lost the loop even though the flag is still set.
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // The check shares the lock with messageLoop's decision to stop, so a new request either finds
    // the loop still scheduled or schedules it again.
    if (!_scheduled || !scheduler->isScheduled(kLoopKey, this)) {
        _scheduled = true;
        scheduler->schedule([this](float dt) { messageLoop(dt); }, this, 0.f, false, kLoopKey);
    }
}

void Downloader::decThreadCount() {
    std::lock_guard<std::mutex> lock(_mutex);
    --_threadCount;
}

void Downloader::enqueue(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(_mutex);
    _queue.push_back(std::move(task));
}

void Downloader::messageLoop(float) {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Taking the whole queue at once keeps the lock short; tasks queued from here on wait for
        // the next pass.
        batch.swap(_queue);
        // With the count at zero, and read under the same lock as the swap, the finished workers'
        // results are already in this batch, so stopping loses none of them.
        if (_threadCount == 0) {
            _scheduled = false;
            engine::Director::getInstance()->getScheduler()->unschedule(kLoopKey, this);
        }
    }
    // The tasks run without the lock: a callback may start another request, which takes _mutex
    // again and would deadlock.
    for (auto& task : batch) {
        // One callback that throws does not keep the rest of the batch from running.
        try {
            task();
        } catch (const std::exception& e) {
            engine::log("download callback failed: %s", e.what());
        }
    }
}

int Downloader::removeStaleTemporaryFiles() {
    const std::string folder = engine::FileUtils::getInstance()->getWritablePath();
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened counts as nothing removed.
    if (!dir) return 0;
    const size_t prefix = std::strlen(kTemporaryPrefix);
    int removed = 0;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const size_t dot = name.rfind('.');
        // The name must have the prefix, something after it, and a last dot followed by exactly
        // six characters. ".download-a.json.Ab12Cd" has its last dot at 16 and a length of 23, so
        // it matches; ".download-a.json" does not.
        if (name.compare(0, prefix, kTemporaryPrefix) != 0 || dot <= prefix || name.size() != dot + 7)
            continue;
        const std::string full = folder + name;
        struct stat st;
        // Directories and symbolic links with a matching name are left alone.
        if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(full.c_str()) == 0) {
            ++removed;
            engine::log("removed a stale download: %s", full.c_str());
        }
    }
    ::closedir(dir);
    return removed;
}
