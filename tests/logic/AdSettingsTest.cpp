// The ad settings document and the URL origins its address is checked with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/AdSettings.h"
#include "Classes/UrlOrigin.h"
#include "tests/support/CapturedLog.h"

namespace {

// One document mixes right and wrong types. A wrong type leaves only its own optional empty: parse
// still returns true and the neighbouring keys are read, so one bad value does not cost the rest.
TEST(AdSettingsTest, EachKeyIsReadFromItsPathAndWrongTypesCountAsAbsent) {
    AdSettings s;
    ASSERT_TRUE(AdSettings::parse(R"({
        "android": {
            "fullscreen": {"admob": 2, "unityads_video": 0.5, "unityads_rewarded_video": "3",
                           "admob_unit_id": "ca-app/1", "unityads_game_id": 42},
            "banner": {"admob_unit_id": "ca-app/2"},
            "rewarded": {"min_size": 20, "interval_sec": 1.5}
        },
        "app_url": "http://pulo.example.net/x"
    })",
                                  s));
    // The document holds the integer 2 and the field is compared as a float, so whole numbers must
    // be accepted for float settings. Both 2 and 0.5 are exact in binary, which makes plain
    // equality reliable here.
    EXPECT_EQ(2.0f, s.fullscreenAdmob.value());
    EXPECT_EQ(0.5f, s.fullscreenUnityadsVideo.value());
    EXPECT_FALSE(s.fullscreenUnityadsRewardedVideo);  // a string
    EXPECT_EQ("ca-app/1", s.fullscreenAdmobUnitId.value());
    EXPECT_FALSE(s.unityadsGameId);  // a number
    EXPECT_EQ("ca-app/2", s.bannerAdmobUnitId.value());
    EXPECT_EQ(20, s.rewardedMinSize.value());
    EXPECT_FALSE(s.rewardedIntervalSec);  // not an integer
    EXPECT_EQ("http://pulo.example.net/x", s.appUrl.value());
}

// The same object goes through parse twice, so parse may assign only the fields it finds. The
// second document moves min_size from 20 to 25 and the earlier interval of 60 survives;
// fullscreenAdmob was in neither and stays empty.
TEST(AdSettingsTest, ALaterDocumentKeepsWhatItDoesNotName) {
    AdSettings s;
    ASSERT_TRUE(AdSettings::parse(R"({"android": {"rewarded": {"min_size": 20, "interval_sec": 60}}})", s));
    ASSERT_TRUE(AdSettings::parse(R"({"android": {"rewarded": {"min_size": 25}}})", s));
    EXPECT_EQ(25, s.rewardedMinSize.value());
    EXPECT_EQ(60, s.rewardedIntervalSec.value());
    EXPECT_FALSE(s.fullscreenAdmob);
}

TEST(AdSettingsTest, ARootThatIsNotAnObjectChangesNothing) {
    for (const char* text : {"[1, 2]", "", "{\"app_url\": ", "\"text\"", "null"}) {
        // Opened before parse so that it catches the message, and made anew for each text so that
        // the check concerns this text's own failure.
        testing_support::CapturedLog log;
        AdSettings s;
        // A value set beforehand shows whether a failed parse clears or overwrites the settings;
        // with an untouched object a reset would go unnoticed.
        s.rewardedMinSize = 15;
        EXPECT_FALSE(AdSettings::parse(text, s)) << text;
        EXPECT_EQ(15, s.rewardedMinSize.value());
        EXPECT_TRUE(log.contains("Assert failed: ads.json doc.IsObject()")) << text;
    }
    // Nesting deep enough to run a recursive parser out of stack is just a malformed file.
    AdSettings s;
    // A million open brackets must come back as an ordinary false. A parser using one call frame
    // per level would crash the test program here instead of failing the check.
    EXPECT_FALSE(AdSettings::parse(std::string(1000000, '['), s));
}

