/*
 * Builds real archives with zip, 7z and pkgtool from three known source files, then reads them
 * back through ZipFile and compares the bytes, sizes and dates with what went in. The fixture does
 * the building anew for each test and keeps the original contents in memory as the reference.
 * Tests of damage load a finished archive as a string, patch bytes found by the ziptest offset
 * helpers, and write the result under another name, so the good archives stay intact. Log lines
 * are gathered throughout and checked at the end for the password.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>

#include "engine/base/Log.h"
#include "engine/base/ZipFile.h"
#include "tests/engine/ZipTestUtil.h"
#include "tests/support/TempDir.h"

using engine::ZipFile;
using namespace ziptest;

namespace {

// The zip and 7z commands receive this password directly. pkgtool is given just a salt and an app
// id in SetUp, yet its archive has to open with the same password, so these values must change
// together.
const char* kPassword = "q7Lv0YgE1zTl8nb1gEDbsAbdrv0eD58PI2c9Ur/L=";

// The archive lands one level above the source folder, which is where the tests look for it. SetUp
// replaces the first %P in the command with the shell-quoted password; a command without %P would
// make std::string::replace throw.
struct Archive {
    const char* file;
    const char* command;  // run in the source folder, under TZ=UTC
};

// Info-ZIP writes a data descriptor (flag bit 3) and 7-Zip does not, so both check-byte rules
// are exercised.
const Archive kArchives[] = {
    {"infozip.zip", "zip -q -X -P %P ../infozip.zip text.txt random.bin empty.txt"},
    {"infozip0.zip", "zip -q -X -0 -P %P ../infozip0.zip text.txt random.bin empty.txt"},
    {"7z.zip", "7z a -bd -bso0 -tzip -mem=ZipCrypto -p%P ../7z.zip text.txt random.bin empty.txt"},
    {"7z0.zip", "7z a -bd -bso0 -tzip -mx0 -mem=ZipCrypto -p%P ../7z0.zip text.txt random.bin empty.txt"},
};

class ZipFileTest : public ::testing::Test {
protected:
    // The order matters: the sources are written, then dated, then packed, because the tools copy
    // the modification time into the archive. A failed ASSERT here keeps the test body from
    // running on missing archives.
    void SetUp() override {
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        FileUtils()->createDirectory(dir.file("src"));
        // Repetitive text (19890 bytes in all) compresses well and the random bytes below hardly
        // at all, so the readers meet both kinds of content.
        for (int i = 0; i < 800; ++i) text += "row " + std::to_string(i) + ": filled, crossed\n";
        // A fixed seed gives the same bytes on each run, so a failure can be repeated.
        std::mt19937 rng(7);
        for (int i = 0; i < 5000; ++i) random += char(rng() & 0xff);
        writeAll(dir.file("src/text.txt"), text);
        writeAll(dir.file("src/random.bin"), random);
        writeAll(dir.file("src/empty.txt"), "");
        writeAll(dir.file("src/index.json"), "{}");  // pkgtool wants one
        std::string src = quote(dir.file("src"));
        // Zip dates are local times without a zone and count in steps of two seconds. Touching and
        // packing both under UTC, with an even second, lets EntryDatesAsStored expect exactly
        // 05:06:08.
        ASSERT_EQ(sh("cd " + src +
                     " && TZ=UTC touch -d '2021-03-04 05:06:08' text.txt random.bin"
                     " empty.txt"),
                  0);
        const std::string inSrc = "cd " + src + " && TZ=UTC ";
        for (const Archive& a : kArchives) {
            std::string cmd = a.command;
            // In the 7z commands the quoted password follows -p directly; the shell joins the two
            // into one argument.
            cmd.replace(cmd.find("%P"), 2, quote(kPassword));
            ASSERT_EQ(sh(inSrc + cmd), 0) << cmd;
        }
        // The one archive without encryption. It is left out of encryptedArchives().
        ASSERT_EQ(sh("cd " + src + " && TZ=UTC zip -q -X ../plain.zip text.txt empty.txt"), 0);
        ASSERT_EQ(sh(quote(pkgtool()) + " build " + src + " " + quote(dir.file("pkgtool.zip")) +
                     " animals --salt q7Lm2ZrT9vXc4 --app-id net.example.pulo"
                     " --date 2021-03-04T05:06:08 2>/dev/null"),
                  0);
    }

    void TearDown() override {
        // Whatever a test did, including its failed reads, must not have put the password in the
        // log.
        for (const std::string& line : logLines) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
        // The sink captures this, so it has to be removed before the fixture is destroyed.
        engine::setLogSink(nullptr);
    }

    static engine::FileUtils* FileUtils() { return engine::FileUtils::getInstance(); }

    // An empty entry and a failed read both return "", so the caller tells them apart by ok, which
    // is set on each call.
    std::string read(ZipFile& zip, const std::string& name, const std::string& password, bool* ok) {
        // A value no entry here has, so the zero expected after a failure proves that getFileData
        // wrote it.
        long size = 123;
        unsigned char* data = zip.getFileData(name, password, &size);
        *ok = data != nullptr;
        if (!data) {
            EXPECT_EQ(size, 0) << name;
            return "";
        }
        std::string out(reinterpret_cast<char*>(data), size_t(size));
        // The buffer belongs to the caller and is released with free, not delete[].
        std::free(data);
        return out;
    }

    // Any name other than the two with data counts as empty.
    std::string expected(const std::string& name) {
        return name == "text.txt" ? text : name == "random.bin" ? random : "";
    }

    testing_support::TempDir dir;
    std::vector<std::string> logLines;
    std::string text, random;
};

std::vector<std::string> encryptedArchives() {
    std::vector<std::string> v;
    for (const Archive& a : kArchives) v.push_back(a.file);
    v.push_back("pkgtool.zip");
    return v;
}

TEST_F(ZipFileTest, FixturesCoverBothCheckByteRules) {
    // Prints the distinct values of flag bits 0 (encrypted) and 3 (data descriptor) over all
    // entries of an archive. [9] is 1 + 8, both bits in every entry; [1] is encryption without a
    // descriptor. A tool that changed its habits would fail here instead of quietly narrowing the
    // other tests.
    std::string flags = shOut("cd " + quote(dir.path()) +
                              " && python3 -c \"import zipfile,sys\n"
                              "for f in sys.argv[1:]: print(f, sorted({i.flag_bits & 9 for i in "
                              "zipfile.ZipFile(f).infolist()}))\" infozip.zip 7z.zip pkgtool.zip");
    EXPECT_NE(flags.find("infozip.zip [9]"), std::string::npos) << flags;
    EXPECT_NE(flags.find("7z.zip [1]"), std::string::npos) << flags;
    EXPECT_NE(flags.find("pkgtool.zip [1]"), std::string::npos) << flags;
}

TEST_F(ZipFileTest, ReadsEntriesOfEveryTool) {
    for (const std::string& file : encryptedArchives()) {
        ZipFile zip(dir.file(file));
        ASSERT_TRUE(zip.isOpen()) << file;
        for (const char* name : {"text.txt", "random.bin", "empty.txt"}) {
            bool ok = false;
            std::string data = read(zip, name, kPassword, &ok);
            EXPECT_TRUE(ok) << file << " " << name;
            // Comparing inside EXPECT_TRUE keeps a mismatch from dumping thousands of binary bytes
            // into the test output.
            EXPECT_TRUE(data == expected(name)) << file << " " << name;
        }
    }
}

TEST_F(ZipFileTest, UnencryptedEntriesIgnoreThePassword) {
    ZipFile zip(dir.file("plain.zip"));
    bool ok = false;
    EXPECT_EQ(read(zip, "text.txt", "", &ok), text);
    EXPECT_TRUE(ok);
    EXPECT_EQ(read(zip, "text.txt", "anything", &ok), text);
    EXPECT_TRUE(ok);
    // Called directly because read() hides the pointer: an empty entry must give a non-null buffer
    // with size 0, while null would mean failure.
    long size = 5;
    unsigned char* data = zip.getFileData("empty.txt", "", &size);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0);
    std::free(data);
}

TEST_F(ZipFileTest, AWrongPasswordGivesNothing) {
    for (const std::string& file : encryptedArchives()) {
        ZipFile zip(dir.file(file));
        // An empty entry has nothing but the check byte to catch a wrong password (1 in 256 to
        // slip through), so only entries with data are asked.
        for (const char* name : {"text.txt", "random.bin"}) {
            // The last one is the right password without its final character, so a near miss must
            // fail like the others.
            for (const char* password : {"", "wrong", "q7Gg9RlM5uQh9wb1nWNktGkakh3xM38QT4t1Db/G"}) {
                bool ok = true;
                read(zip, name, password, &ok);
                EXPECT_FALSE(ok) << file << " " << name << " " << password;
            }
        }
    }
}

TEST_F(ZipFileTest, MissingEntriesAndUnopenedArchivesGiveNothing) {
    ZipFile zip(dir.file("7z.zip"));
    bool ok = true;
    read(zip, "nothere.txt", kPassword, &ok);
    EXPECT_FALSE(ok);
    read(zip, "", kPassword, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(zip.fileExists("text.txt"));
    EXPECT_FALSE(zip.fileExists("nothere.txt"));
    std::vector<std::string> names = zip.getFileNames();
    // The listing's order is not part of what is tested, so the names are sorted first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"empty.txt", "random.bin", "text.txt"}));

    writeAll(dir.file("garbage.zip"), std::string(3000, 'x'));
    // Three ways of not being an archive: no file, 3000 bytes of 'x', and a directory. Each later
    // call on such an object must fail quietly rather than crash.
    for (const std::string& path : {dir.file("missing.zip"), dir.file("garbage.zip"), dir.path()}) {
        ZipFile bad(path);
        EXPECT_FALSE(bad.isOpen()) << path;
        EXPECT_FALSE(bad.fileExists("text.txt"));
        read(bad, "text.txt", kPassword, &ok);
        EXPECT_FALSE(ok);
        struct tm t {};
        EXPECT_NE(bad.getFileModTime("text.txt", &t), 0);
    }
}

TEST_F(ZipFileTest, TheFilterNarrowsTheListing) {
    // The filter also governs reading: random.bin is in the archive, but with the filter "text" it
    // can be neither listed nor read.
    ZipFile zip(dir.file("infozip.zip"), "text");
    EXPECT_EQ(zip.getFileNames(), std::vector<std::string>{"text.txt"});
    bool ok = true;
    read(zip, "random.bin", kPassword, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(ZipFileTest, TruncatedArchivesDoNotOpen) {
    std::string whole = readAll(dir.file("infozip.zip"));
    // The end-of-directory record sits at the tail of a zip and takes at least 22 bytes, so even
    // dropping the last 10 damages it.
    for (size_t keep : {size_t(0), size_t(10), whole.size() / 2, whole.size() - 10}) {
        writeAll(dir.file("cut.zip"), whole.substr(0, keep));
        ZipFile zip(dir.file("cut.zip"));
        EXPECT_FALSE(zip.isOpen()) << keep;
    }
}

TEST_F(ZipFileTest, CorruptedDataIsRejected) {
    for (const std::string& file : encryptedArchives()) {
        for (const char* name : {"text.txt", "random.bin"}) {
            // Loaded again for each entry, so that one flipped byte is the sole damage.
            std::string bytes = readAll(dir.file(file));
            size_t at = entryData(bytes, name);
            ASSERT_NE(at, std::string::npos) << file;
            bytes[at + 12 + 40] ^= 0x5a;  // past the encryption header, inside the data
            writeAll(dir.file("bad.zip"), bytes);
            ZipFile zip(dir.file("bad.zip"));
            ASSERT_TRUE(zip.isOpen());
            bool ok = true;
            read(zip, name, kPassword, &ok);
            EXPECT_FALSE(ok) << file << " " << name;
        }
    }
}

TEST_F(ZipFileTest, SizesAndChecksumsThatDoNotMatchTheDataAreRejected) {
    // Field 24 of a central record is the uncompressed size and field 16 the CRC-32. The local
    // header keeps the true values, so these cases fail unless ZipFile takes the central ones into
    // account.
    struct Patch {
        const char* what;
        size_t field;  // offset in the central record
        int64_t delta;
    };
    // The huge size is 19890 + 0x7fffff00 = 2147503282, which fits 32 unsigned bits but not 32
    // signed ones. The check byte here is the CRC's high byte, so a change in the low byte can be
    // noticed only after decoding.
    const Patch patches[] = {
        {"stated size one more (short inflate)", 24, 1},
        {"stated size one less (data too long)", 24, -1},
        {"huge stated size", 24, 0x7fffff00},
        {"CRC low byte changed (same check byte)", 16, 1},
    };
    for (const std::string& file :
         {std::string("7z.zip"), std::string("7z0.zip"), std::string("pkgtool.zip")}) {
        for (const Patch& p : patches) {
            std::string bytes = readAll(dir.file(file));
            size_t rec = centralRecord(bytes, "text.txt");
            ASSERT_NE(rec, std::string::npos);
            // The sum is made in 64 bits so that a negative delta works, then cut back to the
            // field's 32.
            put32(bytes, rec + p.field, uint32_t(int64_t(le32(bytes, rec + p.field)) + p.delta));
            writeAll(dir.file("bad.zip"), bytes);
            ZipFile zip(dir.file("bad.zip"));
            ASSERT_TRUE(zip.isOpen());
            bool ok = true;
            read(zip, "text.txt", kPassword, &ok);
            EXPECT_FALSE(ok) << file << ": " << p.what;
            // The other entries are unharmed.
            EXPECT_TRUE(read(zip, "random.bin", kPassword, &ok) == random);
        }
    }
}

TEST_F(ZipFileTest, EntryDatesAsStored) {
    for (const std::string& file : encryptedArchives()) {
        ZipFile zip(dir.file(file));
        struct tm t;
        // Filling the struct with a pattern shows which fields getFileModTime writes and which it
        // leaves.
        std::memset(&t, 0x7f, sizeof t);
        ASSERT_EQ(zip.getFileModTime("text.txt", &t), 0) << file;
        // tm_year counts from 1900 and tm_mon from 0, so 2021 is 121 and March is 2.
        EXPECT_EQ(t.tm_year, 121) << file;
        EXPECT_EQ(t.tm_mon, 2);
        EXPECT_EQ(t.tm_mday, 4);
        EXPECT_EQ(t.tm_hour, 5);
        EXPECT_EQ(t.tm_min, 6);
        EXPECT_EQ(t.tm_sec, 8);
        EXPECT_EQ(t.tm_isdst, 0);
        EXPECT_EQ(t.tm_wday, 0x7f7f7f7f);  // untouched
        EXPECT_EQ(t.tm_yday, 0x7f7f7f7f);
    }
    ZipFile zip(dir.file("7z.zip"));
    struct tm t;
    std::memset(&t, 0x11, sizeof t);
    EXPECT_NE(zip.getFileModTime("nothere", &t), 0);
    EXPECT_NE(zip.getFileModTime("", &t), 0);
    // A failed lookup must leave the caller's struct as it was.
    EXPECT_EQ(t.tm_year, 0x11111111);
}

}  // namespace
