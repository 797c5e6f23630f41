#pragma once

#include <string>
#include <vector>

// The origin of an absolute URL: scheme, host and port, each lower-cased where case does not
// matter, with the scheme's default port filled in. Used to tell whether a page or an address
// belongs to the maker's site.
struct UrlOrigin {
    std::string scheme;  // "http", "https", "file", ...
    std::string host;    // empty for file URLs; an IPv6 literal in brackets, written as browsers do
    int port = 0;        // 0 when the scheme has no default and none is given

    // False for text that is not an absolute URL, and for one that a browser might read with
    // another origin: a backslash, whitespace or a control character anywhere, user info, a
    // host that is not plain ASCII letters, digits, "-", "_" and ".", a host ending in a number
    // that is not a dotted IPv4 address, an IPv6 zone, port 0. The rest is split by libcurl's
    // URL parser.
    static bool parse(const std::string& url, UrlOrigin& out);
    bool isHttp() const { return scheme == "http" || scheme == "https"; }
    bool operator==(const UrlOrigin& o) const {
        return scheme == o.scheme && host == o.host && port == o.port;
    }
    bool operator!=(const UrlOrigin& o) const { return !(*this == o); }
};

// The two rules of what belongs to the maker's site. Both read every address with
// UrlOrigin::parse; an address it refuses belongs to nobody.

// Senders: the page at pageUrl may send the app messages when its scheme, host and port are those
// of one of the trusted addresses (http and https only), or it is a local page of the app's
// assets (a file URL under assetRoot, or a bare asset name as a headless view reports it). An
// empty page URL (no page yet) may not.
bool isTrustedPage(const std::string& pageUrl, const std::vector<std::string>& trustedUrls,
                   const std::string& assetRoot);

// The web pages' base address ("app_url" of the ad settings): an http or https URL whose host
// alone is the host of one of trustedBases, so the server may move the pages to another scheme,
// port or path of its own hosts.
bool isOnTrustedHost(const std::string& url, const std::vector<std::string>& trustedBases);
