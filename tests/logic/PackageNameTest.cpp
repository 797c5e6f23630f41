// The rules for names from outside that become file names in the writable directory.
#include <gtest/gtest.h>

#include <string>

#include "Classes/logic/PackageName.h"

namespace {

TEST(PackageName, PackageNamesAndPuzzleKeys) {
    struct Case {
        const char* name;
        bool package;
        bool puzzleKey;
    };
    // Package names take letters, digits, '_' and '-'; puzzle keys take dots as well. "." and ".."
    // are still refused as keys because a file system reads them as directories, while "..." is an
    // ordinary name.
    const Case cases[] = {
        {"animals", true, true},
        {"pkg_ugc-1", true, true},
        {"10_cat", true, true},
        // Puzzle codes and keys with dots pass as keys only.
        {"CgoA-_8.AAA.", false, true},
        {"...", false, true},
        {"a.b", false, true},
        {".", false, false},
        {"..", false, false},
        {"", false, false},
        {"pkg 1", false, false},
        {"a/b", false, false},
        {"../../victim", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackageName::isValidPackageName(c.name), c.package) << c.name;
        EXPECT_EQ(PackageName::isValidPuzzleKey(c.name), c.puzzleKey) << c.name;
    }
}

TEST(PackageName, SafeFileNames) {
    struct Case {
        const char* name;
        bool safe;
    };
    // Dots are allowed inside a name but not at its start. '%' is refused, so an escaped ".."
    // cannot pass here and be decoded later.
    const Case cases[] = {
        {"items.json", true},
        {"pkg_a-1.pkg", true},
        {"banner_en.png", true},
        {"", false},
        {".", false},
        {"..", false},
        {".userdefault.plist", false},
        {"a/b", false},
        {"a b", false},
        {"x.json?y=1", false},
        {"%2e%2e", false},
        {"a\\b", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PackageName::isSafeFileName(c.name), c.safe) << c.name;
}

// An address that ends in a slash gives an empty segment, which isSafeFileName refuses; text
// without a slash is returned whole.
TEST(PackageName, LastPathSegment) {
    EXPECT_EQ(PackageName::lastPathSegment("http://h/pulo/items.json"), "items.json");
    EXPECT_EQ(PackageName::lastPathSegment("http://h/pulo/"), "");
    EXPECT_EQ(PackageName::lastPathSegment("plain"), "plain");
}

}  // namespace
