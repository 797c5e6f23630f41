// The rules overlay headless: its pages, dots and fades, the ways out and what each reports, the
// sheet it loads for its life, and the two owners: the first tapped puzzle of the package browser
// and the title screen's rules button.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Classes/GameScene.h"
#include "Classes/HelpOverlay.h"
#include "Classes/MyResources.h"
#include "Classes/PackageScene.h"
#include "Classes/Popup.h"
#include "Classes/TitleScene.h"
#include "Classes/UserData.h"
#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/PageView.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/base/UserDefault.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using engine::Node;
using engine::Vec2;
using Key = engine::EventKeyboard::KeyCode;

namespace {

// Shows the overlay either by itself on a plain screen or through its owners' scenes. The helpers
// drive it with touches and frames, as a player would.
class HelpOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts each test with a new UserData, so that packages or a language set by an earlier
        // test do not carry over.
        UserData::destroyInstance();
        MyResources::getInstance();
    }
    void TearDown() override {
        // Balances the retain in showOverlay. It runs before the harness is destroyed, since
        // TearDown comes before the members' destructors.
        for (engine::Ref* r : kept) r->release();
        UserData::getInstance()->setLang("");
    }
    static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
    bool runPlainScreen() {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(engine::Color4B(28, 33, 39, 255)));
        return harness.runScene(scene);
    }
    // Returns the overlay after its fade-in, or null if it could not be created. The vector is
    // kept by pointer and gets one value for each report, so it must live until the overlay has
    // closed.
    HelpOverlay* showOverlay(std::vector<bool>* hidden) {
        HelpOverlay* overlay = HelpOverlay::create();
        if (!overlay) return nullptr;
        // The overlay leaves its parent when it closes. The extra reference keeps it valid, so
        // tests can still ask for its parent afterwards.
        overlay->retain();
        kept.push_back(overlay);
        overlay->onHidden = [hidden](bool ok) { hidden->push_back(ok); };
        overlay->show(nullptr);
        harness.step(20);
        return overlay;
    }
    static Vec2 centreOf(Node* n) {
        const engine::Size s = n->getContentSize();
        // Half the content size is the centre in the node's own coordinates. The conversion turns
        // it into the world position a touch needs.
        return n->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    // A swipe to the next page and its settling.
    void swipeLeft() {
        // The finger goes from x = 600 to 120 in six moves of 80 with a frame after each, so the
        // page view sees a drag and not a jump. The thirty frames at the end let the page settle.
        harness.touchDown(0, Vec2(600, 640));
        harness.step();
        for (int k = 1; k <= 6; ++k) {
            harness.touchMove(0, Vec2(600 - 80 * k, 640));
            harness.step();
        }
        harness.touchUp(0, Vec2(120, 640));
        harness.step(30);
    }
    // Gives the index of the page whose white dot shows, or -1 if none does. On the way it checks
    // that exactly one of the two faces of each dot is visible.
    static int whiteDot(HelpOverlay* overlay) {
        int white = -1;
        const auto& dots = overlay->getPageDots();
        for (std::size_t i = 0; i < dots.size(); ++i) {
            EXPECT_NE(dots[i].first->isVisible(), dots[i].second->isVisible()) << i;
            if (dots[i].second->isVisible()) white = static_cast<int>(i);
        }
        return white;
    }
    static bool sheetLoaded() {
        // One frame of the overlay's sheet stands for the whole sheet in the shared cache.
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("step1.png") != nullptr;
    }
    Node* menuItemAt(const Vec2& at) const {
        // Finds an item by its exact position within its parent, so the caller must pass the very
        // numbers of the layout.
        for (auto* item : harness.findAllByType<engine::MenuItemSprite>())
            if (item->getPosition() == at) return item;
        return nullptr;
    }

    testing_support::TempDir dir;
    engine::test::Harness harness;
    std::vector<engine::Ref*> kept;
};

