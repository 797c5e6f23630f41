/*
 * Exercises the settings store through its singleton: defaults for absent keys, reads of values
 * not yet flushed, and what comes back from the file. A flush followed by reload() plays the part
 * of a restart, since reload() drops whatever was not flushed. Each test declares its TempDir
 * before it touches the store, because the store's file lives in that directory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"
#include "tests/support/TempDir.h"

using engine::FileUtils;
using engine::UserDefault;

namespace {

// Copies the bytes with memcpy, because reading a uint32_t through a float pointer would break the
// aliasing rules of C++.
float floatFromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Comparing bits tells -0.0f from 0.0f, which == treats as equal.
uint32_t bitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

TEST(UserDefault, DefaultsWhenAbsentAndReadsSeeUnflushedWrites) {
    testing_support::TempDir dir;
    UserDefault* store = UserDefault::getInstance();
    EXPECT_TRUE(store->getBoolForKey("sfx", true));
    EXPECT_EQ(store->getIntegerForKey("bgm_no", 7), 7);
    EXPECT_EQ(store->getFloatForKey("pad_delay", 0.3f), 0.3f);
    EXPECT_EQ(store->getStringForKey("lang", "en"), "en");
    EXPECT_FALSE(store->hasKey("sfx"));

    store->setBoolForKey("sfx", false);
    store->setIntegerForKey("bgm_no", 3);
    store->setStringForKey("lang", "");
    // A stored false must win over the default of true: the presence of the key decides, not its
    // value.
    EXPECT_FALSE(store->getBoolForKey("sfx", true));
    EXPECT_EQ(store->getIntegerForKey("bgm_no", 7), 3);
    EXPECT_EQ(store->getStringForKey("lang", "en"), "");  // stored empty beats the default
    // Three writes have neither counted as a flush nor created the file, so setters change memory
    // only.
    EXPECT_EQ(store->getFlushCount(), 0);
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(store->getFilePath()));
}

TEST(UserDefault, FlushedValuesSurviveARestartAndUnflushedOnesDoNot) {
    testing_support::TempDir dir;
    UserDefault* store = UserDefault::getInstance();
    store->setBoolForKey("bgm", true);
    store->setIntegerForKey("vibration_intensity", 2);
    store->setDoubleForKey("last_rewarded", 1712345678.25);
    // A multibyte UTF-8 character and the markup characters <, & and > must come back from the
    // file unchanged.
    store->setStringForKey("last_img", "15_cat \xec\x95\x88 <&>");
    store->setStringForKey("pkg_1.page", "3");
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(store->getFlushCount(), 1);
    store->setBoolForKey("unflushed", true);
    store->reload();

    EXPECT_TRUE(store->getBoolForKey("bgm"));
    EXPECT_EQ(store->getIntegerForKey("vibration_intensity"), 2);
    EXPECT_EQ(store->getDoubleForKey("last_rewarded"), 1712345678.25);
    EXPECT_EQ(store->getStringForKey("last_img"), "15_cat \xec\x95\x88 <&>");
    // Stored as the string "3" and read as a number, so the conversion happens on reading.
    EXPECT_EQ(store->getIntegerForKey("pkg_1.page"), 3);
    EXPECT_FALSE(store->hasKey("unflushed"));

    // A new process: a new instance reads the same file.
    UserDefault::destroyInstance();
    EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey("bgm"));
    // The count belongs to the instance and is not saved, so it starts again at 0.
    EXPECT_EQ(UserDefault::getInstance()->getFlushCount(), 0);
}

TEST(UserDefault, LivesInTheWritableDirectoryUnderANameNoDownloadCanTake) {
    testing_support::TempDir dir;
    std::string path = UserDefault::getInstance()->getFilePath();
    EXPECT_EQ(path, dir.path() + UserDefault::kFileName);
    EXPECT_EQ(UserDefault::kFileName[0], '.');
    UserDefault::getInstance()->setBoolForKey("a", true);
    UserDefault::getInstance()->flush();
    // The file reads back as an ordinary value map through FileUtils.
    EXPECT_FALSE(FileUtils::getInstance()->getValueMapFromFile(path).empty());
}

TEST(UserDefault, FloatsRoundTripBitExactly) {
    testing_support::TempDir dir;
    UserDefault* store = UserDefault::getInstance();
    // The edge cases include negative zero, the smallest subnormal, the largest float, the
    // smallest normal one, and 16777217, which a float can only hold as 16777216.
    std::vector<float> values = {
        0.4f, 0.2f, 0.3f, 0.35f, -0.0f, 1e-45f, 3.4028235e38f, 1.17549435e-38f, 16777217.0f, 0.1f};
    // A fixed seed gives the same values on every run, so a failure can be repeated. Random bit
    // patterns cover the whole range of exponents, which random decimal numbers would not.
    std::mt19937 rng(12345);
    for (int i = 0; i < 2000; ++i) {
        float f = floatFromBits(uint32_t(rng()));
        if (f == f) values.push_back(f);  // NaN payloads need not survive
    }
    for (size_t i = 0; i < values.size(); ++i) store->setFloatForKey("f" + std::to_string(i), values[i]);
    ASSERT_TRUE(store->flush());
    store->reload();
    for (size_t i = 0; i < values.size(); ++i) {
        // The default differs from the value under test, so a lost key shows up as a mismatch.
        float back = store->getFloatForKey("f" + std::to_string(i), 123.0f);
        EXPECT_EQ(bitsOf(back), bitsOf(values[i])) << values[i];
    }
    store->setFloatForKey("inf", -INFINITY);
    store->flush();
    store->reload();
    EXPECT_EQ(store->getFloatForKey("inf"), -INFINITY);
}

TEST(UserDefault, ABrokenFileStartsEmptyAndIsReplacedByTheNextFlush) {
    testing_support::TempDir dir;
    std::string path = UserDefault::getInstance()->getFilePath();
    // The tags are left open, so the text does not parse, and the key in its readable part must
    // not be picked up either.
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("<plist><dict><key>a</key>", path));
    UserDefault::getInstance()->reload();
    EXPECT_FALSE(UserDefault::getInstance()->hasKey("a"));
    UserDefault::getInstance()->setIntegerForKey("b", 1);
    EXPECT_TRUE(UserDefault::getInstance()->flush());
    UserDefault::getInstance()->reload();
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("b"), 1);
}

TEST(UserDefault, AFailedFlushKeepsTheValuesInMemory) {
    testing_support::TempDir dir;
    // The test never creates this directory, which leaves the flush nowhere to write.
    FileUtils::getInstance()->setWritablePath(dir.file("gone"));
    UserDefault::getInstance()->reload();
    UserDefault::getInstance()->setIntegerForKey("k", 5);
    EXPECT_FALSE(UserDefault::getInstance()->flush());
    // The attempt is counted although it failed.
    EXPECT_EQ(UserDefault::getInstance()->getFlushCount(), 1);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("k"), 5);
}

TEST(UserDefaultThreads, ConcurrentWritesReadsAndFlushesLoseNothing) {
    testing_support::TempDir dir;
    UserDefault* store = UserDefault::getInstance();
    // Both are constants known at compile time, so the thread lambda can read kKeys without
    // capturing it.
    const int kThreads = 4, kKeys = 50;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([store, t] {
            for (int i = 0; i < kKeys; ++i) {
                std::string key = "t" + std::to_string(t) + "_" + std::to_string(i);
                store->setIntegerForKey(key, i);
                // All threads write this one key and contend for it. The numbered keys belong to
                // one thread each, so their values can be checked exactly.
                store->setBoolForKey("gpg_getting_snapshots", (i & 1) != 0);
                EXPECT_EQ(store->getIntegerForKey(key, -1), i);
                if (i % 10 == 0) store->flush();
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_TRUE(store->flush());
    // Each thread flushes at i = 0, 10, 20, 30 and 40, so the total is 4 * 5 + 1 = 21.
    EXPECT_EQ(store->getFlushCount(), kThreads * (kKeys / 10) + 1);
    store->reload();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kKeys; ++i)
            EXPECT_EQ(store->getIntegerForKey("t" + std::to_string(t) + "_" + std::to_string(i), -1), i);
}

}  // namespace
