// The title screen and its package strip driven headless over the shipped packages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "Classes/GameScene.h"
#include "Classes/LoadingOverlay.h"
#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "Classes/PackageScene.h"
#include "Classes/Popup.h"
#include "Classes/TitleScene.h"
#include "Classes/UserData.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeJava.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using engine::Vec2;
using Key = engine::EventKeyboard::KeyCode;

namespace {

// Opens the title screen over a list of four packages with no server involved. Tests set the
// stored state first (packages, last game, saved board) and call open() after that, because the
// screen reads it while it is built.
class TitleSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        MyResources::getInstance();
        // A stored catalogue: the title screen goes straight to the package check.
        std::ofstream(dir.file("items.json")) << "{\"items\": []}";
        UserData::getInstance()->_pkgs = {"animals", "foods", "user_puzzles", "more"};
    }
    // Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
    // returns one; callers check for null. A second call in a test replaces the running screen
    // with a new one.
    TitleScene* open() {
        EXPECT_TRUE(harness.runScene(TitleScene::createScene()));
        return harness.findByType<TitleScene>();
    }
    // A position is given in the parent's coordinates, so the parent converts it. The node must
    // have a parent.
    Vec2 worldOf(engine::Node* n) const { return n->getParent()->convertToWorldSpace(n->getPosition()); }
    // Null both when no node has the name and when the node is not a menu item.
    engine::MenuItem* item(const std::string& name) const {
        return dynamic_cast<engine::MenuItem*>(harness.findByName(name));
    }
    void settle() {
        harness.stepUntilTransitionDone();
        harness.step(2);
    }

    testing_support::CapturedLog log;
    testing_support::TempDir dir;
    engine::test::Harness harness;
};

TEST_F(TitleSceneTest, FirstLaunchReadsStartAndTheStartButtonOpensTheFirstUnfinishedPackage) {
    TitleScene* title = open();
    ASSERT_NE(nullptr, title);
    EXPECT_EQ("start", title->getStartKey());
    EXPECT_EQ(title, TitleScene::getCurrentTitleScene());
    ASSERT_NE(nullptr, item("start"));
    harness.tap(worldOf(item("start")));
    settle();
    PackageScene* browser = harness.findByType<PackageScene>();
    ASSERT_NE(nullptr, browser);
    EXPECT_TRUE(log.contains("Continue Game"));
    // Leaving the title screen has to clear the pointer, or callers would go on using a screen
    // that is no longer shown.
    EXPECT_EQ(nullptr, TitleScene::getCurrentTitleScene());
}

TEST_F(TitleSceneTest, ABoardInProgressMakesItContinueAndOpensThatPuzzle) {
    UserData* ud = UserData::getInstance();
    // A single filled cell is enough for a board in progress.
    static UserData::Cells cells = {};
    cells[0][0] = 1;
    ud->saveBoard("animals", "15_owl", cells, 15);
    // The saved file is what makes the difference to the next test, so its existence is checked
    // before the button is judged.
    ASSERT_TRUE(engine::FileUtils::getInstance()->isFileExist(ud->getSavedBoardPath("animals", "15_owl")));
    ud->setLastPlayedGame("animals", "15_owl", "Owl");
    TitleScene* title = open();
    ASSERT_NE(nullptr, title);
    EXPECT_EQ("continue", title->getStartKey());
    harness.tap(worldOf(item("play")));
    settle();
    EXPECT_NE(nullptr, harness.findByType<GameScene>());
}

TEST_F(TitleSceneTest, ALastGameWithoutItsSavedBoardReadsStartAndOpensItsPackage) {
    // Only the name of the last game is stored, no board. It still decides which package opens:
    // foods, although animals comes first in the list.
    UserData::getInstance()->setLastPlayedGame("foods", "10_apple", "Apple");
    TitleScene* title = open();
    ASSERT_NE(nullptr, title);
    EXPECT_EQ("start", title->getStartKey());
    harness.tap(worldOf(item("start")));
    settle();
    EXPECT_NE(nullptr, harness.findByType<PackageScene>());
    // The browser shown is that package's: it stored its page.
    EXPECT_EQ(0, engine::UserDefault::getInstance()->getIntegerForKey("foods.page", -1));
}

