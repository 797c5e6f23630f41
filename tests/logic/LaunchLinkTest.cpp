// Launch links: the decoders, the splitter and the reading of a link.
#include <gtest/gtest.h>

#include "Classes/logic/LaunchLink.h"
#include "engine/base/Base64.h"

using Kind = LaunchLink::Kind;

namespace {

// A broken or cut-off escape adds nothing, and in "x%4g-y" the text after it is lost too. A second
// "%" does not spoil the escape: "%%41" still gives "A". A plus sign stays a plus, not a space.
TEST(LaunchLink, PercentDecoding) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"100%25", "100%"}, Case{"a%4", "a"}, Case{"Ann%20Lee", "Ann Lee"},
                          Case{"a+b", "a+b"}, Case{"%%41", "A"}, Case{"%%", ""}, Case{"x%4g-y", "x"},
                          Case{"%e2%82%ac", "\xe2\x82\xac"}, Case{"", ""}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(decodePercentEncoding(c.in), c.out);
    }
}

TEST(LaunchLink, ModifiedBase64AndSplit) {
    // These bytes are chosen because their Base64 has a plus, slashes and padding, so each of the
    // three replaced characters is used.
    const std::vector<uint8_t> bytes{0xfb, 0xff, 0xfe, 0x01};
    std::string modified = engine::base64Encode(bytes);  // "+//+AQ=="
    for (char& c : modified) c = c == '+' ? '-' : c == '/' ? '_' : c == '=' ? '.' : c;
    EXPECT_EQ(decodeModifiedBase64(modified), bytes);
    // The three letters left carry 18 bits: two whole bytes, and the last two bits are dropped.
    EXPECT_EQ(decodeModifiedBase64("AQ!Q"), (std::vector<uint8_t>{1, 4}));  // "!" skipped
    // A single leftover letter has six bits, too few for a byte, and the whole result is emptied,
    // including the three good bytes before it.
    EXPECT_TRUE(decodeModifiedBase64("AQIDB").empty());                     // one left over
    EXPECT_TRUE(decodeModifiedBase64(".AQID").empty());                     // ends at once

    // Empty parts are kept at the start and in the middle, but not after a final separator.
    EXPECT_EQ(split("a//b/", '/'), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(split("/a", '/'), (std::vector<std::string>{"", "a"}));
    EXPECT_TRUE(split("", '/').empty());
}

TEST(LaunchLink, KindsByTheirActionText) {
    struct Case {
        const char* url;
        Kind kind;
    };
    // An "@" before the first "/" or "?" is looked at before the action words, so a player called
    // "player1" or "hello_kid" is not taken for a play or hello link. The words are matched as
    // prefixes, and a link that fits none of them falls to ACCOUNT.
    for (const Case& c : {
             Case{"nothing here", Kind::NO_SCHEME},
             Case{"pulo://hello", Kind::HELLO},
             Case{"pulo://helloworld", Kind::HELLO},
             Case{"pulo://play?img=AAAA", Kind::PLAY},
             Case{"pulo://player1@pkgs/animals/recover?data=AQ", Kind::ACCOUNT},
             Case{"pulo://hello_kid@pkgs/animals/recover", Kind::ACCOUNT},
             // "@" only after the first "/" or "?": the prefix tests decide.
             Case{"pulo://play?img=AAAA&title=a@b", Kind::PLAY},
             Case{"pulo://playground/x@y", Kind::PLAY},
             Case{"pulo://ann", Kind::ACCOUNT},
         }) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(LaunchLink::classify(c.url), c.kind);
    }
    // Takes the link without its scheme. The code ends at "&" or at the end of the text, and a
    // parameter without "=" gives an empty code.
    EXPECT_EQ(LaunchLink::playCode("play?img=AbC-_.&title=x"), "AbC-_.");
    EXPECT_EQ(LaunchLink::playCode("play?img=AbC"), "AbC");
    EXPECT_EQ(LaunchLink::playCode("play?img"), "");
}

