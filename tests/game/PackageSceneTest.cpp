// The package browser over the shipped packages: pages, dots, the stored page and opening a puzzle.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Classes/GameScene.h"
#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "Classes/PackageScene.h"
#include "Classes/UserData.h"
#include "engine/Label.h"
#include "engine/PageView.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/base/Image.h"
#include "engine/base/UserDefault.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using engine::Vec2;

namespace {

// Members are built in declaration order and destroyed in reverse, so the harness goes away first,
// while the directory and the captured log still exist.
class PackageSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        MyResources::getInstance();
        store()->setBoolForKey("help_visited", true);
        store()->setBoolForKey("game_pad_visited", true);
    }
    static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
    // Returns null when no scene was made. A scene that fails to run only records a failure here
    // and the search still goes on, so callers must check the result.
    PackageScene* open(const std::string& name) {
        engine::Scene* scene = PackageScene::createScene(name);
        if (!scene) return nullptr;
        EXPECT_TRUE(harness.runScene(scene));
        return harness.findByType<PackageScene>();
    }
    // Opens the package without pictures just to count its puzzles, so the expectations follow the
    // shipped content instead of a fixed number.
    static int puzzleCount(const std::string& name) {
        Package pkg(name, true);
        return pkg._puzzleCount;
    }
    engine::Node* panel(int i) const { return harness.findByName("panel" + std::to_string(i)); }
    // The offset (70, 100) is in the node's own coordinates and fits a panel; it is turned into
    // world space for the touches.
    Vec2 centreOf(engine::Node* n) const { return n->convertToWorldSpace(Vec2(70, 100)); }

    testing_support::CapturedLog log;
    testing_support::TempDir dir;
    engine::test::Harness harness;
};

TEST_F(PackageSceneTest, TwelvePanelsAPageWithOneDotPerPage) {
    const int n = puzzleCount("animals");
    ASSERT_GT(n, 0);
    PackageScene* browser = open("animals");
    ASSERT_NE(nullptr, browser);
    // Rounds up: 12 puzzles give 23 / 12 = 1 page, 13 give 24 / 12 = 2.
    const int pages = (n + 11) / 12;
    EXPECT_EQ(static_cast<std::size_t>(n), browser->getSprites().size());
    ASSERT_EQ(static_cast<std::size_t>(pages), browser->getPageView()->getPages().size());
    EXPECT_EQ(static_cast<std::size_t>(pages), browser->getDots().size());
    for (int p = 0; p < pages; ++p) {
        // Every page but the last is full. With 30 puzzles there are 3 pages, and the last holds
        // 30 - 24 = 6.
        std::size_t expected = p < pages - 1 ? 12u : static_cast<std::size_t>(n - 12 * (pages - 1));
        EXPECT_EQ(expected, browser->getPageView()->getPage(p)->getChildrenCount()) << "page " << p;
    }
    ASSERT_NE(nullptr, panel(0));
    // The first panel stands at (64, 879). Panel 3 has the same x and stands 258 lower, at y 621,
    // so it begins the second row.
    EXPECT_EQ(Vec2(360 - 226 - 70, 1280 - 401), panel(0)->getPosition());
    if (n > 4) {
        EXPECT_EQ(Vec2(360 - 226 - 70, 1280 - 401 - 258), panel(3)->getPosition());
    }
    // Nothing was solved in this test, so the count of cleared puzzles is 0.
    EXPECT_EQ("0 / " + std::to_string(n), browser->getProgressLabel()->getString());
}

// The shipped packages hold one page each: a stored page past it shows that last page.
TEST_F(PackageSceneTest, AStoredPagePastTheLastShowsTheLastAndIsStoredAgain) {
    const int pages = (puzzleCount("animals") + 11) / 12;
    // The first page, one past the last, far past the last, and a negative index. With a single
    // page all four end on page 0.
    for (int stored : {0, pages, 99, -3}) {
        SCOPED_TRACE(stored);
        store()->setIntegerForKey("animals.page", stored);
        PackageScene* browser = open("animals");
        ASSERT_NE(nullptr, browser);
        const int shown = stored < 0 ? 0 : std::min(stored, pages - 1);
        EXPECT_EQ(shown, browser->getPageView()->getCurrentPageIndex());
        for (int i = 0; i < pages; ++i) {
            // A dot is a pair of nodes of which one shows at a time: the second for the current
            // page, the first for the others.
            EXPECT_EQ(i == shown, browser->getDots()[i].second->isVisible());
            EXPECT_EQ(i != shown, browser->getDots()[i].first->isVisible());
        }
        // The fallback of -1 is no valid page, so the check also fails when the browser wrote
        // nothing back.
        EXPECT_EQ(shown, store()->getIntegerForKey("animals.page", -1));
    }
}

