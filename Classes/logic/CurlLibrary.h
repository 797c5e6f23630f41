#pragma once

#include <curl/curl.h>

// libcurl, opened when first used instead of at process start: with the libraries it brings it
// costs several milliseconds and megabytes to load and set up, and none of it is needed to draw
// the first frame. Everything of the game that calls libcurl goes through here. First use on the
// main thread (setting libcurl up must not race the process's exit); the table then serves any
// thread.
namespace CurlLibrary {

struct Api {
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    void (*easy_cleanup)(CURL*);
    const char* (*easy_strerror)(CURLcode);
    char* (*easy_escape)(CURL*, const char*, int);
    void (*free)(void*);
    struct curl_slist* (*slist_append)(struct curl_slist*, const char*);
    void (*slist_free_all)(struct curl_slist*);
    CURLU* (*url)();
    void (*url_cleanup)(CURLU*);
    CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int);
    CURLUcode (*url_get)(const CURLU*, CURLUPart, char**, unsigned int);
};

// The functions, opening and setting libcurl up on the first call; null when it cannot be
// opened or set up (then nothing of it is used: downloads fail, addresses are refused).
const Api* get();
// Whether get() has already opened it (never opens it).
bool isOpen();
// The table, for callers that have seen get() succeed.
const Api& api();

}  // namespace CurlLibrary