TEST_F(TitleSceneTest, BackKeyAsksToQuitCancelKeepsTheAppOkEndsIt) {
    ASSERT_NE(nullptr, open());
    harness.keyTap(Key::KEY_BACK);
    harness.step(30);
    ASSERT_EQ(1u, Popup::getPopups().size());
    // With the popup open the same key means Cancel. It closes the popup instead of asking a
    // second time.
    harness.keyTap(Key::KEY_BACK);  // Cancel
    harness.step(30);
    EXPECT_TRUE(Popup::getPopups().empty());
    EXPECT_NE(nullptr, harness.findByType<TitleScene>());

    harness.keyTap(Key::KEY_BACK);
    harness.step(30);
    ASSERT_EQ(1u, Popup::getPopups().size());
    harness.keyTap(Key::KEY_KP_ENTER);  // OK
    harness.step(30);
    // No running scene is left once the app has ended, so nothing may be stepped after this.
    EXPECT_EQ(nullptr, harness.director()->getRunningScene());
}

TEST_F(TitleSceneTest, TheStripShowsUnfinishedPackagesAndUserPuzzlesFirstThenTheRest) {
    TitleScene* title = open();
    ASSERT_NE(nullptr, title);
    std::vector<std::string> names;
    for (const auto& p : title->getPackages()) names.push_back(p->_name);
    EXPECT_EQ((std::vector<std::string>{"animals", "foods", "user_puzzles", "more"}), names);
    ASSERT_EQ(4u, title->getPkgButtons().size());
    // The buttons are 206 apart, with a margin of 13 at either end: the first centre is 13 + 103 =
    // 116, the next 322. The whole strip is 4 * 206 + 26 = 850 wide.
    const float xs[] = {116, 322, 528, 734};
    for (int k = 0; k < 4; ++k) {
        engine::Node* b = title->getPkgButtons()[k];
        EXPECT_FLOAT_EQ(xs[k], b->getPositionX());
        // The tag carries the button's index in the list of packages.
        EXPECT_EQ(k, b->getTag());
        // Tag 0 is the face at rest and tag 1 the pressed one; the tap test below sees them change
        // places.
        EXPECT_NE(nullptr, b->getChildByTag(0)) << names[k];
        EXPECT_NE(nullptr, b->getChildByTag(1)) << names[k];
    }
    EXPECT_EQ(engine::Size(4 * 206 + 26, 290), title->getScrollView()->getContentSize());
}

TEST_F(TitleSceneTest, ATapOnAStripButtonOpensItsPackageButADragOnlyScrolls) {
    TitleScene* title = open();
    ASSERT_NE(nullptr, title);
    engine::Node* foods = title->getPkgButtons()[1];
    Vec2 at = worldOf(foods);
    harness.touchDown(0, at, true);
    EXPECT_FALSE(foods->getChildByTag(0)->isVisible());
    EXPECT_TRUE(foods->getChildByTag(1)->isVisible());
    // Two moves of 10.5 add up to 21, just over the limit of 20. The tap further down moves 10 out
    // and 10 back, exactly 20, and still opens the package: the way is added up, and only more
    // than 20 makes a drag.
    harness.touchMove(0, at + Vec2(-10.5f, 0), true);
    harness.touchMove(0, at + Vec2(-21, 0), true);  // 21 in all: a drag
    harness.touchUp(0, at + Vec2(-21, 0), true);
    EXPECT_FLOAT_EQ(-21.f, title->getScrollView()->getContentOffset().x);
    // Time for the strip to come to rest after the drag.
    harness.step(60);
    EXPECT_TRUE(foods->getChildByTag(0)->isVisible());
    EXPECT_EQ(title, harness.findByType<TitleScene>());

    // Taken again, because the strip may have moved since the first touch.
    at = worldOf(foods);
    harness.touchDown(0, at, true);
    harness.touchMove(0, at + Vec2(10, 0), true);
    harness.touchMove(0, at + Vec2(0, 0), true);  // 20 in all: still a tap
    harness.touchUp(0, at, true);
    settle();
    ASSERT_NE(nullptr, harness.findByType<PackageScene>());
    EXPECT_EQ(0, engine::UserDefault::getInstance()->getIntegerForKey("foods.page", -1));
}

TEST_F(TitleSceneTest, ARebuildWithTheSameListIsSkippedUpdatePackagesAlwaysRebuilds) {
    TitleScene* title = open();
    ASSERT_NE(nullptr, title);
    // Kept only to compare addresses. After updatePackages() the old view may be gone, so it must
    // not be used through this pointer.
    engine::ScrollView* first = title->getScrollView();
    title->initPkgs();
    EXPECT_TRUE(log.contains("ignore initPkgs()"));
    EXPECT_EQ(first, title->getScrollView());
    title->updatePackages();
    EXPECT_NE(first, title->getScrollView());
    EXPECT_EQ(4u, title->getPkgButtons().size());
}

