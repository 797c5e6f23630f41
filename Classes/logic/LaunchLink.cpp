/*
 * Sorts launch links by the text after "://" and takes recovery links apart into player, package
 * and data. classify looks only at the link's shape; parseRecovery then decodes the parts in a
 * fixed order and stops with an error code at the first that fails. forLog finds the player with
 * the same helpers as parseRecovery, so what is masked is what would be read as the name.
 */
#include "Classes/logic/LaunchLink.h"

#include <sstream>

#include "Classes/logic/PackageName.h"
#include "engine/base/Base64.h"
#include "engine/base/Log.h"

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

const char kScheme[] = "://";

// Position just after "://", npos without one.
size_t actionStart(const std::string& url) {
    const size_t p = url.find(kScheme);
    // npos is passed on as it is, since adding 3 would wrap it round to the valid-looking position
    // 2.
    return p == std::string::npos ? p : p + 3;
}

// Where the player's name of a recovery link ends: at the first at sign, or at the end of the
// link when that lies before "://". npos without an at sign or "://".
size_t userEnd(const std::string& url) {
    const size_t s = actionStart(url);
    const size_t at = url.find('@');
    if (s == std::string::npos || at == std::string::npos) return std::string::npos;
    return at < s ? url.size() : at;
}

}  // namespace

std::string decodePercentEncoding(const std::string& text) {
    std::string out;
    int digits = -1;  // -1: not in an escape; else the digits read so far
    int value = 0;
    for (char c : text) {
        if (c == '%') {
            // Restarting drops the digits of the escape in progress: "%4%41" gives "A".
            digits = 0;
            value = 0;
            continue;
        }
        if (digits < 0) {
            out += c;
            continue;
        }
        const int d = hexDigit(c);
        if (d < 0) {
            // What was decoded before the bad escape is kept: "ab%zzc" gives "ab".
            engine::log("url parsing error: malformed url");
            return out;
        }
        // The first digit ends up as the high half: "%2F" is 2 * 16 + 15 = 47, a slash.
        value = value * 16 + d;
        if (++digits == 2) {
            out += static_cast<char>(value);
            digits = -1;
        }
    }
    return out;
}

std::vector<uint8_t> decodeModifiedBase64(const std::string& text) {
    std::string standard = text;
    for (char& c : standard) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
        else if (c == '.')
            c = '=';
    }
    auto bytes = engine::base64DecodeLenient(standard);
    if (!bytes) {
        engine::log("url parsing error: modified base64");
        return {};
    }
    return *bytes;
}

std::vector<std::string> split(const std::string& text, char c) {
    std::vector<std::string> pieces;
    std::istringstream in(text);
    std::string piece;
    while (std::getline(in, piece, c)) pieces.push_back(piece);
    return pieces;
}

std::string LaunchLink::actionText(const std::string& url) {
    const size_t s = actionStart(url);
    return s == std::string::npos ? std::string() : url.substr(s);
}

LaunchLink::Kind LaunchLink::classify(const std::string& url) {
    const size_t s = actionStart(url);
    if (s == std::string::npos) return Kind::NO_SCHEME;
    const size_t at = url.find('@', s);
    const size_t end = url.find_first_of("/?", s);
    if (at != std::string::npos && (end == std::string::npos || at < end)) return Kind::ACCOUNT;
    if (url.compare(s, 5, "hello") == 0) return Kind::HELLO;
    if (url.compare(s, 4, "play") == 0) return Kind::PLAY;
    return Kind::ACCOUNT;
}

// The first nine characters are skipped unread and the code runs to the next "&":
// "play?abc=XY&z=1" gives "XY". A text of nine characters or fewer has no code. The code is not
// percent-decoded here.
std::string LaunchLink::playCode(const std::string& action) {
    if (action.size() <= 9) return std::string();
    const size_t amp = action.find('&', 9);
    return action.substr(9, amp == std::string::npos ? std::string::npos : amp - 9);
}

LaunchLink::Recovery LaunchLink::parseRecovery(const std::string& url) {
    Recovery r;
    const size_t s = actionStart(url);
    const size_t end = userEnd(url);
    if (end == std::string::npos) {
        r.error = "err_no_user";
        return r;
    }
    const size_t at = url.find('@');
    // A "?" cuts the path only when it follows the at sign; otherwise the length q - at - 1 would
    // wrap round.
    const size_t q = url.find('?');
    r.user = decodePercentEncoding(url.substr(s, end - s));
    const std::string path =
        (q == std::string::npos || q < at) ? url.substr(at + 1) : url.substr(at + 1, q - at - 1);

    std::vector<std::pair<std::string, std::string>> query;
    if (q != std::string::npos && q + 1 < url.size()) {
        // Splitting comes before decoding, so an encoded "&" or "=" inside a value stays part of
        // it. Only the first "=" divides an item; one without "=" becomes a name with an empty
        // value.
        for (const std::string& item : split(url.substr(q + 1), '&')) {
            const size_t eq = item.find('=');
            query.emplace_back(
                decodePercentEncoding(item.substr(0, eq)),
                eq == std::string::npos ? std::string() : decodePercentEncoding(item.substr(eq + 1)));
        }
    }

    const std::vector<std::string> segments = split(path, '/');
    std::string action;
    bool found = false;
    // Written as i + 2 < size so that both following segments exist and short paths do not
    // underflow. "a/pkgs/p1/recover" gives package "p1" and action "recover"; the first "pkgs"
    // with two segments after it decides.
    for (size_t i = 0; i + 2 < segments.size(); ++i) {
        if (segments[i] == "pkgs") {
            r.pkg = segments[i + 1];
            action = segments[i + 2];
            found = true;
            break;
        }
    }
    if (!found || action != "recover") {
        r.error = "err_no_action";
        return r;
    }
    std::string data;
    // The first "data" item counts even when its value is empty; later ones are not looked at.
    for (const auto& [name, value] : query) {
        if (name == "data") {
            data = value;
            break;
        }
    }
    if (data.empty()) {
        r.error = "err_no_data";
        return r;
    }
    r.data = decodeModifiedBase64(data);
    // Rejected text and text that decodes to no bytes look the same here and share one error.
    if (r.data.empty()) {
        r.error = "err_decode_data";
        return r;
    }
    // The name becomes a file name when the package is opened.
    if (!PackageName::isValidPackageName(r.pkg)) r.error = "err_load_pkg";
    return r;
}

std::string LaunchLink::forLog(const std::string& url) {
    if (classify(url) != Kind::ACCOUNT) return url;
    const size_t end = userEnd(url);
    // parseRecovery reads no player from such a link either.
    if (end == std::string::npos) return url;
    return url.substr(0, actionStart(url)) + "***" + url.substr(end);
}
