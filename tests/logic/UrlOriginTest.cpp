// URL origins and the two rules of what belongs to the maker's site. How a browser reads the same
// URLs is checked against WebKit itself in tests/webkit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/logic/UrlOrigin.h"

namespace {

TEST(UrlOriginTest, SchemeHostAndPortMakeTheOrigin) {
    const struct {
        std::string url;
        bool ok;
        const char* scheme;
        const char* host;
        int port;
    } cases[] = {
        {"http://a.example/x?y#z", true, "http", "a.example", 80},
        {"HTTPS://A.Example:8443", true, "https", "a.example", 8443},
        {"http://a.example:0080/", true, "http", "a.example", 80},
        {"http://a.exa%6Dple/", true, "http", "a.example", 80},
        {"http://127%2E0%2E0%2E1:8080/", true, "http", "127.0.0.1", 8080},
        {"http://[::1]:8080/p", true, "http", "[::1]", 8080},
        {"http://[::FFFF:127.0.0.1]/", true, "http", "[::ffff:7f00:1]", 80},
        {"http://[1:0:0:2::3:0]/", true, "http", "[1::2:0:0:3:0]", 80},
        {"http://0x7f.1/", true, "http", "127.0.0.1", 80},
        {"http://localhost./", true, "http", "localhost.", 80},
        {"http:///a.example/", true, "http", "a.example", 80},
        {"file:///android_asset/solver.html", true, "file", "", 0},
        {"pulo://make", true, "pulo", "make", 0},
        {"http://a.example:0/", false, "", "", 0},
        {"http://a.example:99999/", false, "", "", 0},
        {"http://a.example:8x/", false, "", "", 0},
        {"no scheme", false, "", "", 0},
        {"http://", false, "", "", 0},
        // A browser ends the host at a backslash; RFC 3986 does not.
        {"http://evil.example\\@127.0.0.1:8080/", false, "", "", 0},
        {"http://a.example/x\\y", false, "", "", 0},
        // Browsers drop tabs, newlines and blanks at the ends before they read a URL.
        {" http://a.example/", false, "", "", 0},
        {"http://a.example/\t", false, "", "", 0},
        {"http://a.exa\nmple/", false, "", "", 0},
        {"http://a.example/ x", false, "", "", 0},
        {std::string("http://a.example/\0", 18), false, "", "", 0},
        {"http://a.example/\x7f", false, "", "", 0},
        // User info, even empty or with an escaped slash.
        {"http://user:pw@a.example:81/", false, "", "", 0},
        {"http://@a.example/", false, "", "", 0},
        {"http://a.example%2F@b.example/", false, "", "", 0},
        // Hosts a browser reads otherwise or not at all.
        {"http://127.0.0.1./", false, "", "", 0},
        {"http://256.0.0.1/", false, "", "", 0},
        {"http://a.1/", false, "", "", 0},
        {"http://0x/", false, "", "", 0},
        {"http://caf\xc3\xa9.example/", false, "", "", 0},
        {"http://a|b/", false, "", "", 0},
        {"http://[fe80::1%25eth0]/", false, "", "", 0},
    };
    for (const auto& c : cases) {
        UrlOrigin o;
        ASSERT_EQ(c.ok, UrlOrigin::parse(c.url, o)) << c.url;
        if (!c.ok) continue;
        EXPECT_EQ(c.scheme, o.scheme) << c.url;
        EXPECT_EQ(c.host, o.host) << c.url;
        EXPECT_EQ(c.port, o.port) << c.url;
    }
    UrlOrigin a, b;
    UrlOrigin::parse("http://a.example/one", a);
    UrlOrigin::parse("http://A.example:80/two", b);
    EXPECT_EQ(a, b);
}

// Senders must match in scheme, host and port; the pages' base address only in the host.
TEST(UrlOriginTest, SendersMatchTheWholeOriginTheAppUrlOnlyTheHost) {
    const std::vector<std::string> trusted = {"http://pulo.example.net", "http://127.0.0.1:8080"};
    const std::string root = "/opt/pulo/assets/";
    const struct {
        const char* url;
        bool sender;
        bool appUrl;
    } cases[] = {
        {"http://pulo.example.net", true, true},
        {"http://pulo.example.net/pages?x=1", true, true},
        {"https://PULO.example.net/pages", false, true},  // another scheme
        {"http://127.0.0.1:8080/puzzles", true, true},
        {"http://127.0.0.1:9999", false, true},  // another port
        {"http://evil.example.org", false, false},
        {"http://pulo.example.net.evil.org", false, false},
        {"http://pulo.example.net@evil.org/", false, false},
        {"http://evil.example\\@127.0.0.1:8080/", false, false},
        {"http://evil.example\\@pulo.example.net/", false, false},
        {"javascript:alert(1)", false, false},
        {"file:///etc/passwd", false, false},
        {"ftp://pulo.example.net", false, false},
        {"pulo.example.net", true, false},  // to a sender, a bare name is a page of the assets
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.sender, isTrustedPage(c.url, trusted, root)) << c.url;
        EXPECT_EQ(c.appUrl, isOnTrustedHost(c.url, trusted)) << c.url;
    }
    // A trusted address that cannot be read trusts nobody.
    const std::vector<std::string> unreadable = {"http://evil.example\\@127.0.0.1:8080"};
    EXPECT_FALSE(isTrustedPage("http://127.0.0.1:8080/", unreadable, root));
    EXPECT_FALSE(isOnTrustedHost("http://127.0.0.1:8080/", unreadable));
}

TEST(UrlOriginTest, OnlyTheMakersOriginsAndLocalAssetPagesMayTalkToTheApp) {
    const std::vector<std::string> trusted = {"http://pulo.example.net/page?id=1", "http://127.0.0.1:8123",
                                              "https://app.example.net/pulo"};
    const std::string root = "/opt/pulo/assets/";
    const struct {
        const char* page;
        bool trusted;
    } cases[] = {
        {"http://pulo.example.net/other#x", true},
        {"http://PULO.example.net:80/", true},
        {"http://127.0.0.1:8123/pulo/items/pkg_a.html?lang=en", true},
        {"https://app.example.net/puzzles", true},
        {"https://pulo.example.net/", false},  // another scheme is another origin
        {"http://127.0.0.1:8124/", false},
        {"http://ads.example.org/pulo.example.net", false},
        {"http://pulo.example.net.evil.example/", false},
        {"http://pulo.example.net@evil.example/", false},
        {"", false},
        {"about:blank", false},
        {"javascript:alert(1)", false},
        {"file:///opt/pulo/assets/solver.html", true},
        {"file:///opt/pulo/assets/../../../tmp/x.html", false},
        {"file:///opt/pulo/assets/%2e%2e/x.html", false},
        {"file:///opt/pulo/assetsx/a.html", false},
        {"file:///home/me/.local/share/pulo/solver.html", false},  // the writable directory
        {"solver.html", true},
        {"../solver.html", false},
        {"/tmp/solver.html", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.trusted, isTrustedPage(c.page, trusted, root)) << c.page;
    EXPECT_FALSE(isTrustedPage("file:///opt/pulo/assets/solver.html", trusted, ""));
}

}  // namespace
