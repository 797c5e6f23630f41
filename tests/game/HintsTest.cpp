// The play screen's hints over a recording ad plugin: every flow of the hint button (no video,
// nothing to hint, watched, closed early, left during the video) with the play clock and the
// render-pause count restored, the badges and their scales, and painting that takes a badge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/GameScene.h"
#include "Classes/GooglePlayAds.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/Popup.h"
#include "Classes/UserData.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "tests/game/ShippedPuzzle.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakePlugins.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using testing_support::FakeAds;
using testing_support::FakeAnalytics;
using CursorType = GameScene::CursorType;
using Results = std::vector<FakeAds::Result>;

namespace {

// Fixture that plays shipped puzzles while fake plugins stand in for ads and analytics. A test
// makes a video available with fire(0, ...), presses the hint button through menuHintCallback, and
// then fires the results the ad plugin would send. What the game did is read back from three
// places: the calls recorded by the fakes, the badges on the board, and the popup on top. Each
// flow has to end in the state that expectRestored checks.
class HintFlows : public ::testing::Test {
protected:
    // The fakes are installed before GooglePlayAds is first asked for, so that the game talks to
    // the recording plugins. The pointers kept here are to the same fakes whose calls the tests
    // count.
    void SetUp() override {
        testing_support::installFakeAds("GooglePlayAds");
        testing_support::installFakeAnalytics();
        MyResources::getInstance();
        MessageQueue::getInstance();
        analytics = testing_support::loadFake<FakeAnalytics>("GoogleAnalyticsPlugin");
        GooglePlayAds::getInstance();
        ads = testing_support::loadFake<FakeAds>("GooglePlayAds");
    }
    // Opens a puzzle of the "animals" package and makes it the current game. Returns null when the
    // image, the scene or the start of the scene fails, so callers assert on the result before
    // using `game`.
    GameScene* open(const std::string& key) {
        engine::Image* image = testing_support::loadShippedPuzzle("animals", key);
        engine::Scene* scene = image ? GameScene::createScene("animals", key, key, image) : nullptr;
        if (!scene || !harness.runScene(scene)) return nullptr;
        game = harness.findByType<GameScene>();
        return game;
    }
    // Keeps the order of the calls and drops events that do not start with "Hint:", so tests can
    // compare a whole flow without caring what else was logged.
    std::vector<std::string> hintEvents() const {
        std::vector<std::string> names;
        for (const auto& c : analytics->calls)
            if (c.name.rfind("Hint:", 0) == 0) names.push_back(c.name);
        return names;
    }
    // Counts the showAds calls of AdmobType "3", the rewarded video; banners go through the same
    // call with type "1". The key is looked up first because at() throws when it is absent.
    int rewardedShows() const {
        int n = 0;
        for (const auto& c : ads->calls)
            n += c.op == "showAds" && c.info.count("AdmobType") && c.info.at("AdmobType") == "3";
        return n;
    }
    // Asks every cell of the board, column first and then row, and counts those that carry a mark.
    int badges() const {
        int n = 0;
        for (int r = 0; r < game->getSize(); ++r)
            for (int c = 0; c < game->getSize(); ++c) n += game->getHintMark(c, r) != nullptr;
        return n;
    }
    // The texts shown by the popup on top, or empty when none is up.
    std::vector<std::string> popupTexts() const {
        std::vector<std::string> texts;
        if (Popup::getPopups().empty()) return texts;
        for (engine::Label* l : harness.findAllByType<engine::Label>(Popup::getPopups().back()))
            texts.push_back(l->getString());
        return texts;
    }
    // The assertion inside ends only this helper, not the calling test, but it does keep back()
    // from being used on an empty list.
    void closePopup() {
        ASSERT_FALSE(Popup::getPopups().empty());
        Popup::getPopups().back()->hide(true, true);
        harness.step(5);
    }
    // Compares with the text for the current language, by whole string, so a label that merely
    // contains the text does not count.
    bool contains(const std::vector<std::string>& texts, const std::string& key) const {
        const std::string& s = MyResources::getInstance()->getString(key);
        for (const auto& t : texts)
            if (t == s) return true;
        return false;
    }
    // The state of normal play: one render pause held, the clock running and no video awaited.
    // While a popup or a video is up the count is 0 and the clock stands still, so a flow that
    // forgets to undo either one fails here. The flow's name marks the failure.
    void expectRestored(const char* flow) {
        EXPECT_EQ(1, game->getRenderPauseCount()) << flow;
        EXPECT_TRUE(game->getPlayClock().isRunning()) << flow;
        EXPECT_FALSE(game->isHintVideoPending()) << flow;
    }

