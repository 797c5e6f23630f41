/*
 * Loads libcurl at run time and publishes its functions as one table of pointers. The first get()
 * does the loading; isOpen() only looks at the result, so it is false until then. api()
 * dereferences the pointer untested and needs an earlier get() that returned non-null.
 */
#include "Classes/logic/CurlLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace CurlLibrary {

namespace {

std::once_flag s_once;
std::atomic<const Api*> s_api{nullptr};

template <typename F>
bool bind(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

const Api* open() {
    // Its own scope: the libraries it brings are not searched by later loads.
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    // Static, so the published pointer stays valid after open returns.
    static Api api;
    CURLcode (*globalInit)(long) = nullptr;
    // The chain stops at the first missing symbol, and a partly filled table is not published.
    const bool bound =
        bind(lib, "curl_global_init", globalInit) && bind(lib, "curl_easy_init", api.easy_init) &&
        bind(lib, "curl_easy_setopt", api.easy_setopt) && bind(lib, "curl_easy_perform", api.easy_perform) &&
        bind(lib, "curl_easy_getinfo", api.easy_getinfo) &&
        bind(lib, "curl_easy_cleanup", api.easy_cleanup) &&
        bind(lib, "curl_easy_strerror", api.easy_strerror) &&
        bind(lib, "curl_easy_escape", api.easy_escape) && bind(lib, "curl_free", api.free) &&
        bind(lib, "curl_slist_append", api.slist_append) &&
        bind(lib, "curl_slist_free_all", api.slist_free_all) && bind(lib, "curl_url", api.url) &&
        bind(lib, "curl_url_cleanup", api.url_cleanup) && bind(lib, "curl_url_set", api.url_set) &&
        bind(lib, "curl_url_get", api.url_get);
    // Never closed nor cleaned up: requests may still run on their workers when the process ends.
    if (!bound || globalInit(CURL_GLOBAL_ALL) != CURLE_OK) return nullptr;
    return &api;
}

}  // namespace

const Api* get() {
    // A failed load is not tried again: null stays for the life of the process. The release store
    // makes the filled table visible to threads that read the pointer without passing call_once.
    std::call_once(s_once, [] { s_api.store(open(), std::memory_order_release); });
    return s_api.load(std::memory_order_acquire);
}

bool isOpen() {
    return s_api.load(std::memory_order_acquire) != nullptr;
}

const Api& api() {
    return *s_api.load(std::memory_order_acquire);
}

}  // namespace CurlLibrary