TEST_F(PackageSceneTest, ATapOnAPanelOpensThePuzzleASidewaysDragDoesNot) {
    PackageScene* browser = open("animals");
    ASSERT_NE(nullptr, browser);
    Vec2 at = centreOf(panel(0));
    struct Drag {
        Vec2 by;
        bool opens;
    };
    // The drag that opens must come last: the log keeps its lines, so "selected" would be found in
    // each later round, and the browser is left once a puzzle opens. A vertical move of 40 still
    // counts as a tap, while 6 or 11 sideways does not.
    for (const Drag& d : {Drag{Vec2(-6, 0), false}, Drag{Vec2(11, 0), false}, Drag{Vec2(0, -40), true}}) {
        harness.touchDown(1, at, true);
        harness.touchMove(1, at + d.by, true);
        harness.touchUp(1, at + d.by, true);
        if (!d.opens) {
            EXPECT_FALSE(log.contains("img[0] selected!")) << d.by.x;
            harness.step(30);  // the page springs back
        }
    }
    EXPECT_TRUE(log.contains("img[0] selected!"));
    // The play screen is looked for only once the transition has ended and two more frames have
    // run.
    harness.stepUntilTransitionDone();
    harness.step(2);
    GameScene* game = harness.findByType<GameScene>();
    EXPECT_NE(nullptr, game);
}

TEST_F(PackageSceneTest, UnclearedPanelsHideTheirTitles) {
    PackageScene* browser = open("animals");
    ASSERT_NE(nullptr, browser);
    int hidden = 0;
    for (auto* l : harness.findAllByType<engine::Label>(panel(0))) hidden += l->getString() == "???";
    EXPECT_EQ(1, hidden);
}

// A picture that cannot become a thumbnail ends the panels there; the screen still lays out.
TEST_F(PackageSceneTest, APictureThatCannotBeShownEndsThePanelsThere) {
    // The index of the broken picture is also the number of panels before it: 0 leaves none, 1
    // leaves one.
    for (int broken : {0, 1}) {
        SCOPED_TRACE(broken);
        auto pkg = std::make_shared<Package>("animals", false);
        ASSERT_EQ(Package::LoadState::WITH_IMAGES, pkg->getState());
        ASSERT_GT(pkg->_puzzles.size(), 1u);
        // Gives up the package's reference by hand; the pointer is then set to null so that nobody
        // uses or releases the image again.
        pkg->_puzzles[broken].image->release();
        pkg->_puzzles[broken].image = nullptr;
        engine::Scene* scene = PackageScene::createScene(pkg);
        ASSERT_NE(nullptr, scene);
        ASSERT_TRUE(harness.runScene(scene));
        PackageScene* browser = harness.findByType<PackageScene>();
        ASSERT_NE(nullptr, browser);
        EXPECT_EQ(static_cast<std::size_t>(broken), browser->getSprites().size());
        // Even with no panel at all there is still one page with its dot, and the page index stays
        // 0.
        ASSERT_EQ(1u, browser->getPageView()->getPages().size());
        EXPECT_EQ(static_cast<std::size_t>(broken), browser->getPageView()->getPage(0)->getChildrenCount());
        EXPECT_EQ(1u, browser->getDots().size());
        EXPECT_EQ(0, browser->getPageView()->getCurrentPageIndex());
        // The total counts the panels shown, not the puzzles in the package.
        EXPECT_EQ("0 / " + std::to_string(broken), browser->getProgressLabel()->getString());
    }
}

TEST_F(PackageSceneTest, AMissingPackageGivesNoScreen) {
    EXPECT_EQ(nullptr, PackageScene::createScene("no_such_package"));
    EXPECT_EQ(nullptr, PackageScene::createScene(std::shared_ptr<Package>()));
}

}  // namespace
