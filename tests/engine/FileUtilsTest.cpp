/*
 * Runs the file layer against real directories: lookup through an ordered list of search paths,
 * whole-file reads, and writes that go through a temporary file. The fixture seeds an asset tree
 * where one name exists twice with different text, so the content read back tells which copy the
 * lookup chose. All tests work on the object from getInstance(), so paths and hooks set by one
 * test would carry into the next within a process. Failures are injected through a write step
 * hook, whose nonzero return makes the write fail at that step.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/base/FileUtils.h"
#include "tests/support/TempDir.h"

using engine::FileUtils;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        files = FileUtils::getInstance();
        files->setAssetRoot(assets.path());
        // The folder has to exist before the second write below, since a write does not create
        // missing parent folders.
        files->createDirectory(assets.file("sub"));
        files->writeStringToFile("asset", assets.file("both.txt"));
        files->writeStringToFile("sub", assets.file("sub/both.txt"));
        files->writeStringToFile("only", assets.file("only.txt"));
    }
    // The hooks set in the tests capture locals by reference, so one left installed would touch
    // dead variables at the next write.
    void TearDown() override { files->setWriteStepHook(nullptr); }

    testing_support::TempDir writable;
    testing_support::TempDir assets{false};
    FileUtils* files = nullptr;
};

TEST_F(FileUtilsTest, WritablePathAlwaysEndsWithSlash) {
    // Nothing in the fixture sets the writable path itself; this relies on the TempDir built
    // without an argument having done so.
    EXPECT_EQ(files->getWritablePath(), writable.path());
    files->setWritablePath("/tmp/x");
    EXPECT_EQ(files->getWritablePath(), "/tmp/x/");
    files->setWritablePath("/tmp/y/");
    EXPECT_EQ(files->getWritablePath(), "/tmp/y/");
}

TEST_F(FileUtilsTest, SearchPathsGetSlashesAndTheAssetRoot) {
    EXPECT_EQ(files->getSearchPaths(), std::vector<std::string>{assets.path()});
    // A relative entry is resolved against the asset root and gains a slash, an absolute one is
    // kept, and the asset root goes last as the fallback.
    files->setSearchPaths({"sub", writable.path()});
    EXPECT_EQ(files->getSearchPaths(),
              (std::vector<std::string>{assets.file("sub/"), writable.path(), assets.path()}));
    // The asset root already listed is not added again.
    files->setSearchPaths({assets.path(), "sub/"});
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{assets.path(), assets.file("sub/")}));
}

TEST_F(FileUtilsTest, LookupTakesTheFirstSearchPathThatHoldsTheFile) {
    EXPECT_EQ(files->fullPathForFilename("both.txt"), assets.file("both.txt"));
    files->setSearchPaths({"sub"});
    EXPECT_EQ(files->fullPathForFilename("both.txt"), assets.file("sub/both.txt"));
    EXPECT_EQ(files->getStringFromFile("both.txt"), "sub");
    // Not present in sub/, so it is found through the asset root that was appended to the list.
    EXPECT_EQ(files->fullPathForFilename("only.txt"), assets.file("only.txt"));
    EXPECT_EQ(files->fullPathForFilename("nowhere.txt"), "");
    // An absolute path comes back unchanged even when nothing is there, so a nonempty result does
    // not prove that the file exists. Only a relative miss gives the empty string.
    EXPECT_EQ(files->fullPathForFilename("/abs/not/there"), "/abs/not/there");

    // The writable directory placed first shadows assets, and a file appearing there later is
    // found at once (nothing stale is cached).
    std::vector<std::string> paths = files->getSearchPaths();
    // The order becomes writable, sub/, asset root. Until the download is written the lookup falls
    // through to sub/, and after its removal it does so again.
    paths.insert(paths.begin(), files->getWritablePath());
    files->setSearchPaths(paths);
    EXPECT_EQ(files->getStringFromFile("both.txt"), "sub");
    files->writeStringToFile("downloaded", writable.file("both.txt"));
    EXPECT_EQ(files->getStringFromFile("both.txt"), "downloaded");
    EXPECT_EQ(files->removeFile(writable.file("both.txt")), 0);
    EXPECT_EQ(files->getStringFromFile("both.txt"), "sub");
}

TEST_F(FileUtilsTest, ExistenceReadingAndRemoval) {
    EXPECT_TRUE(files->isFileExist("only.txt"));
    EXPECT_TRUE(files->isFileExist(assets.file("only.txt")));
    EXPECT_FALSE(files->isFileExist("sub"));  // a directory is not a file
    EXPECT_TRUE(files->isDirectoryExist("sub"));
    EXPECT_FALSE(files->isFileExist("missing.txt"));
    EXPECT_FALSE(files->isFileExist(""));
    // A missing file reads the same as an empty one, so callers that care must ask isFileExist, as
    // the "empty" file below shows.
    EXPECT_EQ(files->getStringFromFile("missing.txt"), "");
    EXPECT_TRUE(files->getDataFromFile("missing.txt").empty());

    // The length is given because the literal starts with a zero byte; without it the string would
    // end up empty and the binary round trip would test nothing.
    std::string bin("\0\1\2\xff", 4);
    ASSERT_TRUE(files->writeStringToFile(bin, writable.file("bin")));
    engine::Data data = files->getDataFromFile(writable.file("bin"));
    EXPECT_EQ(data, (engine::Data{0, 1, 2, 0xff}));
    ASSERT_TRUE(files->writeDataToFile(engine::Data{}, writable.file("empty")));
    EXPECT_TRUE(files->isFileExist(writable.file("empty")));
    EXPECT_TRUE(files->getDataFromFile(writable.file("empty")).empty());

    EXPECT_EQ(files->removeFile(writable.file("bin")), 0);
    EXPECT_FALSE(files->isFileExist(writable.file("bin")));
    EXPECT_NE(files->removeFile(writable.file("bin")), 0);
    EXPECT_EQ(files->getFileModificationTime(writable.file("bin")), -1);
    EXPECT_GT(files->getFileModificationTime(writable.file("empty")), 0);
}

TEST_F(FileUtilsTest, AWriteReplacesTheFileWholeAndLeavesNoTemporary) {
    std::string path = writable.file("state.txt");
    ASSERT_TRUE(files->writeStringToFile("old content", path));
    ASSERT_TRUE(files->writeStringToFile("new", path));
    EXPECT_EQ(files->getStringFromFile(path), "new");
    // A copy that can be made again is replaced the same way.
    ASSERT_TRUE(files->writeCopyToFile("a copy", 6, path));
    EXPECT_EQ(files->getStringFromFile(path), "a copy");
    ASSERT_TRUE(files->writeStringToFile("new", path));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // mkstemp creates files with mode 0600, so a replaced file keeps ordinary permissions only if
    // the write sets them.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(writable.path())) {
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos);
        ++count;
    }
    // Four writes to one path leave a single entry; a leftover temporary would make it two.
    EXPECT_EQ(count, 1);

    // A write that cannot happen leaves the old file as it was.
    EXPECT_FALSE(files->writeStringToFile("x", writable.file("no/such/dir/file")));
    EXPECT_FALSE(files->writeStringToFile("x", writable.path()));
    EXPECT_FALSE(files->writeCopyToFile("x", 1, writable.file("no/such/dir/file")));
    // The folder loses its write permission below and gets it back at the end, because entries
    // cannot be deleted from a read-only folder.
    ASSERT_TRUE(files->createDirectory(writable.file("locked")));
    ASSERT_TRUE(files->writeStringToFile("kept", writable.file("locked/f")));
    ::chmod(writable.file("locked").c_str(), 0555);
    if (::access(writable.file("locked/").c_str(), W_OK) != 0) {  // not when running as root
        // The file itself is still writable, so writing in place would succeed here. The failure
        // comes from needing a new name in the folder.
        EXPECT_FALSE(files->writeStringToFile("lost", writable.file("locked/f")));
        EXPECT_EQ(files->getStringFromFile(writable.file("locked/f")), "kept");
    }
    ::chmod(writable.file("locked").c_str(), 0755);
}

using Step = FileUtils::WriteStep;

TEST_F(FileUtilsTest, AWriteSyncsTheFileAndThenItsFolder) {
    std::vector<std::pair<Step, std::string>> steps;
    files->setWriteStepHook([&steps](Step step, const std::string& path) {
        // WRITE calls are left out so that the count below covers the syncs alone.
        if (step != Step::WRITE) steps.emplace_back(step, path);
        return 0;
    });
    const std::string path = writable.file("state.plist");
    ASSERT_TRUE(files->writeStringToFile("content", path));
    ASSERT_EQ(2u, steps.size());
    EXPECT_EQ(Step::SYNC_FILE, steps[0].first);
    // rfind with position 0 is a prefix test. The temporary sits beside its target, which keeps
    // both on one file system so that a rename can replace the file in one step.
    EXPECT_EQ(0u, steps[0].second.rfind(path + ".tmp-", 0)) << steps[0].second;
    // The folder comes second: its entry should reach the disk only after the content it points
    // to. Its path is reported without the trailing slash.
    EXPECT_EQ(Step::SYNC_DIRECTORY, steps[1].first);
    EXPECT_EQ(writable.path().substr(0, writable.path().size() - 1), steps[1].second);
}

// A full disk or a failing sync at each step: the write says so, the old content stays (or,
// when only the folder sync failed, the new one is in place) and no temporary is left.
TEST_F(FileUtilsTest, AFailedStepFailsTheWriteAndLeavesNoTemporary) {
    // The folder sync runs after the replacement, so there a false result goes with new content. A
    // caller cannot read false as "the old file is intact".
    const struct {
        Step step;
        const char* after;
    } cases[] = {{Step::WRITE, "old"}, {Step::SYNC_FILE, "old"}, {Step::SYNC_DIRECTORY, "new"}};
    for (const auto& c : cases) {
        const std::string path = writable.file("state.plist");
        // The hook of the previous round would otherwise fail this preparing write.
        files->setWriteStepHook(nullptr);
        ASSERT_TRUE(files->writeStringToFile("old", path));
        files->setWriteStepHook([&c](Step step, const std::string&) { return step == c.step ? ENOSPC : 0; });
        EXPECT_FALSE(files->writeStringToFile("new", path)) << int(c.step);
        EXPECT_EQ(c.after, files->getStringFromFile(path)) << int(c.step);
        for (const auto& e : std::filesystem::directory_iterator(writable.path()))
            EXPECT_EQ(std::string::npos, e.path().filename().string().find(".tmp-")) << int(c.step);
    }
}

TEST_F(FileUtilsTest, StaleTemporariesGoButAWriteInProgressKeepsItsOwn) {
    // The suffix is ".tmp-" and six characters, the form mkstemp fills in. The other name has just
    // one character there and must survive the sweep.
    const std::string stale = writable.file("a.plist.tmp-Ab12Cd");
    const std::string other = writable.file("notes.tmp-1");  // not mkstemp's shape
    ASSERT_TRUE(files->writeStringToFile("x", stale));
    ASSERT_TRUE(files->writeStringToFile("y", other));
    // The sweep runs while a write has its temporary file open.
    int removedDuringWrite = -1;
    bool ownSurvived = false;
    files->setWriteStepHook([&](Step step, const std::string& temporary) {
        // At this step the temporary exists under its own name and has not yet replaced the
        // target, so the sweep meets both it and the stale file. Only the stale one may be
        // counted, hence the 1 below.
        if (step == Step::SYNC_FILE) {
            removedDuringWrite = files->removeStaleTemporaryFiles();
            ownSurvived = files->isFileExist(temporary);
        }
        return 0;
    });
    ASSERT_TRUE(files->writeStringToFile("kept", writable.file("b.plist")));
    EXPECT_EQ(1, removedDuringWrite);
    EXPECT_TRUE(ownSurvived);
    EXPECT_FALSE(files->isFileExist(stale));
    EXPECT_TRUE(files->isFileExist(other));
    EXPECT_EQ("kept", files->getStringFromFile(writable.file("b.plist")));
}

}  // namespace
