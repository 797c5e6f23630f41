/*
 * Builds encrypted zip archives with three command-line tools and checks how Package opens,
 * copies, refuses and deletes them. A test edits the source folder under `work`, seals it with
 * build() either as an asset under `assets` or as a local copy in `dir`, and then constructs a
 * Package. The constructor does the loading, so language, stored progress and files must be in
 * place before it runs, and a CapturedLog must already exist to see its lines. Its second argument
 * chooses an opening without pictures, which reads the index and the icons but leaves the images
 * null. Results are read from the state, the puzzle list, the files left on disk and the log.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "Classes/Package.h"
#include "Classes/UserData.h"
#include "Classes/logic/PackagePassword.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "engine/base/UserDefault.h"
#include "engine/base/ZipFile.h"
#include "tests/engine/ZipTestUtil.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

using engine::FileUtils;
using engine::Value;
using engine::ValueMap;
using LoadState = Package::LoadState;
using namespace ziptest;

namespace {

// How an archive is made: our package tool, Info-ZIP or 7-Zip, all with the package password.
enum class Tool { PKGTOOL, INFOZIP, SEVENZIP };

// The names also become part of package names such as "pkg_7z", so they must stay free of dots and
// slashes, which Package refuses.
const char* toolName(Tool t) {
    return t == Tool::PKGTOOL ? "pkgtool" : t == Tool::INFOZIP ? "zip" : "7z";
}

// The keys are deliberately not in sorted order, and "__pkg_name__" stands first, second and last
// in the three locales, so a reader that sorts or that relies on its position is caught.
const char* const kIndex = R"({
  "en": {"__pkg_name__": "Animals", "10_cat": "Cat", "05_dog": "Dog", "15_owl": "Owl"},
  "ko": {"10_cat": "고양이", "__pkg_name__": "동물", "05_dog": "개", "15_owl": "부엉이"},
  "ja": {"10_cat": "ねこ", "05_dog": "いぬ", "15_owl": "ふくろう", "__pkg_name__": "どうぶつ"}
})";

// Archives built from a source folder into a temporary asset root (searched before the shipped
// one) or straight into the writable directory, as a download would be.
class PackageArchives : public ::testing::Test {
protected:
    void SetUp() override {
        files()->addSearchPath(assets.path(), true);
        files()->createDirectory(assets.file("packages"));
        resetSource();
    }

    static FileUtils* files() { return FileUtils::getInstance(); }

    // Starts from an empty folder, so files a test added or removed do not linger. The side of
    // each puzzle picture equals the number in its key, which lets a test tell from the size which
    // picture was decoded.
    void resetSource() {
        ASSERT_EQ(sh("rm -rf " + quote(src()) + " && mkdir -p " + quote(src())), 0);
        writeAll(src() + "index.json", kIndex);
        for (auto [key, side] : {std::pair<const char*, int>{"10_cat", 10}, {"05_dog", 5}, {"15_owl", 15}})
            writePicture(key, side);
        writePicture("icon", 8, "icon.png");
        writePicture("icon_pressed", 8, "icon_pressed.png");
    }
    std::string src() const { return work.file("src/"); }

    // A side x side picture with its diagonal filled.
    void writePicture(const std::string& key, int side, const std::string& file = "") {
        // Four bytes a pixel, all zero and so transparent at first; the loop sets only the alpha
        // byte of pixel (i, i). With side 5 and i = 2 that is byte (2 * 5 + 2) * 4 + 3 = 51.
        std::vector<unsigned char> rgba(size_t(side) * side * 4, 0);
        for (int i = 0; i < side; ++i) rgba[(size_t(i) * side + i) * 4 + 3] = 255;
        std::vector<unsigned char> png;
        ASSERT_TRUE(engine::Image::encodePNG(rgba.data(), side, side, true, false, png));
        files()->writeDataToFile(png.data(), png.size(), src() + (file.empty() ? key + ".png" : file));
    }

    // Builds <name>.pkg from the source folder at `out`; `date` is the entries' local time.
    void build(Tool tool, const std::string& name, const std::string& out,
               const std::string& date = "2022-05-06 07:08:10", const std::string& password = "") {
        // Without an explicit password the archive gets the one derived from its name, so the
        // archive must be opened under the same name it was built with.
        std::string pw = password.empty() ? PackagePassword::derive(name) : password;
        std::string tmp = work.file("out.zip");
        // Removes an earlier archive first, because zip and 7z add to an existing file instead of
        // starting anew. The tools run inside the source folder so that entry names carry no
        // directory.
        std::string cmd = "rm -f " + quote(tmp) + " && cd " + quote(src()) + " && ";
        if (tool == Tool::PKGTOOL) {
            std::string iso = date;
            // Character 10 is the space between date and time: "2022-05-06 07:08:10" becomes
            // "2022-05-06T07:08:10", a single shell word that needs no quotes.
            iso[10] = 'T';
            // The package tool is given a salt rather than a password, so the first 13 characters
            // of the given password are handed over as the salt.
            std::string extra = password.empty() ? "" : " --salt " + quote(password.substr(0, 13));
            cmd += quote(pkgtool()) + " build . " + quote(tmp) + " " + name + " --date " + iso + extra;
        } else {
            // The other two tools take the entry dates from the files themselves, so the files are
            // dated before they are packed.
            cmd += "touch -d " + quote(date) + " * && ";
            if (tool == Tool::INFOZIP)
                cmd += "zip -q -X -P " + quote(pw) + " " + quote(tmp) + " *";
            else
                cmd += "7z a -bd -bso0 -tzip -mem=ZipCrypto -p" + quote(pw) + " " + quote(tmp) + " *";
        }
        // A failed assertion here leaves only this helper, not the calling test, which then goes
        // on without the archive.
        ASSERT_EQ(sh(cmd + " >/dev/null 2>&1"), 0) << cmd;
        // Moved into place only after the tool has succeeded, so `out` never receives a half-built
        // archive from a failed command.
        ASSERT_EQ(sh("mv " + quote(tmp) + " " + quote(out)), 0);
    }
    std::string assetPkg(const std::string& name) const { return assets.file("packages/" + name + ".pkg"); }
    std::string localPkg(const std::string& name) const { return dir.file(name + ".pkg"); }

    // Keeps the order of the puzzle list, so comparing with kOrder checks the order as well as the
    // content.
    static std::vector<std::string> keys(const Package& p) {
        std::vector<std::string> out;
        for (const auto& puzzle : p._puzzles) out.push_back(puzzle.name);
        return out;
    }
    static long long mtime(const std::string& path) { return files()->getFileModificationTime(path); }
    // Reads the date as local time, as zip entries store a local date with no time zone. The zero
    // in tm_isdst means standard time, with no guess left to mktime.
    static time_t localTime(const char* date) {
        struct tm tm = {};
        strptime(date, "%Y-%m-%d %H:%M:%S", &tm);
        tm.tm_isdst = 0;
        return mktime(&tm);
    }

    // `dir` is the writable directory, where local copies and extracted icons land. The two made
    // with false are plain folders: one becomes an asset root in SetUp, the other holds sources
    // and archives being built.
    testing_support::TempDir dir;
    testing_support::TempDir assets{false};
    testing_support::TempDir work{false};
};

// The order in which the index lists the keys. Sorted by name, 05_dog would come first.
const std::vector<std::string> kOrder = {"10_cat", "05_dog", "15_owl"};

}  // namespace

TEST_F(PackageArchives, EveryToolsArchiveOpensWithPicturesTitlesProgressAndIcons) {
    for (Tool tool : {Tool::PKGTOOL, Tool::INFOZIP, Tool::SEVENZIP}) {
        SCOPED_TRACE(toolName(tool));
        // One name per tool keeps the rounds apart: no local copy, icon or progress of one tool's
        // package is met by the next.
        std::string name = std::string("pkg_") + toolName(tool);
        build(tool, name, assetPkg(name));
        // Saved before the opening, since the constructor merges the progress into the puzzles.
        // The cat has no entry, the dog lacks a play time and the owl has nothing else, so the
        // defaults are checked too.
        UserData::getInstance()->saveDataForPkg(
            name, ValueMap{{"05_dog",
                            Value(ValueMap{{"cleared", Value(true)}, {"cleared_play_time", Value(4200)}})},
                           {"15_owl", Value(ValueMap{{"play_time", Value(900)}})}});

        // Created after the build, so it holds the lines of this opening.
        testing_support::CapturedLog log;
        Package p(name, false);
        EXPECT_EQ(p.getState(), LoadState::WITH_IMAGES);
        EXPECT_TRUE(p.isLoaded());
        EXPECT_EQ(p._title, "Animals");
        // Although the archive was placed among the assets, the path in use is the local copy's.
        EXPECT_EQ(p._path, localPkg(name));
        EXPECT_EQ(keys(p), kOrder);
        ASSERT_EQ(p._puzzles.size(), 3u);
        EXPECT_EQ(p._puzzles[0].title, "Cat");
        // In the order of kOrder: cat 10, dog 5, owl 15.
        const int sides[] = {10, 5, 15};
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(p._puzzles[i].image, nullptr);
            EXPECT_EQ(p._puzzles[i].image->getWidth(), sides[i]);
            EXPECT_EQ(p._puzzles[i].image->getHeight(), sides[i]);
        }
        EXPECT_FALSE(p._puzzles[0].cleared);
        EXPECT_TRUE(p._puzzles[1].cleared);
        EXPECT_EQ(p._puzzles[1].clearedPlayTime, 4200);
        EXPECT_EQ(p._puzzles[1].playTime, 0);
        EXPECT_EQ(p._puzzles[2].playTime, 900);
        // Only the dog is cleared; a play time alone, as the owl has, does not count.
        EXPECT_EQ(p._clearedCount, 1);
        EXPECT_EQ(p._puzzleCount, 3);

        // The asset was copied and the icons extracted, each dated like its entry.
        long long size = files()->getDataFromFile(assetPkg(name)).size();
        EXPECT_TRUE(log.contains("copied: " + localPkg(name) + " (" + std::to_string(size) + " bytes)"));
        EXPECT_EQ(p.getIconPath(false), dir.file(name + ".icon.png"));
        EXPECT_EQ(p.getIconPath(true), dir.file(name + ".icon_pressed.png"));
        for (bool pressed : {false, true}) {
            EXPECT_EQ(files()->getStringFromFile(p.getIconPath(pressed)),
                      files()->getStringFromFile(src() + (pressed ? "icon_pressed.png" : "icon.png")));
            // Zip stores seconds in steps of two, so the dates in these tests end in an even
            // second and can be compared exactly.
            EXPECT_EQ(mtime(p.getIconPath(pressed)), localTime("2022-05-06 07:08:10"));
        }
        // The password never reaches the log.
        for (const std::string& line : log.lines())
            EXPECT_EQ(line.find(PackagePassword::derive(name)), std::string::npos) << line;
    }
}

TEST_F(PackageArchives, TheIndexOfTheChosenLocaleGivesTitlesAndOrderWhereverThePackageNameStands) {
    // One archive serves all three rounds; only the language changes.
    build(Tool::PKGTOOL, "zoo", assetPkg("zoo"));
    struct Case {
        const char* lang;
        const char* title;
        const char* catTitle;
    };
    for (const Case& c :
         {Case{"en", "Animals", "Cat"}, Case{"ko", "동물", "고양이"}, Case{"ja", "どうぶつ", "ねこ"}}) {
        SCOPED_TRACE(c.lang);
        // The language must be set before the package is constructed, because titles and order are
        // taken from the index at that moment.
        UserData::getInstance()->setLang(c.lang);
        Package p("zoo", true);
        EXPECT_EQ(p.getState(), LoadState::WITHOUT_IMAGES);
        EXPECT_EQ(p._title, c.title);
        EXPECT_EQ(keys(p), kOrder);  // "__pkg_name__" first, second or last: never a puzzle
        EXPECT_EQ(p._puzzles[0].title, c.catTitle);
        for (const auto& puzzle : p._puzzles) EXPECT_EQ(puzzle.image, nullptr);
    }
}

TEST_F(PackageArchives, AnIndexWithoutTheLocaleOrWithOddMembersListsWhatIsUsable) {
    struct Case {
        const char* index;
        std::vector<std::string> keys;
        const char* title;
    };
    // In turn: no section for the locale, a section that is an array, one that is a string, one
    // with mixed members, and an empty one. In the fourth only "05_dog" has a string value, so it
    // alone is listed, and the numeric package name leaves the title empty.
    const Case cases[] = {
        {R"({"ko": {"__pkg_name__": "x", "10_cat": "c"}})", {}, ""},
        {R"({"en": ["10_cat"]})", {}, ""},
        {R"({"en": "Animals"})", {}, ""},
        {R"({"en": {"10_cat": 3, "__pkg_name__": 1, "05_dog": "Dog", "15_owl": null}})", {"05_dog"}, ""},
        {R"({"en": {}})", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        writeAll(src() + "index.json", c.index);
        // Built straight over the local copy. No asset of this name exists in this test, so
        // nothing replaces it on opening.
        build(Tool::PKGTOOL, "zoo", localPkg("zoo"));
        Package p("zoo", false);
        // An empty list is still a successful opening; an unusable section is not treated as a
        // corrupted archive.
        EXPECT_EQ(p.getState(), LoadState::WITH_IMAGES);
        EXPECT_EQ(keys(p), c.keys);
        EXPECT_EQ(p._title, c.title);
        EXPECT_EQ(p._puzzleCount, int(c.keys.size()));
    }
}

TEST_F(PackageArchives, TheLocalCopyIsReplacedOnlyWhenItsSizeDiffersFromTheAsset) {
    build(Tool::PKGTOOL, "zoo", assetPkg("zoo"));
    std::string asset = files()->getStringFromFile(assetPkg("zoo"));

    // Shorter (an older version, say): overwritten with the asset.
    writeAll(localPkg("zoo"), asset.substr(0, asset.size() - 100));
    {
        // The opening itself does the copying, so the file is compared with the asset only
        // afterwards.
        Package p("zoo", true);
        EXPECT_EQ(p.getState(), LoadState::WITHOUT_IMAGES);
        EXPECT_EQ(files()->getStringFromFile(localPkg("zoo")), asset);
    }
    // The same size with other contents: left alone, so another package of that size is read.
    std::string renamed = kIndex;
    // Swaps one letter for another, which keeps the index as long as it was, so that the two
    // archives can come out equally big.
    renamed.replace(renamed.find("Animals"), 7, "Bnimals");
    writeAll(src() + "index.json", renamed);
    build(Tool::PKGTOOL, "zoo", work.file("other.pkg"));
    std::string other = files()->getStringFromFile(work.file("other.pkg"));
    // Both assertions are preconditions: with another size the copy would be replaced, and with
    // equal bytes the test could not tell which archive was read.
    ASSERT_EQ(other.size(), asset.size());
    ASSERT_NE(other, asset);
    writeAll(localPkg("zoo"), other);
    Package p("zoo", true);
    // Only the local file carries this title, so it proves that the asset was not read instead.
    EXPECT_EQ(p._title, "Bnimals");
    EXPECT_EQ(files()->getStringFromFile(localPkg("zoo")), other);
}

TEST_F(PackageArchives, ADownloadedArchiveIsReadInPlaceAndNoArchiveAtAllIsQuiet) {
    build(Tool::PKGTOOL, "pkg_new", localPkg("pkg_new"));
    std::string before = files()->getStringFromFile(localPkg("pkg_new"));
    {
        testing_support::CapturedLog log;
        Package p("pkg_new", true);
        EXPECT_EQ(p.getState(), LoadState::WITHOUT_IMAGES);
        // Extracting icons also logs lines with "copied: ", so the search names the archive's own
        // path rather than that word alone.
        for (const std::string& line : log.lines())
            EXPECT_EQ(line.find("copied: " + localPkg("pkg_new")), std::string::npos) << line;
    }
    EXPECT_EQ(files()->getStringFromFile(localPkg("pkg_new")), before);

    testing_support::CapturedLog log;
    // With neither an asset nor a local file the result is "not loaded" without a single log line,
    // unlike a damaged archive, which is reported.
    Package none("pkg_none", false);
    EXPECT_EQ(none.getState(), LoadState::NOT_LOADED);
    EXPECT_FALSE(none.isLoaded());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PackageArchives, AMissingPictureFailsOnlyAnOpeningWithPicturesAndDeletesTheLocalCopy) {
    // The index still names the dog, so the archive promises a picture it does not hold.
    ASSERT_EQ(sh("rm " + quote(src() + "05_dog.png")), 0);
    build(Tool::PKGTOOL, "zoo", work.file("zoo.pkg"));
    ASSERT_EQ(sh("cp " + quote(work.file("zoo.pkg")) + " " + quote(localPkg("zoo"))), 0);
    {
        Package p("zoo", true);
        // Opening without pictures does not look for them, so the gap stays unnoticed and all
        // three puzzles are listed.
        EXPECT_EQ(p.getState(), LoadState::WITHOUT_IMAGES);
        EXPECT_EQ(keys(p), kOrder);
        // loadAllImages stops at the missing one; the ones before it stay loaded.
        testing_support::CapturedLog log;
        // The pictures are loaded in list order, so the owl after the gap stays null although the
        // archive holds it.
        EXPECT_FALSE(p.loadAllImages());
        EXPECT_TRUE(log.contains("load failed: 05_dog"));
        EXPECT_NE(p._puzzles[0].image, nullptr);
        EXPECT_EQ(p._puzzles[1].image, nullptr);
        EXPECT_EQ(p._puzzles[2].image, nullptr);
        // A load that stopped halfway does not raise the state, even with the cat's picture in
        // memory.
        EXPECT_EQ(p.getState(), LoadState::WITHOUT_IMAGES);
        // loadImage of the missing one gives the puzzle without a picture.
        Package::Puzzle* dog = p.loadImage("05_dog");
        ASSERT_NE(dog, nullptr);
        EXPECT_EQ(dog->image, nullptr);
    }
    testing_support::CapturedLog log;
    // The same archive opened with pictures: here the gap fails the whole opening, and the local
    // copy is deleted.
    Package p("zoo", false);
    EXPECT_EQ(p.getState(), LoadState::NOT_LOADED);
    EXPECT_EQ(keys(p), std::vector<std::string>{"10_cat"});  // appended before the failure
    EXPECT_TRUE(log.contains("pkg file seems like corrupted: " + localPkg("zoo") + " deleted"));
    EXPECT_FALSE(files()->isFileExist(localPkg("zoo")));
}

TEST_F(PackageArchives, LoadImageReadsOnePictureOnceAndUnloadingReleasesThem) {
    build(Tool::PKGTOOL, "zoo", localPkg("zoo"));
    Package p("zoo", true);
    // A key that is not in the list gives null, whereas a listed puzzle whose picture cannot be
    // read gives the puzzle with a null image.
    EXPECT_EQ(p.loadImage("99_none"), nullptr);
    Package::Puzzle* owl = p.loadImage("15_owl");
    ASSERT_NE(owl, nullptr);
    ASSERT_NE(owl->image, nullptr);
    EXPECT_EQ(owl->image->getWidth(), 15);
    // Kept only to compare addresses; no reference is taken until retain() below.
    engine::Image* image = owl->image;

    // Loaded already: the archive is not read again (it is gone now).
    ASSERT_EQ(files()->removeFile(localPkg("zoo")), 0);
    EXPECT_EQ(p.loadImage("15_owl"), owl);
    EXPECT_EQ(owl->image, image);
    // The cat was never loaded and the archive is gone, so the puzzle comes back without a
    // picture.
    EXPECT_EQ(p.loadImage("10_cat")->image, nullptr);

    // The archive is put back so that the other two pictures can be loaded; the owl keeps the
    // image it already had, as the pointer check further down shows.
    build(Tool::PKGTOOL, "zoo", localPkg("zoo"));
    EXPECT_TRUE(p.loadAllImages());
    // The test's own reference keeps the image alive after the package lets go, so its count can
    // still be read: 2 while both hold it, 1 after unloadAllImages, and the last release() frees
    // it.
    image->retain();
    p.unloadAllImagesExcept("15_owl");
    EXPECT_EQ(p._puzzles[0].image, nullptr);
    EXPECT_EQ(p._puzzles[1].image, nullptr);
    EXPECT_EQ(p._puzzles[2].image, image);
    EXPECT_EQ(image->getReferenceCount(), 2u);
    p.unloadAllImages();
    EXPECT_EQ(p._puzzles[2].image, nullptr);
    EXPECT_EQ(image->getReferenceCount(), 1u);
    image->release();
}

TEST_F(PackageArchives, IconsAreExtractedAgainOnlyWhenTheEntryDateChanges) {
    build(Tool::PKGTOOL, "zoo", localPkg("zoo"), "2022-05-06 07:08:10");
    std::string icon = dir.file("zoo.icon.png");
    {
        testing_support::CapturedLog log;
        Package p("zoo", true);
        // The first opening finds no icon and extracts it; the log gives the size of the original
        // picture.
        EXPECT_TRUE(log.contains("copied: " + icon + " (" +
                                 std::to_string(files()->getDataFromFile(src() + "icon.png").size()) +
                                 " bytes)"));
    }
    writeAll(icon, "stale but dated like the entry");
    // Writing the file changed its date, so the entry's date is put back. The icon now differs in
    // content but not in date.
    utimbuf same{localTime("2022-05-06 07:08:10"), localTime("2022-05-06 07:08:10")};
    ASSERT_EQ(utime(icon.c_str(), &same), 0);
    {
        testing_support::CapturedLog log;
        Package p("zoo", true);
        for (const std::string& line : log.lines())
            EXPECT_EQ(line.find("copied: "), std::string::npos) << line;
        // The old content survives, which shows that the date alone decides and the bytes are not
        // compared.
        EXPECT_EQ(files()->getStringFromFile(icon), "stale but dated like the entry");
    }
    // A newer archive replaced the local copy: both icons come out again with the new date.
    writePicture("icon", 12, "icon.png");
    // The new icon is 12 pixels wide instead of 8, so its bytes differ, and the later date is what
    // makes the package extract it.
    build(Tool::PKGTOOL, "zoo", localPkg("zoo"), "2023-01-02 03:04:06");
    Package p("zoo", true);
    EXPECT_EQ(files()->getStringFromFile(icon), files()->getStringFromFile(src() + "icon.png"));
    EXPECT_EQ(mtime(icon), localTime("2023-01-02 03:04:06"));
    // The pressed icon's picture did not change, yet it has the new date too, because its entry
    // was dated anew with the archive.
    EXPECT_EQ(mtime(p.getIconPath(true)), localTime("2023-01-02 03:04:06"));
}

TEST_F(PackageArchives, AnIconThatCannotBeWrittenLeavesNoFileNorDateAndThePackageStillOpens) {
    build(Tool::PKGTOOL, "zoo", localPkg("zoo"));
    std::string icon = dir.file("zoo.icon.png");
    ASSERT_TRUE(files()->createDirectory(icon));  // a folder in the icon's place
    testing_support::CapturedLog log;
    Package p("zoo", true);
    EXPECT_EQ(p.getState(), LoadState::WITHOUT_IMAGES);
    EXPECT_TRUE(log.contains("cannot open a file in wb mode: " + icon));
    EXPECT_TRUE(files()->isDirectoryExist(icon));
    // The entry's date must not be put on whatever stands at the path after a failed write.
    EXPECT_NE(mtime(icon), localTime("2022-05-06 07:08:10"));
    // One icon's failure does not keep the other from being extracted and dated.
    EXPECT_EQ(mtime(p.getIconPath(true)), localTime("2022-05-06 07:08:10"));
    // grep -q gives 0 on a match and 1 on none, so 1 is the wanted result here.
    EXPECT_EQ(sh("ls " + quote(dir.path()) + " | grep -q tmp"), 1);  // no temporary file left
}

TEST_F(PackageArchives, UnreadableArchivesAreNotLoadedAndTheirLocalCopyIsDeleted) {
    build(Tool::PKGTOOL, "zoo", work.file("good.pkg"));
    std::string good = files()->getStringFromFile(work.file("good.pkg"));
    // Sealed for the same name but with another 13-character salt, which gives a password that
    // Package does not derive.
    build(Tool::PKGTOOL, "zoo", work.file("salted.pkg"), "2022-05-06 07:08:10",
          PackagePassword::derive("0123456789abc", PULO_APP_ID, "zoo"));
    std::string otherSalt = files()->getStringFromFile(work.file("salted.pkg"));
    build(Tool::INFOZIP, "zoo", work.file("wrong.pkg"), "2022-05-06 07:08:10", "not the password");

    std::string flipped = good;
    size_t data = entryData(good, "index.json");
    ASSERT_NE(data, std::string::npos);
    // XOR with a nonzero mask always changes the byte, whatever its encrypted value is.
    flipped[data + 14] = char(flipped[data + 14] ^ 0x5a);  // inside the encrypted index
    std::string huge = good;
    // Offset 24 of a central directory record is the uncompressed size. The value is 4294967280,
    // just below the all-ones value that would announce a ZIP64 size.
    put32(huge, centralRecord(good, "10_cat.png") + 24, 0xfffffff0u);  // claims ~4 GB uncompressed

    struct Case {
        const char* what;
        std::string bytes;
        bool withoutImages;
    };
    // The flag chooses how the archive is opened. The first seven already fail on the archive or
    // its index, so no pictures are needed; the last has a good index and fails only when the
    // picture is read.
    std::vector<Case> cases = {
        {"wrong password", files()->getStringFromFile(work.file("wrong.pkg")), true},
        {"another salt", otherSalt, true},
        {"truncated", good.substr(0, good.size() / 2), true},
        {"cut before the directory end", good.substr(0, good.size() - 10), true},
        {"empty", "", true},
        {"not a zip", std::string(3000, 'x'), true},
        {"corrupted index", flipped, true},
        {"huge picture entry", huge, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew in each round, because the opening before it deleted the file.
        writeAll(localPkg("zoo"), c.bytes);
        testing_support::CapturedLog log;
        Package p("zoo", c.withoutImages);
        EXPECT_EQ(p.getState(), LoadState::NOT_LOADED);
        EXPECT_TRUE(log.contains("pkg file seems like corrupted: " + localPkg("zoo") + " deleted"));
        EXPECT_FALSE(files()->isFileExist(localPkg("zoo")));
    }
    // The huge entry is refused, not allocated; without pictures the package still opens.
    writeAll(localPkg("zoo"), huge);
    // Nothing reads the oversized entry until the picture is asked for, and then only that picture
    // stays null.
    Package p("zoo", true);
    EXPECT_EQ(p.getState(), LoadState::WITHOUT_IMAGES);
    EXPECT_EQ(p.loadImage("10_cat")->image, nullptr);
}

TEST_F(PackageArchives, AnIndexThatIsNotAJsonObjectIsNotLoaded) {
    // An array, an object cut short, an empty file and a bare string: none of them gives a JSON
    // object at the top.
    for (const char* index : {"[1, 2]", "{\"en\": ", "", "\"en\""}) {
        SCOPED_TRACE(index);
        writeAll(src() + "index.json", index);
        build(Tool::INFOZIP, "zoo", localPkg("zoo"));  // our tool refuses to seal such an index
        testing_support::CapturedLog log;
        Package p("zoo", true);
        EXPECT_EQ(p.getState(), LoadState::NOT_LOADED);
        EXPECT_FALSE(files()->isFileExist(localPkg("zoo")));
    }
    // Now the entry itself is absent, which takes another path than a bad index and leaves its own
    // line in the log.
    ASSERT_EQ(sh("rm " + quote(src() + "index.json")), 0);
    build(Tool::INFOZIP, "zoo", localPkg("zoo"));
    testing_support::CapturedLog log;
    Package p("zoo", true);
    EXPECT_EQ(p.getState(), LoadState::NOT_LOADED);
    // The message may stand anywhere in a line, so each line is searched and one hit is enough.
    bool asserted = false;
    for (const std::string& line : log.lines())
        asserted |= line.find("index.json data != null") != std::string::npos;
    EXPECT_TRUE(asserted);
}

TEST_F(PackageArchives, AnIndexNestedDeeperThanAnyStackIsReadWithoutFollowingIt) {
    // A downloaded archive's index is outside input: deep nesting must not exhaust the stack.
    const size_t depth = 1u << 20;
    // Balanced brackets, placed under a key nobody asks for and ahead of "en", so the reader has
    // to get past them to reach the locale it wants.
    std::string deep = std::string(depth, '[') + std::string(depth, ']');
    writeAll(src() + "index.json",
             R"({"x": )" + deep + R"(, "en": {"__pkg_name__": "Zoo", "10_cat": "Cat"}})");
    build(Tool::INFOZIP, "zoo", localPkg("zoo"));
    {
        Package p("zoo", true);
        EXPECT_EQ(p.getState(), LoadState::WITHOUT_IMAGES);
        EXPECT_EQ(p._title, "Zoo");
        EXPECT_EQ(keys(p), std::vector<std::string>{"10_cat"});
    }
    // The brackets are never closed this time, so the document has no valid end and is refused as
    // not being an object.
    writeAll(src() + "index.json", "{\"en\": " + std::string(depth, '['));
    build(Tool::INFOZIP, "zoo", localPkg("zoo"));
    testing_support::CapturedLog log;
    Package p("zoo", true);
    EXPECT_EQ(p.getState(), LoadState::NOT_LOADED);
    EXPECT_TRUE(log.contains("Assert failed: doc is object"));
}

TEST_F(PackageArchives, ANameThatIsNoFileNameLoadsNothingAndDeletesNothing) {
    // "../x" would name a file beside the writable directory.
    std::string outside = dir.path().substr(0, dir.path().size() - 1) + "-beside.pkg";
    writeAll(outside, "not an archive");
    // For a directory "/tmp/t/" the outside file is "/tmp/t-beside.pkg", and the name becomes
    // "../t-beside" once the four characters of ".pkg" are cut off.
    std::string rel = "../" + outside.substr(outside.rfind('/') + 1);
    rel = rel.substr(0, rel.size() - 4);
    // The path upwards, a dot, an empty name and a slash. All are refused by name, and the file
    // outside must still exist after each round.
    for (const std::string& name : {rel, std::string("a.b"), std::string(""), std::string("a/b")}) {
        SCOPED_TRACE(name);
        testing_support::CapturedLog log;
        Package p(name, true);
        EXPECT_EQ(p.getState(), LoadState::NOT_LOADED);
        EXPECT_TRUE(log.contains("invalid package name: " + name));
        EXPECT_TRUE(files()->isFileExist(outside));
    }
    ::remove(outside.c_str());
}