    testing_support::CapturedLog log;
    testing_support::TempDir dir;
    engine::test::Harness harness;
    FakeAnalytics* analytics = nullptr;
    FakeAds* ads = nullptr;
    // Belongs to the running scene, not to the fixture. It dangles once another scene runs, so a
    // test that leaves the puzzle sets it to null.
    GameScene* game = nullptr;
};

// No video is announced before the button is pressed, so the flow must stop at a popup. The pause
// count goes from 1 to 0 while the popup is up and returns to 1 when it closes.
TEST_F(HintFlows, WithoutAVideoAPopupSaysSoAndNoVideoIsAskedFor) {
    ASSERT_NE(nullptr, open("10_cat"));
    ASSERT_EQ(1, game->getRenderPauseCount());
    game->menuHintCallback(nullptr);
    EXPECT_EQ(0, game->getRenderPauseCount());
    EXPECT_FALSE(game->getPlayClock().isRunning());
    const auto texts = popupTexts();
    EXPECT_TRUE(contains(texts, "hint_msg_no"));
    EXPECT_TRUE(contains(texts, "hint"));
    closePopup();
    expectRestored("not ready");
    EXPECT_EQ((std::vector<std::string>{"Hint:Clicked", "Hint:NotReady"}), hintEvents());
    EXPECT_EQ(0, rewardedShows());
    EXPECT_EQ(0, badges());
}

// Three presses on one board, so the badge counts add up: 1 after the first video, still 1 after
// the one closed early, 2 after the last. The early close lacks result 3, and that is the one the
// hint depends on.
TEST_F(HintFlows, AWatchedVideoBadgesOneCellAndAVideoClosedEarlyNone) {
    ASSERT_NE(nullptr, open("10_cat"));
    const struct {
        const char* name;
        Results results;
        int badges;
        const char* event;
    } cases[] = {
        {"watched", {{1, "3"}, {3, "3"}, {2, "3"}}, 1, "Hint:Shown"},
        {"closed early", {{1, "3"}, {2, "3"}}, 1, "Hint:Cancel"},
        {"watched again", {{1, "3"}, {3, "3"}, {2, "3"}}, 2, "Hint:Shown"},
    };
    for (const auto& c : cases) {
        // Cleared on each pass so that the event check sees this press alone. The ad calls are not
        // cleared, which is why three shows are expected after the loop.
        analytics->calls.clear();
        ads->fire(0, "3:Loaded");
        game->menuHintCallback(nullptr);
        EXPECT_TRUE(game->isHintVideoPending()) << c.name;
        EXPECT_EQ(0, game->getRenderPauseCount()) << c.name;
        EXPECT_FALSE(game->getPlayClock().isRunning()) << c.name;
        // The whole sequence arrives while the flow is pending; the frames after it give the game
        // time to act on it.
        ads->fire(c.results);
        harness.step(2);
        EXPECT_EQ(c.badges, badges()) << c.name;
        expectRestored(c.name);
        EXPECT_EQ((std::vector<std::string>{"Hint:Clicked", c.event}), hintEvents()) << c.name;
    }
    EXPECT_EQ(3, rewardedShows());
    // Nothing was painted, so both badges sit on missing cells.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            if (engine::Node* mark = game->getHintMark(c, r)) {
                // A badge may only sit on a cell that is filled in the solution, here a cell of
                // value 1.
                EXPECT_EQ(1, game->getSolution().cell(c, r));
                EXPECT_EQ(game->getGridLayer(), mark->getParent());
                EXPECT_EQ(11, mark->getLocalZOrder());
            }
}

// The video is reported as available, but no result ever follows the press. The flow must then
// give up by itself and count as cancelled.
TEST_F(HintFlows, AVideoThatNeverShowsEndsTheFlowWithoutAHint) {
    ASSERT_NE(nullptr, open("10_cat"));
    ads->fire(0, "3");
    game->menuHintCallback(nullptr);
    // The timeout is in seconds and is counted here at 60 frames each. Five extra frames make sure
    // the limit has passed.
    harness.step(static_cast<int>(GooglePlayAds::kShowTimeout * 60) + 5);
    EXPECT_EQ(0, badges());
    expectRestored("never shown");
    EXPECT_EQ((std::vector<std::string>{"Hint:Clicked", "Hint:Cancel"}), hintEvents());
}

