/*
 * Saves puzzle boards and progress dictionaries through UserData into real files in a temporary
 * folder, then checks the files, the loaded values and the in-memory cache. Before a load the
 * fixture fills a 30 x 30 cell array with a marker, so a test can tell the cells a load wrote from
 * those it left. The board tests go from the pixel format through save, load and remove to refused
 * names. The progress tests rely on loadDataForPkg handing out a reference into the cache, and
 * destroy the singleton to force a fresh read from disk. Failed writes are produced by a file size
 * limit or a write hook, and the last good files must survive them.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "Classes/UserData.h"
#include "engine/TextureCache.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

using engine::FileUtils;
using engine::Value;
using engine::ValueMap;

namespace {

constexpr int kUntouched = 7;  // no cell value: shows which cells a load wrote

class SavedBoards : public ::testing::Test {
protected:
    // The temporary folder is a member, so it is already in place when the singleton is fetched
    // here.
    void SetUp() override {
        fill(board, kUntouched);
        user = UserData::getInstance();
    }
    // Both loops take references, so the values land in the caller's array and not in a copy.
    static void fill(UserData::Cells& cells, int value) {
        for (auto& row : cells)
            for (int& c : row) c = value;
    }
    // A picture written straight to the board's path, as something else might have left it.
    void writePicture(const std::string& key, int w, int h, const std::vector<unsigned char>& rgba,
                      bool toRGB = false) {
        // The bytes are RGBA, four for a pixel, so rgba must hold w * h * 4 of them. A failed
        // ASSERT leaves this helper only; the calling test goes on.
        engine::Image img;
        ASSERT_TRUE(img.initWithRawData(rgba.data(), rgba.size(), w, h, 8));
        ASSERT_TRUE(img.saveToFile(user->getSavedBoardPath("animals", key), toRGB));
    }
    // With 30 x 30 cells, 900 means that a load wrote nothing at all.
    int untouchedCount() const {
        int n = 0;
        for (auto& row : board)
            for (int c : row) n += c == kUntouched;
        return n;
    }

    testing_support::TempDir dir;
    // Not owned. It is stale after UserData::destroyInstance, so a test that calls that must ask
    // getInstance again.
    UserData* user = nullptr;
    UserData::Cells board;
};

}  // namespace

TEST_F(SavedBoards, ABoardIsAPngOfOnePixelPerCellWithTheValueInAlpha) {
    UserData::Cells cells = {};
    // Cells are indexed row first, while pixel() below takes x first: cells[0][9] is pixel (9, 0).
    // A swap of the two would show up here as a wrong corner.
    cells[0][9] = 1;  // top right
    cells[1][0] = 2;
    cells[9][9] = 3;
    user->saveBoard("animals", "10_cat", cells, 10);
    std::string path = dir.file("animals.10_cat.png");
    EXPECT_EQ(user->getSavedBoardPath("animals", "10_cat"), path);

    engine::Image img;
    ASSERT_TRUE(img.initWithImageFile(path));
    ASSERT_EQ(img.getWidth(), 10);
    ASSERT_EQ(img.getHeight(), 10);
    ASSERT_EQ(img.getFormat(), engine::Image::Format::RGBA8888);
    // The width of 10 is fixed in the offset, so the size and format asserts above have to hold
    // first. Pixel (0, 1) starts at byte (1 * 10 + 0) * 4 = 40.
    auto pixel = [&](int x, int y) {
        const unsigned char* p = img.getData() + (y * 10 + x) * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // The colour stays black and alpha alone carries the value: 1 is 255, 2 is 144, 3 is 1 and an
    // empty cell is 0.
    EXPECT_EQ(pixel(9, 0), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(0, 1), (std::vector<int>{0, 0, 0, 144}));
    EXPECT_EQ(pixel(9, 9), (std::vector<int>{0, 0, 0, 1}));
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(8, 0), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(SavedBoards, SaveThenLoadGivesEveryValueBackAndLeavesCellsBeyondTheSide) {
    // 30 is the full array, where no cell is left over; 5 and 15 leave a border that the load must
    // not write.
    for (int side : {5, 15, 30}) {
        SCOPED_TRACE(side);
        // The pattern uses all four values: row 0 starts 0, 3, 2, 1 and then repeats.
        UserData::Cells cells = {};
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) cells[y][x] = (x * 7 + y * 3) % 4;
        user->saveBoard("animals", "key", cells, side);
        // The load for the previous side left its values in the board, so the marker has to be
        // laid again for the border check to mean anything.
        fill(board, kUntouched);
        ASSERT_TRUE(user->loadSavedBoard("animals", "key", board));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(board[y][x], x < side && y < side ? cells[y][x] : kUntouched) << x << "," << y;
    }
}

TEST_F(SavedBoards, TheBoardClassRoundTripsThroughTheSameFile) {
    // This overload takes the side from the Board itself, so no side is passed. The three rows mix
    // painted, crossed and empty cells as well as a 2.
    Board b = Board::fromRows({"1.2", "x1.", "..1"});
    user->saveBoard("foods", "03_a", b);
    Board back(3);
    ASSERT_TRUE(user->loadSavedBoard("foods", "03_a", back));
    EXPECT_EQ(back, b);
    // The same package under another key has no file, so the load reports false.
    Board none(3);
    EXPECT_FALSE(user->loadSavedBoard("foods", "03_b", none));
}

TEST_F(SavedBoards, OnlyExactBlackPixelsOfTheFourAlphasReadAsCells) {
    // Four pixels in one row. The first is black with alpha 200, which is none of the four alphas;
    // the second and third have a valid alpha but a trace of red or blue; the last is black with
    // alpha 1 and reads as 3.
    writePicture("odd", 4, 1, {0, 0, 0, 200, 10, 0, 0, 255, 0, 0, 1, 144, 0, 0, 0, 1});
    ASSERT_TRUE(user->loadSavedBoard("animals", "odd", board));
    EXPECT_EQ(board[0][0], 0);
    EXPECT_EQ(board[0][1], 0);
    EXPECT_EQ(board[0][2], 0);
    EXPECT_EQ(board[0][3], 3);
    // The picture is 4 wide and 1 high, so the fifth column and the second row lie outside it and
    // keep the marker. A picture need not be square to load.
    EXPECT_EQ(board[0][4], kUntouched);
    EXPECT_EQ(board[1][0], kUntouched);
}

TEST_F(SavedBoards, AMissingOrForeignPictureLoadsNothingAndTouchesNoCell) {
    EXPECT_FALSE(user->loadSavedBoard("animals", "none", board));
    EXPECT_EQ(untouchedCount(), 900);

    // With an alpha channel these 16 zero bytes would be a valid 2 x 2 board of empty cells.
    // Saving as RGB is what makes the picture foreign.
    writePicture("rgb", 2, 2, std::vector<unsigned char>(16, 0), true);
    // 31 is one column more than the array holds, so accepting the picture would write past a
    // row's end.
    writePicture("wide", 31, 1, std::vector<unsigned char>(31 * 4, 255));
    writePicture("tall", 1, 40, std::vector<unsigned char>(40 * 4, 255));
    FileUtils::getInstance()->writeStringToFile("not a png", user->getSavedBoardPath("animals", "junk"));
    FileUtils::getInstance()->writeStringToFile("", user->getSavedBoardPath("animals", "empty"));
    for (const char* key : {"rgb", "wide", "tall", "junk", "empty"}) {
        SCOPED_TRACE(key);
        // A new log for each key, so a message from an earlier picture cannot satisfy the check.
        testing_support::CapturedLog log;
        EXPECT_FALSE(user->loadSavedBoard("animals", key, board));
        EXPECT_EQ(untouchedCount(), 900);
        bool asserted = false;
        // Position 0 means the line has to begin with the text, not merely contain it.
        for (const std::string& line : log.lines()) asserted |= line.find("Assert failed") == 0;
        EXPECT_TRUE(asserted);
    }
}

TEST_F(SavedBoards, AValueOutsideTheFourIsReportedAndStoredAsEmpty) {
    UserData::Cells cells = {};
    cells[0][0] = 5;
    cells[0][1] = 1;
    testing_support::CapturedLog log;
    // The bad value is reported but does not stop the save: the file is written, and the
    // neighbouring 1 must come through intact.
    user->saveBoard("animals", "bad", cells, 2);
    bool asserted = false;
    for (const std::string& line : log.lines())
        asserted |= line.find("board[i][j] != 0, 1, 2, 3") != std::string::npos;
    EXPECT_TRUE(asserted);
    ASSERT_TRUE(user->loadSavedBoard("animals", "bad", board));
    EXPECT_EQ(board[0][0], 0);
    EXPECT_EQ(board[0][1], 1);
}

TEST_F(SavedBoards, SavingReplacesTheFileAndDropsItsCachedTexture) {
    UserData::Cells cells = {};
    user->saveBoard("animals", "10_cat", cells, 10);
    std::string path = user->getSavedBoardPath("animals", "10_cat");
    auto* cache = engine::TextureCache::getInstance();
    // The texture is cached under the file's path. If it stayed there after a save, a screen
    // asking for that path would get the old picture.
    ASSERT_NE(cache->addImage(path), nullptr);
    ASSERT_NE(cache->getTextureForKey(path), nullptr);

    cells[4][4] = 1;
    user->saveBoard("animals", "10_cat", cells, 10);
    EXPECT_EQ(cache->getTextureForKey(path), nullptr);
    ASSERT_TRUE(user->loadSavedBoard("animals", "10_cat", board));
    EXPECT_EQ(board[4][4], 1);
}

TEST_F(SavedBoards, RemovingDeletesTheFileAndAMissingOneIsNoError) {
    UserData::Cells cells = {};
    user->saveBoard("animals", "10_cat", cells, 10);
    std::string path = user->getSavedBoardPath("animals", "10_cat");
    ASSERT_TRUE(FileUtils::getInstance()->isFileExist(path));
    // The log starts after the save, so it holds what the two removals write and nothing else.
    testing_support::CapturedLog log;
    user->removeSavedBoard("animals", "10_cat");
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(path));
    // The file is already gone, and this second call must stay silent.
    user->removeSavedBoard("animals", "10_cat");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SavedBoards, NamesThatCouldLeaveTheFolderSaveLoadAndRemoveNothing) {
    // A file one folder up that a crafted name would reach.
    testing_support::TempDir outside(false);
    // The name follows the "<pkg>.<key>.png" form, so a package name leading into this folder
    // together with the key "x" would hit it exactly.
    std::string victim = outside.file("victim.x.png");
    UserData::Cells cells = {};
    cells[0][0] = 1;
    user->saveBoard("animals", "x", cells, 1);
    // The victim is a copy of a valid one-cell board. A load that did reach it would succeed and
    // change a cell, so a refusal cannot be mistaken for an unreadable file.
    FileUtils::getInstance()->writeStringToFile(
        FileUtils::getInstance()->getStringFromFile(user->getSavedBoardPath("animals", "x")), victim);

    // Takes the last folder name with its slash: for "/tmp/abc/" the search starts before the
    // final slash and yields "abc/", so up + "victim" becomes "../abc/victim".
    std::string up = "../" + outside.path().substr(outside.path().rfind('/', outside.path().size() - 2) + 1);
    struct Case {
        std::string pkg;
        std::string key;
        const char* logged;
    };
    // A dot is refused in a package name because it separates package and key in the file name:
    // "a.b" with "x" and "a" with "b.x" would share one file. A key may have inner dots, but not
    // be "." or "..".
    const std::vector<Case> cases = {
        {up + "victim", "x", "invalid package name: "}, {"animals", "../../victim", "invalid puzzle key: "},
        {"animals", "..", "invalid puzzle key: "},      {"animals", ".", "invalid puzzle key: "},
        {"animals", "", "invalid puzzle key: "},        {"", "x", "invalid package name: "},
        {"a.b", "x", "invalid package name: "},         {"animals", "a/b", "invalid puzzle key: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pkg + " / " + c.key);
        testing_support::CapturedLog log;
        user->saveBoard(c.pkg, c.key, cells, 1);
        fill(board, kUntouched);
        EXPECT_FALSE(user->loadSavedBoard(c.pkg, c.key, board));
        EXPECT_EQ(untouchedCount(), 900);
        // Removal comes last, after save and load were tried, and the victim must still be there.
        user->removeSavedBoard(c.pkg, c.key);
        EXPECT_TRUE(FileUtils::getInstance()->isFileExist(victim));
        // Has to be an ASSERT, since the first line is read below.
        ASSERT_FALSE(log.lines().empty());
        // The message ends with the name that was refused, so the expected text depends on which
        // of the two was bad.
        bool badPackage = std::string(c.logged) == "invalid package name: ";
        EXPECT_EQ(log.lines()[0], c.logged + (badPackage ? c.pkg : c.key));
        // The screens show a saved board from this path: no picture outside the folder either.
        EXPECT_EQ(user->getSavedBoardPath(c.pkg, c.key), "");
    }
}

// ---- progress dictionaries

namespace {

// Lowers the largest file this process may write (a write past it fails with EFBIG), like a
// disk that fills up; the old limit comes back with the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write return an error that the code under test can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &_old);
        rlimit lower = _old;
        // Only the soft limit goes down. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &_old); }

private:
    rlimit _old;
};

// Builds the progress of one puzzle in the shape the dictionaries store it, keyed by puzzle.
ValueMap entry(bool cleared, int best, int playing) {
    return ValueMap{
        {"cleared", Value(cleared)}, {"cleared_play_time", Value(best)}, {"play_time", Value(playing)}};
}

}  // namespace

TEST_F(SavedBoards, AMissingProgressFileGivesOneCachedEmptyDictionary) {
    ValueMap& first = user->loadDataForPkg("animals");
    EXPECT_TRUE(first.empty());
    // Even an empty result is cached, so later callers share one map and see each other's edits;
    // the equal addresses below show it.
    EXPECT_EQ(user->_pkgData.count("animals"), 1u);
    EXPECT_EQ(&user->loadDataForPkg("animals"), &first);
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(dir.file("animals.plist")));
}

TEST_F(SavedBoards, EditsInPlaceAreSharedInTheRunAndLostWithoutASave) {
    user->loadDataForPkg("animals")["10_cat"] = Value(entry(false, 0, 1200));
    EXPECT_EQ(user->loadDataForPkg("animals").at("10_cat").asValueMap().at("play_time").asInt(), 1200);
    // Dropping the instance drops its cache without writing it. The next instance reads from disk,
    // where nothing was saved.
    UserData::destroyInstance();
    EXPECT_TRUE(UserData::getInstance()->loadDataForPkg("animals").empty());
}

TEST_F(SavedBoards, SavingTheCachedDictionaryWritesTheFileAndKeepsTheCache) {
    ValueMap& data = user->loadDataForPkg("animals");
    data["10_cat"] = Value(entry(true, 5000, 0));
    data["10_dog"] = Value(entry(false, 0, 700));
    // The argument is the cache entry itself, so the save must cope with source and target being
    // the same map.
    user->saveDataForPkg("animals", data);
    EXPECT_EQ(&user->loadDataForPkg("animals"), &data);
    EXPECT_EQ(FileUtils::getInstance()->getValueMapFromFile(dir.file("animals.plist")), data);

    // A new instance has no cache, so the values below come from the file.
    UserData::destroyInstance();
    const ValueMap& back = UserData::getInstance()->loadDataForPkg("animals");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(back.at("10_cat").asValueMap().at("cleared").asBool());
    EXPECT_EQ(back.at("10_cat").asValueMap().at("cleared_play_time").asInt(), 5000);
    EXPECT_EQ(back.at("10_dog").asValueMap().at("play_time").asInt(), 700);
}

TEST_F(SavedBoards, SavingAnotherDictionaryReplacesTheCachedOne) {
    ValueMap& cached = user->loadDataForPkg("foods");
    cached["old"] = Value(entry(false, 0, 1));
    ValueMap fresh{{"15_pie", Value(entry(true, 900, 0))}};
    user->saveDataForPkg("foods", fresh);
    EXPECT_EQ(user->loadDataForPkg("foods"), fresh);
    EXPECT_EQ(&user->loadDataForPkg("foods"), &cached);  // the same entry, now equal to it
    ValueMap other{{"x", Value(1)}};
    // Starts with an empty cache, so the save of "life" meets no entry and "foods" has to come
    // back from its file.
    UserData::destroyInstance();
    user = UserData::getInstance();
    user->saveDataForPkg("life", other);  // no cache entry yet
    EXPECT_EQ(user->loadDataForPkg("life"), other);
    EXPECT_EQ(user->loadDataForPkg("foods"), fresh);
}

TEST_F(SavedBoards, ABrokenProgressFileReadsAsEmpty) {
    // The text stops after a key, with neither a value nor the closing tags.
    FileUtils::getInstance()->writeStringToFile("<plist><dict><key>a</key>", dir.file("animals.plist"));
    EXPECT_TRUE(user->loadDataForPkg("animals").empty());
}

TEST_F(SavedBoards, AWriteThatFailsHalfwayKeepsTheLastGoodBoardAndProgress) {
    UserData::Cells cells = {};
    cells[2][2] = 1;
    user->saveBoard("animals", "10_cat", cells, 10);
    ValueMap good{{"10_cat", Value(entry(false, 0, 10))}};
    user->saveDataForPkg("animals", good);
    // The raw bytes are kept, so even a partly rewritten file that still parses would be noticed.
    std::string boardBefore =
        FileUtils::getInstance()->getStringFromFile(user->getSavedBoardPath("animals", "10_cat"));
    std::string dataBefore = FileUtils::getInstance()->getStringFromFile(dir.file("animals.plist"));

    {
        // Files may grow to a few bytes only, as on a full disk: every write stops partway.
        FileSizeLimit limit(16);
        // The failing board differs from the good one where it is checked later: cell [2][2] would
        // become 4 % 4 = 0 instead of 1, and [9][9] would become 81 % 4 = 1 instead of 0.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) cells[y][x] = (x * y) % 4;
        user->saveBoard("animals", "10_cat", cells, 30);
        ValueMap bigger = good;
        for (int i = 0; i < 20; ++i) bigger["p" + std::to_string(i)] = Value(entry(true, i + 1, 0));
        user->saveDataForPkg("animals", bigger);
    }
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(user->getSavedBoardPath("animals", "10_cat")),
              boardBefore);
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(dir.file("animals.plist")), dataBefore);
    ASSERT_TRUE(user->loadSavedBoard("animals", "10_cat", board));
    EXPECT_EQ(board[2][2], 1);
    EXPECT_EQ(board[9][9], 0);
    // The old board has side 10, so this cell keeps the marker; the 30-wide board would have
    // written it.
    EXPECT_EQ(board[10][10], kUntouched);
}

TEST_F(SavedBoards, APackageNameThatIsNoFileNameReadsAndWritesNothing) {
    testing_support::CapturedLog log;
    // A refused name still yields a usable reference, but to a map outside the cache. The edit
    // below is therefore gone on the next load.
    ValueMap& data = user->loadDataForPkg("../animals");
    EXPECT_TRUE(data.empty());
    data["x"] = Value(1);
    user->saveDataForPkg("../animals", data);
    EXPECT_TRUE(user->loadDataForPkg("../animals").empty());
    EXPECT_TRUE(user->_pkgData.empty());
    EXPECT_TRUE(log.contains("invalid package name: ../animals"));
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(dir.file("../animals.plist")));
}

TEST_F(SavedBoards, AFailedProgressWriteLeavesTheCacheAsTheDiskHasIt) {
    ValueMap good{{"10_cat", Value(entry(false, 0, 10))}};
    ASSERT_TRUE(user->saveDataForPkg("animals", good));
    ValueMap& cached = user->loadDataForPkg("animals");
    cached["10_cat"] = Value(entry(true, 500, 0));
    // The hook answers with an error number for the write step and 0, which lets the step pass,
    // for the others.
    FileUtils::getInstance()->setWriteStepHook([](FileUtils::WriteStep step, const std::string&) {
        return step == FileUtils::WriteStep::WRITE ? ENOSPC : 0;
    });
    // The map passed in is the edited cache entry itself. After the failure it must hold the saved
    // values again, or the run would show progress that the disk lacks.
    EXPECT_FALSE(user->saveDataForPkg("animals", cached));
    // FileUtils is shared by the whole process, so a hook left in place would fail the writes of
    // later tests.
    FileUtils::getInstance()->setWriteStepHook(nullptr);
    EXPECT_EQ(good, user->loadDataForPkg("animals"));
    EXPECT_EQ(good, FileUtils::getInstance()->getValueMapFromFile(dir.file("animals.plist")));
}

TEST_F(SavedBoards, EveryCallWithABadPackageNameGetsAnEmptyMapOfItsOwn) {
    ValueMap& first = user->loadDataForPkg("../animals");
    first["x"] = Value(1);
    // A single shared fallback map would hand the "x" from above to this caller, or clear it under
    // the first one.
    ValueMap& second = user->loadDataForPkg("a/b");
    EXPECT_NE(&first, &second);
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(1, first["x"].asInt()) << "a later call leaves an earlier caller's map alone";
}

// "icon" and "icon_pressed" are puzzle keys like any other, but "<pkg>.icon.png" is the package's
// extracted icon: neither file may replace the other.
TEST_F(SavedBoards, TheIconKeysHaveBoardFilesApartFromThePackageIcons) {
    for (const std::string key : {"icon", "icon_pressed"}) {
        const std::string icon = dir.file("animals." + key + ".png");
        // The content is not even a PNG, so any write to the icon's path shows in the comparison
        // below.
        ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("the icon", icon));
        const std::string path = user->getSavedBoardPath("animals", key);
        EXPECT_NE(icon, path);
        // Searching backwards from position 0 can match at the start only, so this tests that the
        // path begins with the folder.
        EXPECT_EQ(0u, path.rfind(dir.path(), 0)) << path;
        UserData::Cells cells = {};
        cells[1][1] = 2;
        ASSERT_TRUE(user->saveBoard("animals", key, cells, 10));
        EXPECT_EQ("the icon", FileUtils::getInstance()->getStringFromFile(icon)) << key;
        ASSERT_TRUE(user->loadSavedBoard("animals", key, board)) << key;
        EXPECT_EQ(2, board[1][1]);
        // The removal has to use the same separate path as the save, or it would delete the icon.
        user->removeSavedBoard("animals", key);
        EXPECT_TRUE(FileUtils::getInstance()->isFileExist(icon)) << key;
    }
    // No other key reaches those names.
    EXPECT_EQ(dir.file("animals.icon.x.png"), user->getSavedBoardPath("animals", "icon.x"));
}