TEST_F(HelpOverlayTest, SixPagesFadeInAndTheDotsFollowTheSwipes) {
    ASSERT_TRUE(runPlainScreen());
    std::vector<bool> hidden;
    HelpOverlay* overlay = showOverlay(&hidden);
    ASSERT_NE(nullptr, overlay);
    auto* pages = dynamic_cast<engine::PageView*>(overlay->getPageView());
    ASSERT_NE(nullptr, pages);
    EXPECT_EQ(static_cast<std::size_t>(HelpOverlay::kPageCount), pages->getPages().size());
    ASSERT_EQ(static_cast<std::size_t>(HelpOverlay::kPageCount), overlay->getPageDots().size());
    EXPECT_TRUE(sheetLoaded());
    EXPECT_FALSE(overlay->getContent()->isVisible()) << "no panel block, only the pages";

    const auto& fades = overlay->getFadeNodes();
    ASSERT_GT(fades.size(), 40u);
    // 102 of 255 is an opacity of 40 percent. The dimming layer comes first in the list, and all
    // other nodes must have faded in fully.
    EXPECT_EQ(102, fades[0]->getOpacity()) << "the dimming layer";
    for (std::size_t i = 1; i < fades.size(); ++i) EXPECT_EQ(255, fades[i]->getOpacity()) << i;
    EXPECT_EQ(0, whiteDot(overlay));

    // Three swipes from page 0 must end at index 3, in the page view and in the dots alike.
    for (int page = 1; page <= 3; ++page) swipeLeft();
    EXPECT_EQ(3, pages->getCurrentPageIndex());
    EXPECT_EQ(3, whiteDot(overlay));
    EXPECT_TRUE(hidden.empty()) << "swiping leaves nothing";
}

TEST_F(HelpOverlayTest, EachWayOutReportsWhetherThePlayButtonWasUsed) {
    enum class How { BACK_BUTTON, BACK_KEY, ENTER_KEY, PLAY_BUTTON };
    struct Case {
        How how;
        bool ok;
    };
    const Case cases[] = {
        {How::BACK_BUTTON, false}, {How::BACK_KEY, false}, {How::ENTER_KEY, true}, {How::PLAY_BUTTON, true}};
    ASSERT_TRUE(runPlainScreen());
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.how));
        std::vector<bool> hidden;
        HelpOverlay* overlay = showOverlay(&hidden);
        ASSERT_NE(nullptr, overlay);
        switch (c.how) {
            case How::BACK_BUTTON:
                harness.tap(centreOf(overlay->getBackButton()));
                break;
            case How::BACK_KEY:
                harness.keyTap(Key::KEY_BACK);
                break;
            case How::ENTER_KEY:
                harness.keyTap(Key::KEY_KP_ENTER);
                break;
            case How::PLAY_BUTTON: {
                auto* pages = dynamic_cast<engine::PageView*>(overlay->getPageView());
                // The play button is on the last page. Scrolling with a duration of 0 gets there
                // at once, and one frame makes the new position count before the button's centre
                // is taken.
                pages->scrollToPage(HelpOverlay::kPageCount - 1, 0);
                harness.step();
                // A press that slides off the button before its release only restores it.
                const Vec2 at = centreOf(overlay->getPlayButton());
                harness.touchDown(0, at);
                harness.step();
                EXPECT_FALSE(overlay->getPlayButton()->isVisible()) << "the pressed face shows";
                // Forty pixels are beyond the tolerance of 20, so the release below must not count
                // as a tap.
                harness.touchMove(0, at + Vec2(0, 40));
                harness.step();
                harness.touchUp(0, at + Vec2(0, 40));
                harness.step(20);
                EXPECT_TRUE(hidden.empty());
                EXPECT_TRUE(overlay->getPlayButton()->isVisible());
                // A tap that moves 20 px or less counts.
                harness.touchDown(0, at);
                harness.step();
                // The offset (12, 16) is exactly 20 px long, since 144 + 256 = 400. The limit
                // itself still counts as a tap.
                harness.touchUp(0, at + Vec2(12, 16));
                break;
            }
        }
        // Three frames are enough for the fade to have begun but not ended. The checks of the
        // final state follow twenty frames later.
        harness.step(3);
        EXPECT_LT(overlay->getFadeNodes().back()->getOpacity(), 255) << "everything fades out";
        harness.step(20);
        // Comparing the whole vector also proves that the overlay reported once and not twice.
        EXPECT_EQ(std::vector<bool>{c.ok}, hidden);
        EXPECT_EQ(nullptr, overlay->getParent());
        EXPECT_TRUE(Popup::getPopups().empty());
        // The fixture still holds a reference here, so the sheet must be given up when the overlay
        // closes and not only when it is destroyed.
        EXPECT_FALSE(sheetLoaded()) << "its sheet goes with it";
    }
}

