/*
 * Splits an absolute URL into scheme, host and port, and decides from them whether a page may send
 * messages to the app. isTrustedPage first tries the page as a local asset, judged by its path
 * alone, and only then compares its parsed origin with those of the listed addresses. A page that
 * is no local asset and does not parse is refused.
 */
#include "Classes/UrlOrigin.h"

#include <cctype>

namespace {

std::string lower(std::string s) {
    // The cast matters: std::tolower is undefined for a negative char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

bool UrlOrigin::parse(const std::string& url, UrlOrigin& out) {
    const size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    UrlOrigin o;
    o.scheme = lower(url.substr(0, colon));
    const size_t start = colon + 3;
    size_t end = url.find_first_of("/?#", start);
    if (end == std::string::npos) end = url.size();
    std::string authority = url.substr(start, end - start);
    // Credentials are not part of the origin; an "@" in them must not fool the host.
    const size_t at = authority.rfind('@');
    // The last "@" counts: "u@v@host" leaves "host".
    if (at != std::string::npos) authority = authority.substr(at + 1);
    std::string host = authority;
    std::string port;
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        // The brackets stay in the host, and the colons inside them are not taken for the port's:
        // "[::1]:8080" gives "[::1]" and 8080.
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return false;
            port = authority.substr(close + 2);
        }
    } else {
        const size_t p = authority.rfind(':');
        if (p != std::string::npos) {
            host = authority.substr(0, p);
            port = authority.substr(p + 1);
        }
    }
    o.host = lower(host);
    if (o.host.empty() && o.scheme != "file") return false;
    if (!port.empty()) {
        // Five digits at most keep value within 99999, so the sum below cannot overflow.
        if (port.size() > 5) return false;
        int value = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) return false;
        o.port = value;
    } else if (o.scheme == "http") {
        o.port = 80;
    } else if (o.scheme == "https") {
        o.port = 443;
    }
    // Assigned only here, so a failed parse leaves the caller's object as it was.
    out = o;
    return true;
}

namespace {

bool hasParentStep(const std::string& path) {
    // The added slashes let one search find a ".." at either end too, while a name such as "a..b"
    // does not match.
    return ("/" + path + "/").find("/../") != std::string::npos;
}

bool isLocalAssetPage(const std::string& pageUrl, const std::string& assetRoot) {
    if (pageUrl.find("://") == std::string::npos) {
        // A bare asset name; anything with a scheme of its own ("javascript:", "data:") is not.
        return pageUrl.find(':') == std::string::npos && !pageUrl.empty() && pageUrl[0] != '/' &&
               !hasParentStep(pageUrl);
    }
    static const std::string kFile = "file://";
    if (pageUrl.compare(0, kFile.size(), kFile) != 0 || assetRoot.empty() || assetRoot[0] != '/') return false;
    std::string path = pageUrl.substr(kFile.size());
    const size_t end = path.find_first_of("?#");
    if (end != std::string::npos) path.resize(end);
    // Escapes could hide a parent step or the root's own characters.
    if (path.find('%') != std::string::npos || hasParentStep(path)) return false;
    // The closing slash keeps "/data/web2/x" from passing for the root "/data/web". The root
    // itself, with nothing after it, is refused.
    const std::string root = assetRoot.back() == '/' ? assetRoot : assetRoot + "/";
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0;
}

}  // namespace

bool isTrustedPage(const std::string& pageUrl, const std::vector<std::string>& trustedUrls,
                   const std::string& assetRoot) {
    if (pageUrl.empty()) return false;
    if (isLocalAssetPage(pageUrl, assetRoot)) return true;
    UrlOrigin page;
    if (!UrlOrigin::parse(pageUrl, page) || !page.isHttp()) return false;
    for (const std::string& url : trustedUrls) {
        UrlOrigin trusted;
        // The page is http or https here, so equality holds the listed address to the same scheme.
        if (UrlOrigin::parse(url, trusted) && trusted == page) return true;
    }
    return false;
}