TEST_F(TitleSceneTest, ThePackageWithoutPuzzlesHasNoCountAndAMissingPackageIsLeftOut) {
    // One package with puzzles, one that does not exist and one without puzzles: two buttons, and
    // a count on one of them.
    UserData::getInstance()->_pkgs = {"animals", "no_such_package", "more"};
    TitleScene* title = open();
    ASSERT_NE(nullptr, title);
    EXPECT_EQ(2u, title->getPackages().size());
    EXPECT_TRUE(log.contains("pkg load failed: no_such_package"));
    int counts = 0;
    for (auto* l : harness.findAllByType<engine::Label>(title->getScrollView())) {
        // rfind() from position 0 looks at the first character alone, so only labels that begin
        // with a bracket are counted.
        counts += l->getString().rfind('(', 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(1, counts);
}

TEST_F(TitleSceneTest, TheStripComesBackAtTheSameScrollPosition) {
    TitleScene* title = open();
    ASSERT_NE(nullptr, title);
    title->getScrollView()->setContentOffset(Vec2(-80, 0));
    // An empty scene drives the title screen out, which is when it stores its offset. The value is
    // static, so it outlives the screen and the next one can start from it.
    harness.runScene(engine::Scene::create());
    EXPECT_FLOAT_EQ(-80.f, TitleScene::_scrollViewOffset);
    title = open();
    EXPECT_FLOAT_EQ(-80.f, title->getScrollView()->getContentOffset().x);
}

TEST_F(TitleSceneTest, SwitchingBatterySavingOnExplainsItSwitchingOffDoesNot) {
    TitleScene* title = open();
    ASSERT_NE(nullptr, title);
    engine::MenuItemToggle* toggle = title->getBatteryToggle();
    ASSERT_NE(nullptr, toggle);
    // Index 0 means that saving is on, so the first tap switches it off and the second on again.
    EXPECT_EQ(0u, toggle->getSelectedIndex());  // on by default
    harness.tap(worldOf(toggle));
    harness.step(30);
    EXPECT_FALSE(UserData::getInstance()->_batterySaving);
    EXPECT_TRUE(Popup::getPopups().empty());
    harness.tap(worldOf(toggle));
    harness.step(30);
    EXPECT_TRUE(UserData::getInstance()->_batterySaving);
    EXPECT_EQ(1u, Popup::getPopups().size());
}

// No title screen exists while the closures are queued, so they have to wait for one. This is why
// the test does not use the fixture's open().
TEST(TitleSceneThreads, ClosuresQueuedFromAnyThreadRunInOrderInTheNextTitleUpdate) {
    testing_support::TempDir dir;
    std::ofstream(dir.file("items.json")) << "{\"items\": []}";
    engine::test::Harness harness;
    MyResources::getInstance();
    std::vector<int> ran;
    std::thread worker([&ran] {
        for (int i = 0; i < 3; ++i) {
            // i is captured by value, since the loop has moved on by the time the closure runs;
            // ran is captured by reference and outlives the queue's use of it.
            TitleScene::runOnTitleScene([&ran, i](TitleScene* t) {
                EXPECT_NE(nullptr, t);
                ran.push_back(i);
            });
        }
    });
    // After the join only this thread touches ran, so it needs no lock. Still empty, it shows that
    // nothing ran on the worker.
    worker.join();
    EXPECT_TRUE(ran.empty());
    ASSERT_TRUE(harness.runScene(TitleScene::createScene()));
    harness.step();
    EXPECT_EQ((std::vector<int>{0, 1, 2}), ran);
}

}  // namespace

// Each title screen's social button keeps its own record of the last accepted tap: a new title
// screen's button answers at once, and each still ignores a second tap within 2 s.
TEST_F(TitleSceneTest, EachSocialButtonIgnoresOnlyItsOwnQuickRepeats) {
    testing_support::FakeJava java;
    // The fake Java side answers the call with true and records it, so the accepted taps can be
    // counted.
    java.addUtils("openFacebookPage", "()Z", platform::JavaValue(true));
    TitleScene* first = open();
    ASSERT_NE(nullptr, first);
    settle();
    // The button is found by its place, 152 from the left and 51 below the top edge.
    const Vec2 button(152, harness.director()->getVisibleSize().height - 51);
    harness.tap(button);
    // No frame lies between the two taps, so the second comes well within the 2 s.
    harness.tap(button);
    EXPECT_EQ(1u, java.callsOf("openFacebookPage").size());
    // The second screen is built while the first is still running, so the two addresses are sure
    // to differ.
    ASSERT_NE(first, open());
    settle();
    harness.tap(button);
    harness.tap(button);
    // One accepted tap per screen. With a record shared by both buttons the new screen's first tap
    // would be ignored as well, and the count would stay at 1.
    EXPECT_EQ(2u, java.callsOf("openFacebookPage").size());
}
