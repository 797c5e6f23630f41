#include "Classes/UrlOrigin.h"

#include <cctype>

namespace {

std::string lower(std::string s) {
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
    if (at != std::string::npos) authority = authority.substr(at + 1);
    std::string host = authority;
    std::string port;
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) return false;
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
    out = o;
    return true;
}