TEST(AdSettingsTest, OnlyPlainIdsReplaceTheBuiltInOnes) {
    const struct {
        // A std::string rather than a C string, because one row has a NUL in its middle: the
        // explicit length 5 keeps the x after it. The rows of 128 and 129 characters pin the
        // length limit from both sides.
        std::string id;
        bool accepted;
    } cases[] = {
        {"ca-app-pub-1234567890/0987654321", true},
        {"a.b_c~d:e", true},
        {std::string(128, 'x'), true},
        {std::string(129, 'x'), false},
        {"", false},
        {"id with space", false},
        {"id\"quote", false},
        {std::string("nul\0x", 5), false},
        {"caf\xc3\xa9", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.accepted, AdSettings::isAcceptedId(c.id)) << c.id;
}

// Only the host has to match a listed address, compared without regard to case, while the scheme
// must be http or https. In the row with an @, the listed name is just user info and the real host
// is evil.org, so it is refused.
TEST(AdSettingsTest, TheWebAddressMustStayOnTheMakersHosts) {
    const std::vector<std::string> trusted = {"http://pulo.example.net", "http://127.0.0.1:8080"};
    const struct {
        const char* url;
        bool accepted;
    } cases[] = {
        {"http://pulo.example.net", true},
        {"https://PULO.example.net/pages", true},
        {"http://127.0.0.1:9999", true},  // the host is what counts, not the port
        {"http://evil.example.org", false},
        {"http://pulo.example.net.evil.org", false},
        {"http://pulo.example.net@evil.org/", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://pulo.example.net", false},
        {"pulo.example.net", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.accepted, AdSettings::isAcceptedAppUrl(c.url, trusted)) << c.url;
}

// Scheme and host come out in lower case, user info is dropped, and an IPv6 host keeps its
// brackets. A missing port becomes 80 for http and 0 for file or the app's own scheme, while an
// explicit port of 0 is an error.
TEST(UrlOriginTest, SchemeHostAndPortMakeTheOrigin) {
    const struct {
        const char* url;
        bool ok;
        const char* scheme;
        const char* host;
        int port;
    } cases[] = {
        {"http://a.example/x?y#z", true, "http", "a.example", 80},
        {"HTTPS://A.Example:8443", true, "https", "a.example", 8443},
        {"http://user:pw@a.example:81/", true, "http", "a.example", 81},
        {"http://[::1]:8080/p", true, "http", "[::1]", 8080},
        {"file:///android_asset/solver.html", true, "file", "", 0},
        {"http://a.example:0/", false, "", "", 0},
        {"http://a.example:99999/", false, "", "", 0},
        {"http://a.example:8x/", false, "", "", 0},
        {"http:///nohost", false, "", "", 0},
        {"no scheme", false, "", "", 0},
        {"pulo://make", true, "pulo", "make", 0},
    };
    for (const auto& c : cases) {
        UrlOrigin o;
        ASSERT_EQ(c.ok, UrlOrigin::parse(c.url, o)) << c.url;
        // A refused address has no origin to compare, so its row ends here and the blank columns
        // of the table are never read.
        if (!c.ok) continue;
        EXPECT_EQ(c.scheme, o.scheme) << c.url;
        EXPECT_EQ(c.host, o.host) << c.url;
        EXPECT_EQ(c.port, o.port) << c.url;
    }
    // The two differ in path, in the case of the host and in whether port 80 is written out. None
    // of these is part of the origin, so they must compare equal.
    UrlOrigin a, b;
    UrlOrigin::parse("http://a.example/one", a);
    UrlOrigin::parse("http://A.example:80/two", b);
    EXPECT_EQ(a, b);
}

// Stricter than the address check above: scheme and port count too, so port 8124 fails where 8123
// is listed. Listed entries may carry a path or query, but only their origin is used, which is why
// /puzzles passes against an entry ending in /pulo.
TEST(UrlOriginTest, OnlyTheMakersOriginsAndLocalAssetPagesMayTalkToTheApp) {
    const std::vector<std::string> trusted = {"http://pulo.example.net/page?id=1",
                                              "http://127.0.0.1:8123", "https://app.example.net/pulo"};
    // The closing slash matters for the sibling directory assetsx, whose path begins with the same
    // letters but lies outside the root.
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
