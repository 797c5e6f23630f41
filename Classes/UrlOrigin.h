#pragma once

#include <string>
#include <vector>

// The origin of an absolute URL: scheme, host and port, each lower-cased where case does not
// matter, with the scheme's default port filled in. Used to tell whether a page or an address
// belongs to the maker's site.
struct UrlOrigin {
    std::string scheme;  // "http", "https", "file", ...
    std::string host;    // empty for file URLs
    int port = 0;        // 0 when the scheme has no default and none is given

    // False for text that is not an absolute URL ("scheme://...").
    static bool parse(const std::string& url, UrlOrigin& out);
    bool isHttp() const { return scheme == "http" || scheme == "https"; }
    bool operator==(const UrlOrigin& o) const {
        return scheme == o.scheme && host == o.host && port == o.port;
    }
    bool operator!=(const UrlOrigin& o) const { return !(*this == o); }
};

// Whether the page at pageUrl may send the app messages: its origin is that of one of the
// trusted addresses (http and https only), or it is a local page of the app's assets (a file URL
// under assetRoot, or a bare asset name as a headless view reports it). An empty page URL (no
// page yet) may not.
bool isTrustedPage(const std::string& pageUrl, const std::vector<std::string>& trustedUrls,
                   const std::string& assetRoot);