// Paints the board until one cell is missing and spends the only possible hint on it. Pressing the
// button after that must say there is nothing to hint and must not use up the waiting video.
TEST_F(HintFlows, WithNothingLeftToHintNoVideoIsPlayed) {
    ASSERT_NE(nullptr, open("10_cat"));
    // Every filled cell but the last, with no solve check: one missing cell, then its badge.
    const PuzzleSolution& s = game->getSolution();
    // The loop paints one step behind: on finding a filled cell it paints the one found before.
    // With filled cells A, B and C, finding B paints A and finding C paints B, so C stays empty
    // and its position is left in these two variables.
    int lastC = -1, lastR = -1;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            if (s.cell(c, r) == 1) {
                if (lastC >= 0) game->fillRect(lastC, lastR, CursorType::FILL, false);
                lastC = c;
                lastR = r;
            }
    ASSERT_TRUE(game->showNextHint());
    EXPECT_NE(nullptr, game->getHintMark(lastC, lastR));
    // The last missing cell already has its badge, so there is no cell left for a second one.
    EXPECT_FALSE(game->showNextHint());

    // A video is made available on purpose. Without it, the popup could come from the missing
    // video instead of the finished hints.
    ads->fire(0, "3");
    game->menuHintCallback(nullptr);
    EXPECT_EQ(0, rewardedShows());
    EXPECT_TRUE(GooglePlayAds::getInstance()->isAdsReceived(AdsInterface::REWARDED));  // kept for later
    const auto texts = popupTexts();
    EXPECT_TRUE(contains(texts, "hint_nothing"));
    EXPECT_TRUE(contains(texts, "hint"));
    EXPECT_EQ(0, game->getRenderPauseCount());
    closePopup();
    expectRestored("nothing");
    EXPECT_EQ((std::vector<std::string>{"Hint:Clicked", "Hint:Nothing"}), hintEvents());

    // Painting the badged cell with its value takes the badge.
    game->fillRect(lastC, lastR, CursorType::FILL, false);
    EXPECT_EQ(nullptr, game->getHintMark(lastC, lastR));
}

// Replaces the scene while the video is pending. Leaving must clear the callback, because results
// that arrive later would otherwise reach a game that is gone.
TEST_F(HintFlows, LeavingDuringTheVideoDropsItsResult) {
    ASSERT_NE(nullptr, open("10_cat"));
    ads->fire(0, "3");
    game->menuHintCallback(nullptr);
    // Makes sure a callback was set at all, so that finding it cleared after the scene change
    // means something.
    ASSERT_TRUE(GooglePlayAds::getInstance()->rewardedCallback);
    ASSERT_TRUE(harness.runScene(engine::Scene::create()));
    game = nullptr;
    EXPECT_FALSE(GooglePlayAds::getInstance()->rewardedCallback);
    // A complete set of results, the same one that earns a badge in the other tests, so silence
    // here can come only from the cleared callback.
    ads->fire({{1, "3"}, {3, "3"}, {2, "3"}});
    harness.step(3);
    EXPECT_FALSE(log.contains("Hint:Shown"));
    for (const auto& c : analytics->calls) EXPECT_NE("Hint:Shown", c.name);
}

// Opens boards of different sides and asks for a hint directly, without button or video. Sides 10
// and 20 keep the full scale, 25 takes 0.75 and 30 takes 0.5.
TEST_F(HintFlows, BadgesAreScaledByTheBoardSide) {
    const struct {
        const char* key;
        float scale;
    } cases[] = {{"10_cat", 1.f}, {"20_elephant", 1.f}, {"25_giraffe", 0.75f}, {"30_lion", 0.5f}};
    for (const auto& c : cases) {
        ASSERT_NE(nullptr, open(c.key)) << c.key;
        ASSERT_TRUE(game->showNextHint()) << c.key;
        for (int r = 0; r < game->getSize(); ++r)
            for (int col = 0; col < game->getSize(); ++col)
                if (engine::Node* mark = game->getHintMark(col, r)) {
                    EXPECT_FLOAT_EQ(c.scale, mark->getScale()) << c.key;
                }
    }
}

}  // namespace

namespace {

// Follows the banner through entering, background and leaving by counting recorded calls: one show
// on entering, a second after the resume, and a single hide on going back.
TEST_F(HintFlows, TheBannerShowsOnEnteringComesBackAfterTheBackgroundAndGoesOnLeaving) {
    ASSERT_NE(nullptr, open("10_cat"));
    auto banners = [this](const std::string& op) {
        int n = 0;
        for (const auto& c : ads->calls)
            n += c.op == op && c.info.count("AdmobType") && c.info.at("AdmobType") == "1";
        return n;
    };
    EXPECT_EQ(1, banners("showAds"));
    EXPECT_TRUE(GooglePlayAds::getInstance()->isBannerShown());
    game->pause(true);
    EXPECT_EQ(-1, ads->calls.back().number);
    game->resume(true);
    EXPECT_EQ(2, banners("showAds"));
    // Going to the background and returning must not hide the banner, so the first hide can come
    // only from back() below.
    EXPECT_EQ(0, banners("hideAds"));
    game->back();
    // Checked before the transition is stepped: the hide is sent when leaving starts, not when the
    // next screen is up.
    EXPECT_EQ(1, banners("hideAds"));
    harness.stepUntilTransitionDone();
    EXPECT_FALSE(GooglePlayAds::getInstance()->isBannerShown());
}

}  // namespace
