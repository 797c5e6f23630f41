/*
 * Checks calls from C++ to static Java methods against a fake Java side, which holds registered
 * methods and logs the calls that reach them. Some tests work on method lookup, argument and
 * result checks and signature parsing directly; the rest go through the facade over the app's own
 * Java classes. Tests that expect an answer register the method first, then call and read the log.
 * The rule throughout is that a call that cannot be matched gives a default instead of failing.
 */
#include <gtest/gtest.h>

#include "BuildSettings.h"
#include "platform/JavaSide.h"
#include "platform/JniHelper.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeJava.h"

using platform::JavaSide;
using platform::JavaStaticMethod;
using platform::JavaValue;
using testing_support::FakeJava;

// Nothing is registered, so every lookup fails. The defaults are chosen to differ from zero, empty
// and false, which shows that the caller's own value comes back.
TEST(JniHelper, MissingMethodGivesTheCallersDefault) {
    FakeJava java;
    EXPECT_FALSE(JavaStaticMethod("a/B", "m", "()I").found());
    EXPECT_EQ(JavaStaticMethod("a/B", "m", "()I").callInt({}, 42), 42);
    EXPECT_EQ(JavaStaticMethod("a/B", "m", "()Ljava/lang/String;").callString({}, "dflt"), "dflt");
    EXPECT_TRUE(JavaStaticMethod("a/B", "m", "()Z").callBool({}, true));
    JavaStaticMethod("a/B", "m", "(J)V").callVoid({int64_t{1}});
    EXPECT_TRUE(java.calls().empty());
}

// Class, name and full signature together form the key, and case counts. Java allows overloads, so
// a name alone would not identify a method.
TEST(JniHelper, SignatureMustMatchExactly) {
    FakeJava java;
    java.add("a/B", "get", "()I", int32_t{7});
    EXPECT_EQ(JavaStaticMethod("a/B", "get", "()I").callInt({}, 0), 7);
    // Same name, other signature or class: not the registered method.
    EXPECT_FALSE(JavaStaticMethod("a/B", "get", "()J").found());
    EXPECT_FALSE(JavaStaticMethod("a/B", "get", "(I)I").found());
    EXPECT_FALSE(JavaStaticMethod("a/C", "get", "()I").found());
    EXPECT_FALSE(JavaStaticMethod("a/B", "Get", "()I").found());
    // Only the one real call is logged; asking whether a method is found leaves no entry.
    EXPECT_EQ(java.calls().size(), 1u);
}

TEST(JniHelper, ArgumentsAreCheckedAgainstTheSignature) {
    testing_support::CapturedLog log;
    FakeJava java;
    java.add("a/B", "f", "(Ljava/lang/String;I)Z", true);
    JavaStaticMethod m("a/B", "f", "(Ljava/lang/String;I)Z");
    // The registered method returns true, so a false here can only be the default: the arguments
    // were refused before the call. The log below confirms it with a single entry.
    EXPECT_FALSE(m.callBool({int32_t{1}, std::string("x")}, false));  // wrong order
    EXPECT_FALSE(m.callBool({std::string("x")}, false));              // too few
    EXPECT_TRUE(m.callBool({std::string("x"), int32_t{3}}, false));
    // Stops the test on a wrong count, since the next lines index into the log.
    ASSERT_EQ(java.calls().size(), 1u);
    EXPECT_EQ(std::get<std::string>(java.calls()[0].args[0]), "x");
    EXPECT_EQ(std::get<int32_t>(java.calls()[0].args[1]), 3);
}

TEST(JniHelper, ResultOfTheWrongTypeGivesTheDefault) {
    FakeJava java;
    java.add("a/B", "s", "()Ljava/lang/String;", int32_t{3});  // a broken stand-in
    // The signature promises a string but an integer comes back, so the result is dropped for the
    // default.
    EXPECT_EQ(JavaStaticMethod("a/B", "s", "()Ljava/lang/String;").callString({}, "d"), "d");
    // Asking for another type than the signature returns gives the default too.
    java.add("a/B", "i", "()I", int32_t{3});
    // Here the method keeps its promise and the caller is the one asking for the wrong type.
    EXPECT_EQ(JavaStaticMethod("a/B", "i", "()I").callString({}, "d"), "d");
}

