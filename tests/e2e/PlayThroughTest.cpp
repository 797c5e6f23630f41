// A shipped 10 x 10 puzzle played from an empty board to the result popup, once with touches
// and once with the game pad keys; then the game is quit and run again in the same writable
// directory, where the best time is still there.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/GameScene.h"
#include "Classes/MyResources.h"
#include "Classes/PackageScene.h"
#include "Classes/ResultPopup.h"
#include "Classes/UserData.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/base/Value.h"
#include "tests/game/ShippedPuzzle.h"
#include "tests/support/BoardTouches.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using engine::Vec2;
using Key = engine::EventKeyboard::KeyCode;

namespace {

class PlayThrough : public ::testing::Test {
protected:
    void SetUp() override { MyResources::getInstance(); }

    // One run of the game: a fresh director and player data over the same directory.
    void startRun() {
        harness.reset();
        UserData::destroyInstance();
        testing_support::resetEngineFiles(dir.path());
        harness = std::make_unique<engine::test::Harness>();
    }
    void quit() {
        harness.reset();
        UserData::destroyInstance();
    }
    GameScene* openCat() {
        engine::Image* image = testing_support::loadShippedPuzzle("animals", "10_cat");
        EXPECT_NE(nullptr, image);
        EXPECT_TRUE(harness->runScene(GameScene::createScene("animals", "10_cat", "Cat", image)));
        return harness->findByType<GameScene>();
    }
    // Waits for the result popup, taps its OK button and waits for the package browser.
    void closeResultAndGoBack() {
        ResultPopup* popup = nullptr;
        for (int i = 0; i < 30 && !(popup = harness->findByType<ResultPopup>()); ++i) harness->step();
        ASSERT_NE(nullptr, popup);
        harness->step(60);  // the opening and the stars
        auto* menu = dynamic_cast<engine::Menu*>(popup->getContent()->getChildren().back());
        ASSERT_NE(nullptr, menu);
        engine::Node* ok = menu->getChildren().front();
        harness->tap(
            ok->convertToWorldSpace(Vec2(ok->getContentSize().width / 2, ok->getContentSize().height / 2)));
        for (int i = 0; i < 120 && !harness->findByType<PackageScene>(); ++i) harness->step();
        harness->stepUntilTransitionDone();
        EXPECT_NE(nullptr, harness->findByType<PackageScene>());
    }
    int bestTime() {
        engine::ValueMap& data = UserData::getInstance()->loadDataForPkg("animals");
        auto it = data.find("10_cat");
        if (it == data.end()) return -1;
        engine::ValueMap& e = it->second.asValueMap();
        return e["cleared"].asBool() ? e["cleared_play_time"].asInt() : -1;
    }
    // The solving move's bookkeeping, the way back, and the next run.
    void finish(GameScene* game) {
        harness->step();
        ASSERT_TRUE(game->isCleared());
        const int best = bestTime();
        EXPECT_GT(best, 0);
        closeResultAndGoBack();
        expectKeptInANewRun(best);
    }
    void expectKeptInANewRun(int best) {
        quit();
        startRun();
        EXPECT_EQ(best, bestTime());
        GameScene* again = openCat();
        ASSERT_NE(nullptr, again);
        EXPECT_EQ("Cat", again->getTitleLabel()->getString()) << "cleared once: the title shows";
        EXPECT_TRUE(again->getBoard().isEmpty());
        EXPECT_EQ("", UserData::getInstance()->_lastImg);
    }

    testing_support::TempDir dir;
    std::unique_ptr<engine::test::Harness> harness = std::make_unique<engine::test::Harness>();
};

TEST_F(PlayThrough, TouchesSolveTheCatAndTheBestTimeOutlivesTheRun) {
    GameScene* game = openCat();
    ASSERT_NE(nullptr, game);
    ASSERT_TRUE(game->getBoard().isEmpty());
    testing_support::solveByStrokes(*harness, game);
    finish(game);
}

TEST_F(PlayThrough, PadKeysSolveTheCatAndTheBestTimeOutlivesTheRun) {
    UserData::getInstance()->setPadMode(true);
    GameScene* game = openCat();
    ASSERT_NE(nullptr, game);
    ASSERT_EQ(1, game->getPadMode());
    const PuzzleSolution& s = game->getSolution();
    harness->keyTap(Key::KEY_RIGHT_ARROW);  // the cursor appears on the top-left cell
    // Once the last filled cell is in, the result popup takes the keys.
    for (int r = 0; r < 10 && !game->isCleared(); ++r) {
        for (int c = 0; c < 10 && !game->isCleared(); ++c) {
            ASSERT_EQ((BoardGeometry::Cell{c, r}), game->getCursor());
            if (s.cell(c, r) == 1) harness->keyTap(Key::KEY_ENTER);
            harness->keyTap(Key::KEY_RIGHT_ARROW);  // wraps to column 0 after the last
        }
        harness->keyTap(Key::KEY_DOWN_ARROW);
    }
    finish(game);
}

}  // namespace