TEST_F(HelpOverlayTest, InJapaneseTheCrossOfPageThreeSitsLower) {
    ASSERT_TRUE(runPlainScreen());
    const float H = harness.director()->getVisibleSize().height;
    for (const char* lang : {"en", "ja"}) {
        SCOPED_TRACE(lang);
        // The language is set before create(), because the pages are laid out there.
        UserData::getInstance()->setLang(lang);
        HelpOverlay* overlay = HelpOverlay::create();
        ASSERT_NE(nullptr, overlay);
        auto* pages = dynamic_cast<engine::PageView*>(overlay->getPageView());
        // Pages are counted from 0, so index 2 is the third page. The cross is recognised by its
        // scale of 0.7; without such a child crossY stays 0 and the comparison fails.
        Node* page3 = pages->getPage(2);
        float crossY = 0;
        for (Node* child : page3->getChildren())
            if (child->getScale() == 0.7f) crossY = child->getPosition().y;
        // With a visible height of 1280 the cross is expected at 430 in English and at 400 in
        // Japanese.
        EXPECT_FLOAT_EQ(H - 850 - (std::string(lang) == "ja" ? 30 : 0), crossY);
    }
}

// The package browser: the rules come before the first puzzle ever, once.
TEST_F(HelpOverlayTest, TheFirstTappedPuzzleShowsTheRulesOnceAndOpensOnlyThroughPlay) {
    struct Case {
        Key leave;
        bool opens;
    };
    // Leaving with the back key comes first, as that round goes on to a second tap. The key is
    // reset at the start of each round, so both see the rules as on a first visit.
    for (const Case c : {Case{Key::KEY_BACK, false}, Case{Key::KEY_KP_ENTER, true}}) {
        SCOPED_TRACE(c.opens);
        store()->setBoolForKey("help_visited", false);
        store()->setBoolForKey("game_pad_visited", true);
        ASSERT_TRUE(harness.runScene(PackageScene::createScene("animals")));
        Node* panel = harness.findByName("panel0");
        ASSERT_NE(nullptr, panel);
        // The point lies on a puzzle inside the first panel. It is kept, because after the overlay
        // closes the same spot is tapped again.
        const Vec2 at = panel->convertToWorldSpace(Vec2(70, 100));
        harness.tap(at);
        harness.step(20);
        ASSERT_NE(nullptr, harness.findByType<HelpOverlay>());
        EXPECT_TRUE(store()->getBoolForKey("help_visited", false)) << "stored before it closes";
        harness.keyTap(c.leave);
        harness.step(30);
        harness.stepUntilTransitionDone();
        EXPECT_EQ(nullptr, harness.findByType<HelpOverlay>());
        // Back returns to the package browser without opening the puzzle. Enter acts as the play
        // button and goes on to the game.
        EXPECT_EQ(c.opens, harness.findByType<GameScene>() != nullptr);
        if (c.opens) continue;
        // The next tap goes straight on.
        harness.tap(at);
        // Two frames are few enough to catch an overlay that should not come, before the change of
        // scene is completed.
        harness.step(2);
        EXPECT_EQ(nullptr, harness.findByType<HelpOverlay>());
        harness.stepUntilTransitionDone();
        EXPECT_NE(nullptr, harness.findByType<GameScene>());
    }
}

TEST_F(HelpOverlayTest, TheTitleScreensRulesButtonContinuesOnlyThroughPlay) {
    std::ofstream(dir.file("items.json")) << "{\"items\": []}";
    UserData::getInstance()->_pkgs = {"animals", "foods", "user_puzzles", "more"};
    for (const auto& c :
         std::vector<std::pair<Key, bool>>{{Key::KEY_BACK, false}, {Key::KEY_KP_ENTER, true}}) {
        SCOPED_TRACE(c.second);
        store()->setBoolForKey("help_visited", false);
        ASSERT_TRUE(harness.runScene(TitleScene::createScene()));
        harness.step(10);
        // The rules button has no name to search for, so it is found by its place in the layout:
        // 56 from the left and 53 below the top of a screen 1280 high.
        Node* rules = menuItemAt(Vec2(56, 1280 - 53));
        ASSERT_NE(nullptr, rules);
        harness.tap(centreOf(rules));
        harness.step(20);
        ASSERT_NE(nullptr, harness.findByType<HelpOverlay>());
        harness.keyTap(c.first);
        harness.step(30);
        harness.stepUntilTransitionDone();
        EXPECT_EQ(nullptr, harness.findByType<HelpOverlay>());
        // Stored whichever way the player leaves, so the rules count as seen even after the back
        // key.
        EXPECT_TRUE(store()->getBoolForKey("help_visited", false));
        // Continuing with no last game opens the first unfinished package.
        EXPECT_EQ(c.second, harness.findByType<PackageScene>() != nullptr);
        // The opposite of the check above: after the back key the title screen must still be
        // there, after Enter it must have been replaced.
        EXPECT_EQ(!c.second, harness.findByType<TitleScene>() != nullptr);
    }
}

}  // namespace
