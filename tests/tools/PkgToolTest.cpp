/*
 * Runs the package tool as a separate process and checks its archives with Info-ZIP's unzip,
 * Python's zipfile and the engine's own ZipFile. Each test starts from a newly written source
 * folder; build() packs it, and the same list that filled the folder serves as the expected
 * content. The refusal tests tell two exit codes apart: 2 for arguments the tool does not accept,
 * 1 for input it cannot process or a package name that does not match.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "Classes/logic/PackagePassword.h"
#include "engine/base/ZipFile.h"
#include "tests/engine/ZipTestUtil.h"
#include "tests/support/TempDir.h"

using namespace ziptest;

namespace {

// A package source folder as the puzzle makers keep them.
class PkgToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        src = dir.file("animals/");
        engine::FileUtils::getInstance()->createDirectory(src);
        // The sizes are varied on purpose for the later comparisons: 308 and 2008 bytes with long
        // runs of one byte, 4 bytes, and an empty file. The index lists the two numbered pictures
        // by name without ".png", while the icons are not listed.
        files = {
            {"index.json",
             "{\"en\":{\"10_cat\":\"Cat\",\"__pkg_name__\":\"Animals\",\"15_dog\":\"Dog\"},"
             "\"ko\":{\"__pkg_name__\":\"\xeb\x8f\x99\xeb\xac\xbc\"},\"ja\":{}}"},
            {"10_cat.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\x01')},
            {"15_dog.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(2000, 'd')},
            {"icon.png", "icon"},
            {"icon_pressed.png", ""},
        };
        for (const auto& f : files) writeAll(src + f.first, f.second);
    }

    int pkgtoolRun(const std::string& args) {
        // Each run overwrites stderr.txt, so it holds the messages of the latest run only.
        return sh(quote(pkgtool()) + " " + args + " 2>" + quote(dir.file("stderr.txt")));
    }

    // `extra` is put into the command unquoted, so it can carry several options. A failed build is
    // reported here but the path is still returned, because gtest's ASSERT macros cannot be used
    // in a function that returns a value.
    std::string build(const std::string& out, const std::string& extra = "") {
        std::string path = dir.file(out);
        EXPECT_EQ(pkgtoolRun("build " + quote(src) + " " + quote(path) + " animals " + extra), 0)
            << readAll(dir.file("stderr.txt"));
        return path;
    }

    testing_support::TempDir dir;
    std::string src;
    std::vector<std::pair<std::string, std::string>> files;
};

TEST_F(PkgToolTest, InfoZipAndPythonReadWhatItWrites) {
    std::string pkg = build("animals.pkg");
    std::string password = PackagePassword::derive("animals");
    std::string out = dir.file("unzipped/");
    ASSERT_EQ(sh("unzip -q -P " + quote(password) + " " + quote(pkg) + " -d " + quote(out)), 0);
    // Compared inside EXPECT_TRUE so that a mismatch prints the file name, not the binary content.
    for (const auto& f : files) EXPECT_TRUE(readAll(out + f.first) == f.second) << f.first;

    // Bit 0 of a ZIP entry's flags marks it as encrypted. The script prints name, that bit and the
    // unpacked length, so icon.png must give "icon.png 1 4" and the empty icon_pressed.png
    // "icon_pressed.png 1 0".
    std::string report = shOut(
        "python3 -c \"import zipfile,sys\n"
        "z = zipfile.ZipFile(sys.argv[1]); z.setpassword(sys.argv[2].encode())\n"
        "for i in z.infolist(): print(i.filename, i.flag_bits & 1, len(z.read(i)))\" " +
        quote(pkg) + " " + quote(password));
    for (const auto& f : files) {
        std::string line = f.first + " 1 " + std::to_string(f.second.size()) + "\n";
        EXPECT_NE(report.find(line), std::string::npos) << report;
    }
    // Without the password nothing comes out.
    EXPECT_NE(sh("unzip -q -P wrong " + quote(pkg) + " -d " + quote(dir.file("bad/")) + " >/dev/null 2>&1"),
              0);
}

TEST_F(PkgToolTest, TheGameReadsItWithThePasswordOfItsName) {
    std::string pkg = build("animals.pkg");
    engine::ZipFile zip(pkg);
    ASSERT_TRUE(zip.isOpen());
    // The loop below only proves that the expected entries exist; the count rules out extra ones.
    EXPECT_EQ(zip.getFileNames().size(), files.size());
    for (const auto& f : files) {
        long size = -1;
        unsigned char* data = zip.getFileData(f.first, PackagePassword::derive("animals"), &size);
        ASSERT_NE(data, nullptr) << f.first;
        EXPECT_TRUE(std::string(reinterpret_cast<char*>(data), size_t(size)) == f.second);
        // The caller owns the returned buffer and releases it with free(). The call with the wrong
        // password returns null, so it leaves nothing to release.
        std::free(data);
        EXPECT_EQ(zip.getFileData(f.first, PackagePassword::derive("foods"), &size), nullptr);
    }
}

TEST_F(PkgToolTest, OutputIsReproducibleAndCarriesTheGivenDate) {
    std::string a = build("a.pkg", "--date 2023-11-12T13:14:16");
    std::string b = build("b.pkg", "--date 2023-11-12T13:14:16");
    EXPECT_TRUE(readAll(a) == readAll(b));
    // The dates differ by two seconds because ZIP's classic time field counts in steps of two;
    // 13:14:17 could be stored as 13:14:16.
    std::string c = build("c.pkg", "--date 2023-11-12T13:14:18");
    EXPECT_FALSE(readAll(a) == readAll(c));

    engine::ZipFile zip(a);
    struct tm t {};
    ASSERT_EQ(zip.getFileModTime("icon.png", &t), 0);
    // struct tm counts years from 1900 and months from 0, so 2023-11 is held as 123 and 10.
    EXPECT_EQ(t.tm_year + 1900, 2023);
    EXPECT_EQ(t.tm_mon + 1, 11);
    EXPECT_EQ(t.tm_mday, 12);
    EXPECT_EQ(t.tm_hour, 13);
    EXPECT_EQ(t.tm_min, 14);
    EXPECT_EQ(t.tm_sec, 16);
}

TEST_F(PkgToolTest, EntryDatesDefaultToTheFilesTimes) {
    // The game compares mktime of the entry date with the icon file's time; that only works
    // when the entry holds the source file's local time.
    struct tm when {};
    when.tm_year = 2022 - 1900;
    when.tm_mon = 6;
    when.tm_mday = 1;
    when.tm_hour = 12;
    when.tm_min = 30;
    // An even second survives the two-second steps of ZIP times, so the comparison at the end can
    // be exact.
    when.tm_sec = 20;
    // -1 lets mktime work out whether daylight saving applies on that July day. The entry's time
    // carries no such flag, so it is set again before the second mktime.
    when.tm_isdst = -1;
    time_t stamp = std::mktime(&when);
    // "@" passes seconds since the epoch, so touch does not interpret a time zone.
    ASSERT_EQ(sh("touch -d @" + std::to_string((long long)stamp) + " " + quote(src + "icon.png")), 0);
    std::string pkg = build("animals.pkg");
    engine::ZipFile zip(pkg);
    struct tm t {};
    ASSERT_EQ(zip.getFileModTime("icon.png", &t), 0);
    t.tm_isdst = -1;
    EXPECT_EQ(std::mktime(&t), stamp);
}

TEST_F(PkgToolTest, ListAndExtractNeedTheRightPackageName) {
    std::string pkg = build("animals.pkg", "--date 2023-11-12T13:14:16");
    std::string listing = shOut(quote(pkgtool()) + " list " + quote(pkg) + " animals");
    for (const auto& f : files) EXPECT_NE(listing.find(f.first), std::string::npos) << listing;
    EXPECT_NE(listing.find("2023-11-12 13:14:16"), std::string::npos) << listing;
    // Listing, too, fails under another name, not just extraction.
    EXPECT_EQ(pkgtoolRun("list " + quote(pkg) + " foods"), 1);

    std::string out = dir.file("out");
    ASSERT_EQ(pkgtoolRun("extract " + quote(pkg) + " animals " + quote(out)), 0);
    for (const auto& f : files) EXPECT_TRUE(readAll(out + "/" + f.first) == f.second) << f.first;
    struct stat st;
    ASSERT_EQ(::stat((out + "/icon.png").c_str(), &st), 0);
    struct tm t {};
    // The extracted file must get the entry's date back as local time, not the time of extraction.
    localtime_r(&st.st_mtime, &t);
    EXPECT_EQ(t.tm_year + 1900, 2023);
    EXPECT_EQ(t.tm_hour, 13);
    EXPECT_EQ(pkgtoolRun("extract " + quote(pkg) + " foods " + quote(dir.file("out2"))), 1);
}

TEST_F(PkgToolTest, SaltAndAppIdCanBeOverridden) {
    std::string pkg = build("animals.pkg", "--salt ABCDEFGHIJKLM --app-id com.example.other");
    engine::ZipFile zip(pkg);
    long size = 0;
    // The three-argument derive takes salt, app id and package name, in that order, and must match
    // what the tool was given on its command line.
    unsigned char* data = zip.getFileData(
        "index.json", PackagePassword::derive("ABCDEFGHIJKLM", "com.example.other", "animals"), &size);
    EXPECT_NE(data, nullptr);
    std::free(data);
    EXPECT_EQ(zip.getFileData("index.json", PackagePassword::derive("animals"), &size), nullptr);
    // The overrides are not remembered in the archive: list fails with the default salt and app id
    // and works once both are passed again.
    EXPECT_EQ(pkgtoolRun("list " + quote(pkg) + " animals"), 1);
    EXPECT_EQ(pkgtoolRun("list " + quote(pkg) +
                         " animals --salt ABCDEFGHIJKLM --app-id com.example.other >/dev/null"),
              0);
}

TEST_F(PkgToolTest, RefusesBadInputAndLeavesNoArchive) {
    std::string out = quote(dir.file("x.pkg"));
    EXPECT_EQ(pkgtoolRun("build " + quote(src) + " " + out + " ../evil"), 2);
    EXPECT_EQ(pkgtoolRun("build " + quote(src) + " " + out + " animals --salt short"), 2);
    // ZIP dates begin in 1980, so 1970 cannot be stored and the argument is refused.
    EXPECT_EQ(pkgtoolRun("build " + quote(src) + " " + out + " animals --date 1970-01-01T00:00:00"), 2);
    EXPECT_EQ(pkgtoolRun("frobnicate"), 2);
    EXPECT_EQ(pkgtoolRun("build " + quote(dir.file("nothere")) + " " + out + " animals"), 1);
    // This is valid JSON, but an array where the index has to be an object keyed by language.
    writeAll(src + "index.json", "[1, 2]");
    EXPECT_EQ(pkgtoolRun("build " + quote(src) + " " + out + " animals"), 1);
    // Nested deep enough to run a recursive parser out of stack: refused, not a crash.
    writeAll(src + "index.json", std::string(1000000, '['));
    EXPECT_EQ(pkgtoolRun("build " + quote(src) + " " + out + " animals"), 1);
    ASSERT_EQ(::remove((src + "index.json").c_str()), 0);
    EXPECT_EQ(pkgtoolRun("build " + quote(src) + " " + out + " animals"), 1);
    // Checked after all the refused builds together, for the final name and for the temporary one,
    // so none of them may leave either file behind.
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(dir.file("x.pkg")));
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(dir.file("x.pkg.tmp")));
}

TEST_F(PkgToolTest, WarnsAboutPicturesTheIndexListsButTheFolderLacks) {
    ASSERT_EQ(::remove((src + "15_dog.png").c_str()), 0);
    // build() itself expects exit code 0, so a missing picture must be a warning and not a
    // failure.
    build("animals.pkg");
    EXPECT_NE(readAll(dir.file("stderr.txt")).find("15_dog"), std::string::npos);
}

TEST_F(PkgToolTest, ExtractRefusesEntryNamesThatLeaveTheFolder) {
    std::string zipPath = dir.file("evil.zip");
    ASSERT_EQ(sh("python3 -c \"import zipfile,sys\n"
                 "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                 "z.writestr('../escaped.txt', 'x'); z.writestr('ok.txt', 'y')\" " +
                 quote(zipPath)),
              0);
    // The run reports failure, yet ok.txt, stored after the refused entry, must still be
    // extracted. From inside "out", the name ../escaped.txt would land directly in the temporary
    // folder, which is where the next check looks.
    EXPECT_EQ(pkgtoolRun("extract " + quote(zipPath) + " animals " + quote(dir.file("out"))), 1);
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(dir.file("escaped.txt")));
    EXPECT_EQ(readAll(dir.file("out/ok.txt")), "y");  // unencrypted entries need no password
}

}  // namespace
