/*
 * Checks the package list and the download addresses that UserData puts together at start and at
 * each loadPkgs(). A test writes items.json or partner flags, then calls restart(), or loadPkgs()
 * on the living instance, and compares the names. The list is built anew in the order fixed names,
 * partners, kelpstrider, catalogue packages, more, while the address map is carried over and added
 * to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Classes/UserData.h"
#include "engine/base/UserDefault.h"
#include "tests/support/TempDir.h"

using engine::UserDefault;

namespace {

// The package list as UserData builds it from the stored catalogue, the language setting and the
// partner flags of the key-value store.
class UserDataPackageList : public ::testing::Test {
protected:
    void writeCatalogue(const std::string& text) { std::ofstream(dir.file("items.json")) << text; }
    // A new start with what the store and the writable directory hold now.
    UserData* restart() {
        // Flushing first puts values the test has just set into the file that reload() reads. The
        // old instance is destroyed, so pointers to it must be replaced by the returned one.
        UserDefault::getInstance()->flush();
        UserDefault::getInstance()->reload();
        UserData::destroyInstance();
        return UserData::getInstance();
    }
    static std::vector<std::string> partnerAndLater(const std::vector<std::string>& pkgs) {
        auto it = std::find(pkgs.begin(), pkgs.end(), "fendal_1");
        return it == pkgs.end() ? pkgs : std::vector<std::string>(it + 1, pkgs.end());
    }
    testing_support::TempDir dir;
};

}  // namespace

// The 79 names are 71 up to and including fendal_1, then six partners, kelpstrider and more.
TEST_F(UserDataPackageList, AFreshStartListsTheFixedNamesPartnersPromotionAndMore) {
    UserData* u = UserData::getInstance();
    ASSERT_EQ(u->_pkgs.size(), 79u);
    EXPECT_EQ(u->_pkgs.front(), "animals");
    EXPECT_EQ(u->_pkgs[9], "user_puzzles");
    EXPECT_EQ(partnerAndLater(u->_pkgs),
              (std::vector<std::string>{"quillfen_1", "quillfen_2", "quillfen_3", "quillfen_4", "quillfen_5",
                                        "quillfen_6", "kelpstrider", "more"}));
    EXPECT_TRUE(u->_pkgUrls.empty());
}

// Korean leaves out partners without a visited flag: with only number 3 set, one partner stands
// between fendal_1 and kelpstrider.
TEST_F(UserDataPackageList, KoreanListsOnlyThePartnersTakenFromTheCatalogue) {
    UserDefault::getInstance()->setStringForKey("lang", "ko");
    UserDefault::getInstance()->setBoolForKey("quillfen_3_visited", true);
    UserData* u = restart();
    EXPECT_EQ(partnerAndLater(u->_pkgs), (std::vector<std::string>{"quillfen_3", "kelpstrider", "more"}));

    // Taking another one shows up at the next rebuild, in number order.
    UserDefault::getInstance()->setBoolForKey("quillfen_1_visited", true);
    u->loadPkgs();
    EXPECT_EQ(partnerAndLater(u->_pkgs),
              (std::vector<std::string>{"quillfen_1", "quillfen_3", "kelpstrider", "more"}));

    // Other languages list all six whatever the flags say.
    u->setLang("ja");
    u->loadPkgs();
    EXPECT_EQ(u->_pkgs.size(), 79u);
}

// 79 names plus two new ones make 81. animals is already a fixed name, so it is neither repeated
// nor given an address; pkg_a comes twice and keeps its first place but takes the later address.
TEST_F(UserDataPackageList, TheStoredCatalogueAddsItsPackagesOnceBeforeMoreWithTheirLastUrls) {
    writeCatalogue(R"({"items": [
        {"id": "pkg_a", "url": "http://h/1/pkg_a.pkg"}, {"id": "animals", "url": "http://h/animals.pkg"},
        {"id": "pkg_b", "url": "http://h/pkg_b.pkg"}, {"id": "pkg_a", "url": "http://h/2/pkg_a.pkg"}]})");
    UserData* u = restart();
    ASSERT_EQ(u->_pkgs.size(), 81u);
    EXPECT_EQ(std::vector<std::string>(u->_pkgs.end() - 3, u->_pkgs.end()),
              (std::vector<std::string>{"pkg_a", "pkg_b", "more"}));
    EXPECT_EQ(std::count(u->_pkgs.begin(), u->_pkgs.end(), "animals"), 1);
    EXPECT_EQ(u->_pkgUrls, (std::map<std::string, std::string>{{"pkg_a", "http://h/2/pkg_a.pkg"},
                                                               {"pkg_b", "http://h/pkg_b.pkg"}}));
}

TEST_F(UserDataPackageList, ARebuildAfterANewCatalogueKeepsTheUrlsOfPackagesItDropped) {
    writeCatalogue(R"({"items": [{"id": "pkg_old", "url": "http://h/pkg_old.pkg"}]})");
    UserData* u = restart();
    EXPECT_EQ(u->_pkgs[78], "pkg_old");

    writeCatalogue(R"({"items": [{"id": "pkg_new", "url": "http://h/pkg_new.pkg"}]})");
    u->loadPkgs();
    // A second rebuild from the same catalogue must give the same list, which shows that names do
    // not pile up.
    std::vector<std::string> once = u->_pkgs;
    u->loadPkgs();
    EXPECT_EQ(u->_pkgs, once);
    EXPECT_EQ(std::count(once.begin(), once.end(), "pkg_old"), 0);
    EXPECT_EQ(once[78], "pkg_new");
    EXPECT_EQ(u->_pkgUrls.count("pkg_old"), 1u);
    EXPECT_EQ(u->_pkgUrls.count("pkg_new"), 1u);
}

// An empty file, cut-off JSON and an items value that is not an array all end in the plain list of
// 79.
TEST_F(UserDataPackageList, AnUnreadableCatalogueAddsNoPackages) {
    for (const char* text : {"", "{\"items\": [", "{\"items\": 3}"}) {
        SCOPED_TRACE(text);
        writeCatalogue(text);
        EXPECT_EQ(restart()->_pkgs.size(), 79u);
    }
}