TEST(JniHelper, ParsesSignatures) {
    struct Case {
        const char* sig;
        bool ok;
        const char* params;
        char ret;
    } cases[] = {
        {"()V", true, "", 'V'},
        {"(J)V", true, "J", 'V'},
        {"(Ljava/lang/String;Ljava/lang/String;)V", true, "SS", 'V'},
        {"(Ljava/lang/String;)Z", true, "S", 'Z'},
        {"()Ljava/lang/String;", true, "", 'S'},
        {"(ILjava/lang/Object;[B)I", true, "I??", 'I'},
        {"(J", false, "", 0},
        {"J)V", false, "", 0},
        {"(Ljava/lang/String)V", false, "", 0},
        {"()", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string params;
        char ret = 0;
        EXPECT_EQ(platform::parseJniSignature(c.sig, &params, &ret), c.ok) << c.sig;
        // The outputs are compared only after a successful parse; a rejected signature makes no
        // promise about them.
        if (c.ok) {
            EXPECT_EQ(params, c.params) << c.sig;
            EXPECT_EQ(ret, c.ret) << c.sig;
        }
    }
}

// Every facade call without a Java side: no call, the table's default.
TEST(JavaSide, DefaultsWithoutTheJavaSide) {
    // An empty fake. Strings come back empty, numbers 0 and questions false, and the calls without
    // a result simply return.
    FakeJava java;
    JavaSide::vibrate(3);
    EXPECT_EQ(JavaSide::getManufacturer(), "");
    EXPECT_EQ(JavaSide::getModel(), "");
    EXPECT_EQ(JavaSide::getScreenRealWidth(), 0);
    EXPECT_EQ(JavaSide::getScreenRealHeight(), 0);
    JavaSide::shareImg("/tmp/x.png", "text");
    EXPECT_FALSE(JavaSide::isAppInstalled("com.corvu.fendal"));
    JavaSide::installApp("com.corvu.fendal");
    EXPECT_FALSE(JavaSide::openFacebookPage());
    EXPECT_EQ(JavaSide::getUrlScheme(), "");
    JavaSide::setUrlScheme("");
    EXPECT_FALSE(JavaSide::findSetRenderMode());
}

TEST(JavaSide, CallsTheAppClassesWithTheTableSignatures) {
    FakeJava java;
    // Registered without a result, as the method returns void. The signatures must match the
    // facade's letter for letter, or the calls below would quietly give defaults.
    java.addUtils("vibrate", "(J)V");
    java.addUtils("getManufacturer", "()Ljava/lang/String;", std::string("Maker"));
    java.addUtils("getModel", "()Ljava/lang/String;", std::string("M1"));
    java.addUtils("getScreenRealWidth", "()I", int32_t{1080});
    java.addUtils("getScreenRealHeight", "()I", int32_t{2340});
    java.addUtils("shareImg", "(Ljava/lang/String;Ljava/lang/String;)V");
    java.addUtils("isAppInstalled", "(Ljava/lang/String;)Z", true);
    java.addUtils("installApp", "(Ljava/lang/String;)V");
    java.addUtils("openFacebookPage", "()Z", true);
    java.addActivity("getUrlScheme", "()Ljava/lang/String;", std::string("pulo://x"));
    java.addActivity("setUrlScheme", "(Ljava/lang/String;)V");
    java.addActivity("setRenderMode", "(J)V");

    JavaSide::vibrate(10);
    EXPECT_EQ(JavaSide::getManufacturer(), "Maker");
    EXPECT_EQ(JavaSide::getModel(), "M1");
    EXPECT_EQ(JavaSide::getScreenRealWidth(), 1080);
    EXPECT_EQ(JavaSide::getScreenRealHeight(), 2340);
    JavaSide::shareImg("/w/a.png", "caption");
    EXPECT_TRUE(JavaSide::isAppInstalled("com.corvu.fendal"));
    JavaSide::installApp("com.corvu.fendal");
    EXPECT_TRUE(JavaSide::openFacebookPage());
    EXPECT_EQ(JavaSide::getUrlScheme(), "pulo://x");
    JavaSide::setUrlScheme("");
    // Finding the method and calling it are separate steps here: the returned object tests false
    // when the method is missing and is otherwise called like a function.
    auto setRenderMode = JavaSide::findSetRenderMode();
    ASSERT_TRUE(setRenderMode);
    setRenderMode(1);

    ASSERT_EQ(java.callsOf("vibrate").size(), 1u);
    // The parameter is a Java long (J), so the plain 10 must arrive as a 64-bit value; reading it
    // as another type would throw.
    EXPECT_EQ(std::get<int64_t>(java.callsOf("vibrate")[0].args[0]), 10);
    EXPECT_EQ(java.callsOf("vibrate")[0].className, std::string(PULO_JAVA_PACKAGE) + "/Utils");
    auto share = java.callsOf("shareImg");
    ASSERT_EQ(share.size(), 1u);
    EXPECT_EQ(std::get<std::string>(share[0].args[0]), "/w/a.png");
    EXPECT_EQ(std::get<std::string>(share[0].args[1]), "caption");
    EXPECT_EQ(std::get<std::string>(java.callsOf("isAppInstalled")[0].args[0]), "com.corvu.fendal");
    // An empty string is a real argument and is passed on, not skipped.
    EXPECT_EQ(std::get<std::string>(java.callsOf("setUrlScheme")[0].args[0]), "");
    auto mode = java.callsOf("setRenderMode");
    ASSERT_EQ(mode.size(), 1u);
    // The render mode and URL scheme methods belong to the activity class, the others to the
    // utilities class.
    EXPECT_EQ(mode[0].className, std::string(PULO_JAVA_PACKAGE) + "/AppActivity");
    EXPECT_EQ(std::get<int64_t>(mode[0].args[0]), 1);
}
