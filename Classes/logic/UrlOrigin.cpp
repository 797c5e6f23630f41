#include "Classes/logic/UrlOrigin.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Classes/logic/CurlLibrary.h"

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Characters that browsers drop, turn into "/" or read differently from RFC 3986.
bool hasRefusedCharacter(const std::string& url) {
    for (char ch : url) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f || c == ' ' || c == '\\') return true;
    }
    return false;
}

struct UrlDeleter {
    void operator()(CURLU* u) const { CurlLibrary::api().url_cleanup(u); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

// One part of the URL; false when the URL has none.
bool part(CURLU* url, CURLUPart which, std::string& out, unsigned int flags = 0) {
    char* text = nullptr;
    if (CurlLibrary::api().url_get(url, which, &text, flags) != CURLUE_OK || !text) return false;
    out = text;
    CurlLibrary::api().free(text);
    return true;
}

// As browsers write it: the longest run of two or more zero pieces (the first of equal ones)
// as "::", lower-case hex, no dotted IPv4 tail.
bool ipv6Host(const std::string& bracketed, std::string& out) {
    in6_addr addr{};
    const std::string inner = bracketed.substr(1, bracketed.size() - 2);
    if (inet_pton(AF_INET6, inner.c_str(), &addr) != 1) return false;
    int pieces[8];
    for (int i = 0; i < 8; ++i) pieces[i] = addr.s6_addr[2 * i] << 8 | addr.s6_addr[2 * i + 1];
    int compress = -1, best = 1;
    for (int i = 0; i < 8;) {
        int j = i;
        while (j < 8 && pieces[j] == 0) ++j;
        if (j - i > best) {
            best = j - i;
            compress = i;
        }
        i = j == i ? i + 1 : j;
    }
    out = "[";
    for (int i = 0; i < 8; ++i) {
        if (i == compress) {
            out += i == 0 ? "::" : ":";
            i += best - 1;
            continue;
        }
        char piece[8];
        std::snprintf(piece, sizeof piece, "%x", pieces[i]);
        out += piece;
        if (i < 7) out += ":";
    }
    out += "]";
    return true;
}

// Browsers read a host whose last label (a trailing dot aside) is a number as an IPv4 address,
// in any of the old forms, and refuse it when that fails.
bool endsInNumber(const std::string& host) {
    std::string h = host;
    if (!h.empty() && h.back() == '.') h.pop_back();
    const std::string last = h.substr(h.rfind('.') == std::string::npos ? 0 : h.rfind('.') + 1);
    if (last.empty()) return false;
    size_t digits = 0;
    while (digits < last.size() && std::isdigit(static_cast<unsigned char>(last[digits]))) ++digits;
    if (digits == last.size()) return true;
    if (last.size() < 2 || last[0] != '0' || (last[1] != 'x' && last[1] != 'X')) return false;
    for (size_t i = 2; i < last.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(last[i]))) return false;
    return true;
}

// libcurl writes the IPv4 addresses it recognises as four decimal numbers; anything else that
// ends in a number is a name to libcurl and an address, or nothing, to a browser.
bool isDottedIpv4(const std::string& host) {
    in_addr addr{};
    char back[INET_ADDRSTRLEN];
    return inet_pton(AF_INET, host.c_str(), &addr) == 1 && inet_ntop(AF_INET, &addr, back, sizeof back) &&
           host == back;
}

bool nameHost(const std::string& host, std::string& out) {
    out = lower(host);
    if (out.empty()) return false;
    for (char c : out) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
    }
    return !endsInNumber(out) || isDottedIpv4(out);
}

}  // namespace

bool UrlOrigin::parse(const std::string& url, UrlOrigin& out) {
    // Without libcurl's parser no address can be trusted.
    if (hasRefusedCharacter(url) || !CurlLibrary::get()) return false;
    Url u(CurlLibrary::api().url());
    if (!u || CurlLibrary::api().url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
                  CURLUE_OK)
        return false;
    std::string text;
    if (part(u.get(), CURLUPART_USER, text) || part(u.get(), CURLUPART_PASSWORD, text) ||
        part(u.get(), CURLUPART_OPTIONS, text) || part(u.get(), CURLUPART_ZONEID, text))
        return false;
    UrlOrigin o;
    if (!part(u.get(), CURLUPART_SCHEME, o.scheme)) return false;
    o.scheme = lower(o.scheme);
    if (part(u.get(), CURLUPART_HOST, text)) {
        const bool bracketed = text.size() > 2 && text.front() == '[' && text.back() == ']';
        if (!(bracketed ? ipv6Host(text, o.host) : nameHost(text, o.host))) return false;
    } else if (o.scheme != "file") {
        return false;
    }
    if (part(u.get(), CURLUPART_PORT, text)) {
        o.port = std::atoi(text.c_str());
        if (o.port < 1) return false;
    } else if (part(u.get(), CURLUPART_PORT, text, CURLU_DEFAULT_PORT)) {
        o.port = std::atoi(text.c_str());
    }
    out = o;
    return true;
}

namespace {

bool hasParentStep(const std::string& path) {
    return ("/" + path + "/").find("/../") != std::string::npos;
}

bool isLocalAssetPage(const std::string& pageUrl, const std::string& assetRoot) {
    if (pageUrl.find("://") == std::string::npos) {
        // A bare asset name; anything with a scheme of its own ("javascript:", "data:") is not.
        return pageUrl.find(':') == std::string::npos && !pageUrl.empty() && pageUrl[0] != '/' &&
               !hasParentStep(pageUrl);
    }
    static const std::string kFile = "file://";
    if (pageUrl.compare(0, kFile.size(), kFile) != 0 || assetRoot.empty() || assetRoot[0] != '/')
        return false;
    std::string path = pageUrl.substr(kFile.size());
    const size_t end = path.find_first_of("?#");
    if (end != std::string::npos) path.resize(end);
    // Escapes could hide a parent step or the root's own characters.
    if (path.find('%') != std::string::npos || hasParentStep(path)) return false;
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
        if (UrlOrigin::parse(url, trusted) && trusted == page) return true;
    }
    return false;
}

bool isOnTrustedHost(const std::string& url, const std::vector<std::string>& trustedBases) {
    UrlOrigin origin;
    if (!UrlOrigin::parse(url, origin) || !origin.isHttp()) return false;
    for (const std::string& base : trustedBases) {
        UrlOrigin trusted;
        if (UrlOrigin::parse(base, trusted) && trusted.host == origin.host) return true;
    }
    return false;
}
