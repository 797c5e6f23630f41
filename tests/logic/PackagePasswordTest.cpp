/*
 * Checks that a password is the salt followed by encoded text that depends on the application id
 * and the package name.
 */
#include <gtest/gtest.h>

#include <string>

#include "Classes/logic/PackagePassword.h"

namespace {

TEST(PackagePassword, SaltThenBase64OfTheDigestOfAppIdAndName) {
    // Computed independently: salt + base64(sha1("<app id>.<name>")).
    EXPECT_EQ(PackagePassword::derive("q7Lm2ZrT9vXc4", "net.example.pulo", "animals"),
              "q7Lm2ZrT9vXc4kr6dJSfiPkuhh5rF27KN3q6Ag/I=");
    EXPECT_EQ(PackagePassword::derive("ABCDEFGHIJKLM", "com.example.other", "winter"),
              "ABCDEFGHIJKLMPGs6uEClv01Q7F5WOQM9QDm3tfA=");
    std::string p = PackagePassword::derive("foods");
    // 13 characters of salt and 28 of base64, since a 20-byte digest fills seven groups of four,
    // the last ending in one '='.
    EXPECT_EQ(p.size(), 41u);
    EXPECT_EQ(p.back(), '=');
    EXPECT_NE(p, PackagePassword::derive("animals"));
}

}  // namespace