TEST(LaunchLink, RecoveryLinksAndTheirErrors) {
    struct Case {
        const char* url;
        const char* error;
        const char* user;
        const char* pkg;
    };
    // An error leaves the parts read before it filled in, so user and pkg show how far parsing
    // came. The player is percent-decoded but the package is not: "..%2Fx" is reported as written.
    // Data of "%%" decodes to nothing and so counts as missing, while a value that is there but is
    // not valid Base64 is a decoding error. Segments before "pkgs" and parameters before "data"
    // are passed over.
    for (const Case& c : {
             Case{"pulo://Ann%20Lee@pkgs/animals/recover?data=AQAAAA..", "", "Ann Lee", "animals"},
             Case{"pulo://ann@a/pkgs/animals/recover?x=1&data=AQAAAA..", "", "ann", "animals"},
             Case{"pulo://ann", "err_no_user", "", ""},
             Case{"pulo://ann@pkgs/animals?data=AQ", "err_no_action", "ann", ""},
             Case{"pulo://ann@x/y/z?data=AQ", "err_no_action", "ann", ""},
             Case{"pulo://ann@pkgs/animals/play?data=AQ", "err_no_action", "ann", "animals"},
             Case{"pulo://ann@pkgs/animals/recover", "err_no_data", "ann", "animals"},
             Case{"pulo://ann@pkgs/animals/recover?data=", "err_no_data", "ann", "animals"},
             Case{"pulo://ann@pkgs/animals/recover?data=%%", "err_no_data", "ann", "animals"},
             Case{"pulo://ann@pkgs/animals/recover?data=AQIDB", "err_decode_data", "ann", "animals"},
             Case{"pulo://ann@pkgs/animals/recover?data=.AQI", "err_decode_data", "ann", "animals"},
             // The package becomes a file name: only a valid package name is opened.
             Case{"pulo://ann@pkgs/..%2Fx/recover?data=AQAAAA..", "err_load_pkg", "ann", "..%2Fx"},
         }) {
        SCOPED_TRACE(c.url);
        const LaunchLink::Recovery r = LaunchLink::parseRecovery(c.url);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.user, c.user);
        EXPECT_EQ(r.pkg, c.pkg);
        // An empty error text means success, and only then is the data compared: "AQAAAA.." is the
        // four bytes 1, 0, 0, 0.
        if (!*c.error) {
            EXPECT_EQ(r.data, (std::vector<uint8_t>{1, 0, 0, 0}));
        }
    }
}

// The player ends at the first "@" after the scheme and the rest stays readable. An "@" that
// appears only in the query names no player, so a play link is logged unchanged.
TEST(LaunchLink, TheLogMasksThePlayerOfARecoveryLink) {
    const struct {
        const char* link;
        const char* logged;
    } cases[] = {
        {"pulo://Ann%20Lee@pkgs/animals/recover?data=AQ", "pulo://***@pkgs/animals/recover?data=AQ"},
        {"pulo://Ann@Lee@pkgs/animals/recover?data=AQ", "pulo://***@Lee@pkgs/animals/recover?data=AQ"},
        // An at sign before "://": the player is everything after it.
        {"x@pulo://Ann%20Lee/pkgs/animals/recover?data=AQ", "x@pulo://***"},
        {"x@pulo://Ann%20Lee@pkgs/animals/recover?data=AQ", "x@pulo://***"},
        {"pulo://play?img=AAAA&title=a@b", "pulo://play?img=AAAA&title=a@b"},
        {"pulo://hello", "pulo://hello"},
        {"pulo://Ann/pkgs/animals/recover", "pulo://Ann/pkgs/animals/recover"},  // no player part
    };
    for (const auto& c : cases) EXPECT_EQ(c.logged, LaunchLink::forLog(c.link)) << c.link;
}

}  // namespace
