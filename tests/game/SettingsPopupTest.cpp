// The settings dialog on the real screens, headless: each row through its tap to the stored value
// and to its effect on the play screen, the play screen's reset, the detailed page and the way
// back, closing from either page, one dialog at a time, and the play screen's counted pauses.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Classes/DetailedSettingsPopup.h"
#include "Classes/GameScene.h"
#include "Classes/MyResources.h"
#include "Classes/Popup.h"
#include "Classes/SettingsPopup.h"
#include "Classes/TitleScene.h"
#include "Classes/UserData.h"
#include "engine/AudioEngine.h"
#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/base/UserDefault.h"
#include "tests/game/PlayScreenSteps.h"
#include "tests/support/FakeJava.h"
#include "tests/support/Harness.h"
#include "tests/support/RecordingAudio.h"
#include "tests/support/TempDir.h"

using engine::Node;
using engine::Vec2;
using Key = engine::EventKeyboard::KeyCode;
using CursorType = GameScene::CursorType;

namespace {

// The play clock's time source. It moves only when a test changes it, so play time does not depend
// on how long a test runs.
int64_t g_now = 1000000;

// Public: the row table's effects look in.
class SettingsPopupTest : public ::testing::Test {
public:
    void SetUp() override {
        g_now = 1000000;
        GameScene::setPlayClockSource([] { return g_now; });
        // The settings as the fresh store has them, whatever ran before in this process.
        UserData::destroyInstance();
        MyResources::getInstance();
    }
    void TearDown() override {
        // Runs before the members are destroyed, so the kept objects are released while the
        // harness still exists.
        for (engine::Ref* r : kept) r->release();
        GameScene::setPlayClockSource(nullptr);
    }

    static UserData* ud() { return UserData::getInstance(); }
    static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }

    GameScene* openCat() {
        // Also remembers the screen in game, which the helpers below read. Opening again replaces
        // the pointer.
        return game = testing_support::openShippedPuzzleScreen(harness, "animals", "10_cat", "Cat");
    }
    static Vec2 centreOf(Node* n) {
        const engine::Size s = n->getContentSize();
        return n->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    // The default of 20 frames outlasts the dialog animations; callers pass fewer to look at
    // something sooner.
    void tapAndSettle(Node* n, int frames = 20) {
        harness.tap(centreOf(n));
        harness.step(frames);
    }
    // The play screen's settings button, tapped; the dialog once its show animation is over.
    SettingsPopup* openFromGame() {
        tapAndSettle(game->getSettingsItem());
        return SettingsPopup::getShowedSettingsPopup();
    }
    // The OK button of a popup's block (title, body, buttons are the content's first children).
    static Node* okOf(Node* content) {
        for (Node* child : content->getChildren())
            if (auto* menu = dynamic_cast<engine::Menu*>(child)) {
                // Item positions are relative to the menu's middle. A lone button at x = 0 and the
                // right one of a pair both count as OK, so a negative x marks the cancel button.
                for (Node* item : menu->getChildren())
                    if (item->getPosition().x >= 0) return item;
            }
        return nullptr;
    }
    // Mirrors okOf. A popup with just an OK button has no item left of the middle and gives null.
    static Node* cancelOf(Node* content) {
        for (Node* child : content->getChildren())
            if (auto* menu = dynamic_cast<engine::Menu*>(child))
                for (Node* item : menu->getChildren())
                    if (item->getPosition().x < 0) return item;
        return nullptr;
    }
    template <class T>
    T* keep(T* r) {
        // The extra reference lets a test read a popup after it was closed and removed. TearDown
        // gives it back.
        r->retain();
        kept.push_back(r);
        return r;
    }
    // The hint item of the panel shown, if any.
    engine::MenuItemLabel* hintItem() const {
        // The item is recognised by its translated text, so the lookup works in whatever language
        // is set.
        for (auto* item : harness.findAllByType<engine::MenuItemLabel>(game->getControlPanel())) {
            auto* label = dynamic_cast<engine::Label*>(item->getLabel());
            if (label && label->getString() == MyResources::getInstance()->getString("hint")) return item;
        }
        return nullptr;
    }
    int framesUntilPaused(int limit = 10) { return testing_support::framesUntilRenderPaused(harness, limit); }

    // Declared before the harness, so it is destroyed after it and the folder outlasts the
    // screens.
    testing_support::TempDir dir;
    engine::test::Harness harness;
    GameScene* game = nullptr;
    std::vector<engine::Ref*> kept;
};

// ---- the twelve rows ----

struct RowCase {
    // Names the row's control and, in these cases, also the key the value is stored under.
    const char* key;
    // Chooses the page where the control is looked up and whose OK button closes the dialog.
    bool detailed;
    // Set before the play screen opens, so the effect can show.
    std::function<void()> before;
    // The stored value after one tap.
    std::function<bool()> stored;
    // What the play screen shows or does after the dialog closed.
    std::function<void(SettingsPopupTest&)> effect;
};

TEST_F(SettingsPopupTest, EachRowStoresItsValueAndTakesEffectOnThePlayScreen) {
    testing_support::FakeJava java;
    // The signature takes one long and returns nothing; the argument is the duration checked in
    // the intensity case.
    java.addUtils("vibrate", "(J)V");
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    testing_support::RecordingAudio* recorder = testing_support::RecordingAudio::install();
    auto vibrations = [&java] { return java.callsOf("vibrate").size(); };

    // The stored checks pass the unchanged value as the fallback. If a tap stored nothing, the
    // read returns that fallback and the check fails: "bgm" would give false, and "sfx" would give
    // true, which is negated.
    const std::vector<RowCase> cases = {
        {"bgm", false, nullptr, [] { return store()->getBoolForKey("bgm", false); },
         [audio](SettingsPopupTest&) { EXPECT_TRUE(audio->isBackgroundMusicPlaying()); }},
        {"sfx", false, nullptr, [] { return !store()->getBoolForKey("sfx", true); },
         [recorder](SettingsPopupTest&) {
             // Opening and closing the dialog may have left recorded calls, so the list is emptied
             // to judge this one click alone.
             recorder->clearRecordedCalls();
             MyResources::getInstance()->playClickSound();
             EXPECT_TRUE(recorder->getRecordedCalls().empty());
         }},
        {"pad_mode", false, nullptr, [] { return store()->getBoolForKey("pad_mode", false); },
         [](SettingsPopupTest& t) {
             EXPECT_EQ(1, t.game->getPadMode());
             EXPECT_EQ(720, t.game->getControlPanel()->getContentSize().width) << "the pad appears";
             // The pad replaces drawing on the board, so the board's touch listener must be off.
             EXPECT_FALSE(t.game->getBoardTouchListener()->isEnabled());
         }},
        {"vibration", false, [] { ud()->setPadMode(true); },
         [] { return !store()->getBoolForKey("vibration", true); },
         [vibrations](SettingsPopupTest& t) {
             // Counted just before the call, because taps in the dialog may have caused vibrations
             // too.
             const size_t before = vibrations();
             t.game->vibrate();
             EXPECT_EQ(before, vibrations());
         }},
        {"hint", false, nullptr, [] { return !store()->getBoolForKey("hint", true); },
         [](SettingsPopupTest& t) { EXPECT_EQ(nullptr, t.hintItem()) << "the panel is built without it"; }},
        {"pad_delay", true, [] { ud()->setPadMode(true); },
         [] { return std::fabs(store()->getFloatForKey("pad_delay", 0) - 0.4f) < 1e-6f; },
         [](SettingsPopupTest& t) {
             EXPECT_FLOAT_EQ(0.4f, t.game->getPadDelay());
             // The first repeat comes after 0.4 s (24 frames), no longer after 0.3 s.
             t.harness.keyPress(Key::KEY_RIGHT_ARROW);
             t.harness.step();
             // Read after the first frame, so a move made by the key press itself is not mistaken
             // for a repeat.
             const int start = t.game->getCursor().column;
             // 21 frames are 0.35 s at 60 frames a second. The default delay of 0.3 s would have
             // repeated by now, and the next three frames reach 0.4 s.
             t.harness.step(21);
             EXPECT_EQ(start, t.game->getCursor().column);
             t.harness.step(3);
             EXPECT_EQ(start + 1, t.game->getCursor().column);
             t.harness.keyRelease(Key::KEY_RIGHT_ARROW);
             t.harness.step();
         }},
        {"vibration_in_touch", true, nullptr,
         [] { return store()->getBoolForKey("vibration_in_touch", false); },
         [vibrations](SettingsPopupTest& t) {
             const size_t before = vibrations();
             t.game->vibrate();
             EXPECT_EQ(before + 1, vibrations()) << "touch mode vibrates now";
         }},
        {"vibration_intensity", true, [] { ud()->setPadMode(true); },
         [] { return store()->getIntegerForKey("vibration_intensity", 0) == 1; },
         [&java](SettingsPopupTest& t) {
             // One tap moves the intensity from its first step to the second, stored as 1, which
             // lasts 3 ms.
             EXPECT_EQ(3, t.game->getVibrationMsec());
             t.game->vibrate();
             ASSERT_FALSE(java.callsOf("vibrate").empty());
             EXPECT_EQ(int64_t{3}, std::get<int64_t>(java.callsOf("vibrate").back().args[0]));
         }},
        {"overwrite_without_toggle", true, nullptr,
         [] { return store()->getBoolForKey("overwrite_without_toggle", false); },
         [](SettingsPopupTest& t) {
             t.game->fillRect(0, 0, CursorType::FILL, true);
             // The cell already holds a fill. With the option on, the cross replaces it and leaves
             // 3, the value of a cross.
             t.game->fillRect(0, 0, CursorType::X, true);
             EXPECT_EQ(3, t.game->getBoard().cell(0, 0)) << "painting over repaints instead of emptying";
         }},
        {"ends_with_x", true, nullptr, [] { return store()->getBoolForKey("ends_with_x", false); },
         [](SettingsPopupTest& t) {
             // A row's first run painted, crossed before it, an empty cell after it: that cell no
             // longer confirms the run; a cross there does.
             const PuzzleSolution& s = t.game->getSolution();
             // Finds a row with at least two runs. For a solution row "..11.1....", first is 2,
             // after is 4, one past the run, and more is 5, where the next run starts.
             for (int r = 0; r < 10; ++r) {
                 int first = 0;
                 while (first < 10 && s.cell(first, r) != 1) ++first;
                 int after = first;
                 while (after < 10 && s.cell(after, r) == 1) ++after;
                 int more = after;
                 while (more < 10 && s.cell(more, r) != 1) ++more;
                 // A second run also guarantees that after lies inside the board, on a cell the
                 // solution leaves empty.
                 if (first == 10 || more == 10) continue;  // one run or none
                 for (int c = 0; c < first; ++c) t.game->fillRect(c, r, CursorType::X, false);
                 for (int c = first; c < after; ++c) t.game->fillRect(c, r, CursorType::FILL, false);
                 // The first letter belongs to the number of the row's first run. Its green
                 // channel tells the states apart: 175 while open and 71 once confirmed.
                 engine::Sprite* letter = t.game->getRowHintLabel(r)->getLetter(0);
                 ASSERT_NE(nullptr, letter);
                 EXPECT_EQ(175, letter->getColor().g) << "still open, row " << r;
                 // The cross on the cell behind the run is the only change between the two colour
                 // checks.
                 t.game->fillRect(after, r, CursorType::X, false);
                 EXPECT_EQ(71, letter->getColor().g) << "closed by the cross, row " << r;
                 return;
             }
             // Reached only if no row fitted. Without it the case would pass without having
             // checked anything.
             ADD_FAILURE() << "no row of two runs";
         }},
        {"small_keypad", true, [] { ud()->setPadMode(true); },
         [] { return store()->getBoolForKey("small_keypad", false); },
         [](SettingsPopupTest& t) {
             // Adds one for each direct child of the panel at exactly this scale; a child scaled
             // otherwise adds nothing.
             int small = 0;
             for (Node* child : t.game->getControlPanel()->getChildren()) small += child->getScale() == 0.8f;
             EXPECT_EQ(2, small) << "the arrow pad and the tool triangle at 0.8";
         }},
        {"battery_saving", true, nullptr, [] { return !store()->getBoolForKey("battery_saving", true); },
         [](SettingsPopupTest& t) {
             // The count is back at its resting value of 1, so the dialog is not what keeps
             // drawing going. With battery saving off the frames simply never pause within the
             // limit.
             EXPECT_EQ(1, t.game->getRenderPauseCount());
             EXPECT_EQ(-1, t.framesUntilPaused());
         }},
    };

    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.key);
        // Replaces the previous case's play screen first, so the settings below are not changed
        // underneath it.
        harness.runScene(engine::Scene::create());
        // Every setting at its default.
        ud()->setBgm(false);
        ud()->setSfx(true);
        ud()->setPadMode(false);
        ud()->setVibration(true);
        ud()->setHint(true);
        ud()->setPadDelay(UserData::PadDelay::NORMAL);
        ud()->setVibrationInTouch(false);
        ud()->setVibrationIntensity(UserData::VibrationIntensity::NORMAL);
        ud()->setOverwriteWithoutToggle(false);
        ud()->setEndsWithX(false);
        ud()->setSmallKeypad(false);
        ud()->setBatterySaving(true);
        // Runs after the defaults, which would otherwise undo it, and before the screen opens and
        // reads the settings.
        if (c.before) c.before();
        ASSERT_NE(nullptr, openCat());
        if (std::string(c.key) != "hint") {
            EXPECT_NE(nullptr, hintItem());
        }
        SettingsPopup* popup = openFromGame();
        ASSERT_NE(nullptr, popup);
        Node* control = nullptr;
        if (c.detailed) {
            tapAndSettle(popup->getNextButton());
            ASSERT_NE(nullptr, popup->getDetailedPopup());
            control = popup->getDetailedPopup()->getControl(c.key);
        } else {
            control = popup->getToggle(c.key);
        }
        ASSERT_NE(nullptr, control);
        // Two frames are enough for the tap. The value is checked while the dialog is still open,
        // so it must be stored at once and not on OK.
        tapAndSettle(control, 2);
        EXPECT_TRUE(c.stored());
        // The two pages have their own OK buttons, and the one on the visible page has to be
        // tapped.
        tapAndSettle(okOf(c.detailed ? popup->getDetailedPage() : popup->getContent()));
        EXPECT_EQ(nullptr, SettingsPopup::getShowedSettingsPopup());
        c.effect(*this);
    }
    // The setting is put back so that music does not play on into later tests.
    ud()->setBgm(false);
}

TEST_F(SettingsPopupTest, TheThreeValueRowsCycleAndShowTheStoredValue) {
    // Set before the dialog is built, so the first name expected for this row is "fast".
    ud()->setPadDelay(UserData::PadDelay::FAST);
    ASSERT_NE(nullptr, openCat());
    SettingsPopup* popup = openFromGame();
    ASSERT_NE(nullptr, popup);
    tapAndSettle(popup->getNextButton());
    DetailedSettingsPopup* detailed = popup->getDetailedPopup();
    MyResources* res = MyResources::getInstance();
    struct Case {
        const char* key;
        // The text before the first tap, then after each tap. Four names mean three taps, and the
        // last equals the first because the values wrap round.
        std::vector<const char*> names;
        std::function<int()> stored;
    };
    const Case cases[] = {
        {"pad_delay",
         {"fast", "normal", "slow", "fast"},
         [] { return static_cast<int>(ud()->getPadDelay()); }},
        {"vibration_intensity",
         {"normal", "medium", "strong", "normal"},
         [] { return store()->getIntegerForKey("vibration_intensity", -1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        engine::MenuItem* button = detailed->getControl(c.key);
        ASSERT_NE(nullptr, button);
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(res->getString(c.names[i]), SettingsPopup::getValueButtonText(button)) << i;
            // The last name is only checked; one more tap would leave the starting value.
            if (i + 1 == c.names.size()) break;
            tapAndSettle(button, 2);
        }
        // After the full round both rows store their starting value again: 2 stands for FAST and 0
        // for the normal intensity.
        EXPECT_EQ(std::string(c.key) == "pad_delay" ? 2 : 0, c.stored());
    }
    // One tap from FAST stores NORMAL, 0.3 s.
    EXPECT_FLOAT_EQ(0.2f, ud()->_padDelay);
}

// ---- the reset row ----

TEST_F(SettingsPopupTest, AConfirmedResetClearsAndSavesTheBoardACancelledOneChangesNothing) {
    ASSERT_NE(nullptr, openCat());
    game->fillRect(0, 0, CursorType::FILL, true);
    game->fillRect(1, 0, CursorType::X, true);
    // Puts the two edits into the saved file as well, which the load below confirms. A later empty
    // load can then only come from the reset.
    game->saveBoardInHistory();
    Board saved(10);
    ASSERT_TRUE(ud()->loadSavedBoard("animals", "10_cat", saved));
    ASSERT_FALSE(saved.isEmpty());

    struct Case {
        bool confirm;
    };
    // The cancelled case runs first, because it needs the board that the confirmed reset clears.
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.confirm);
        // Kept because its parent and results are still read after it has been removed.
        SettingsPopup* popup = keep(openFromGame());
        ASSERT_NE(nullptr, popup);
        std::vector<std::string> calls;
        // The play screen's own handler is wrapped rather than replaced: the call is recorded and
        // then passed on with its return value, so the reset still happens.
        std::function<bool(bool)> owner = popup->onWillHide;
        popup->onWillHide = [&calls, owner, popup](bool ok) {
            // The entry has to be in results before the handler runs, since this is how the owner
            // learns that OK came from a reset.
            auto it = popup->results.find("reset");
            calls.push_back(std::string(ok ? "ok" : "cancel") +
                            (it != popup->results.end() && it->second.asBool() ? " reset" : ""));
            return owner(ok);
        };
        ASSERT_NE(nullptr, popup->getResetButton());
        tapAndSettle(popup->getResetButton());
        // The newest popup is last in the list, and it must be the confirmation and not the
        // dialog.
        Popup* confirm = Popup::getPopups().back();
        ASSERT_NE(popup, confirm);
        EXPECT_EQ(popup, confirm->getPopupBelow());
        if (!c.confirm) {
            tapAndSettle(cancelOf(confirm->getContent()));
            EXPECT_EQ(popup, SettingsPopup::getShowedSettingsPopup()) << "the dialog stays";
            EXPECT_TRUE(popup->results.empty());
            EXPECT_TRUE(calls.empty());
            EXPECT_FALSE(game->getBoard().isEmpty());
            // Closing normally afterwards must report a plain "ok": the cancelled confirmation may
            // leave no trace in results.
            tapAndSettle(okOf(popup->getContent()));
            EXPECT_EQ(std::vector<std::string>{"ok"}, calls);
            EXPECT_FALSE(game->getBoard().isEmpty());
            continue;
        }
        // Tapped without further frames, so the state in the middle of hiding can be seen before
        // step(20) finishes it.
        harness.tap(centreOf(okOf(confirm->getContent())));
        // The dialog vanishes while the confirmation hides.
        EXPECT_FALSE(popup->getContent()->isVisible());
        EXPECT_EQ(std::vector<std::string>{"ok reset"}, calls);
        harness.step(20);
        EXPECT_EQ(nullptr, popup->getParent());
        EXPECT_TRUE(Popup::getPopups().empty());
        EXPECT_EQ(std::vector<std::string>{"ok reset"}, calls) << "the owner's onWillHide ran once";
        EXPECT_TRUE(game->getBoard().isEmpty());
        // Read from the file again, as clearing the board on the screen alone would bring the old
        // one back at the next opening.
        ASSERT_TRUE(ud()->loadSavedBoard("animals", "10_cat", saved));
        EXPECT_TRUE(saved.isEmpty()) << "the cleared board is what is stored";
        EXPECT_EQ(0, game->getPlayTime());
        // The clock starts again from zero, and the pause taken for the dialog has been given
        // back.
        EXPECT_TRUE(game->getPlayClock().isRunning());
        EXPECT_EQ(1, game->getRenderPauseCount());
    }
}

// ---- pages ----

TEST_F(SettingsPopupTest, BodiesAreAsHighAsTheirRows) {
    struct Case {
        const char* lang;
        SettingsPopup::Mode mode;
        float body;
        float detailed;
    };
    // The in-game body is 79 higher than the general one because of its reset row. The detailed
    // page has the same rows in both modes, so its height depends on the language: Japanese needs
    // 70 more.
    const Case cases[] = {{"en", SettingsPopup::Mode::GENERAL, 510, 752},
                          {"ko", SettingsPopup::Mode::IN_GAME, 589, 752},
                          {"ja", SettingsPopup::Mode::GENERAL, 510, 822}};
    ASSERT_TRUE(harness.runScene(engine::Scene::create()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        ud()->setLang(c.lang);
        SettingsPopup* popup = SettingsPopup::create(c.mode);
        ASSERT_NE(nullptr, popup);
        EXPECT_FLOAT_EQ(c.body, popup->getCustomNode()->getContentSize().height);
        // Built on its own here, without a slide, since only its layout is measured.
        DetailedSettingsPopup* detailed = engine::createWith<DetailedSettingsPopup>();
        ASSERT_NE(nullptr, detailed);
        EXPECT_FLOAT_EQ(c.detailed, detailed->getCustomNode()->getContentSize().height);
        EXPECT_EQ(c.mode == SettingsPopup::Mode::IN_GAME, popup->getResetButton() != nullptr);
    }
    // The language is cleared again so that later tests see the default.
    ud()->setLang("");
}

TEST_F(SettingsPopupTest, TheArrowSlidesTheDetailedPageInOnceAndTheMirroredArrowBack) {
    ASSERT_NE(nullptr, openCat());
    SettingsPopup* popup = openFromGame();
    ASSERT_NE(nullptr, popup);
    // The slide covers one visible width, so a hidden page lies exactly beside the screen.
    const float w = harness.director()->getVisibleSize().width;
    EXPECT_EQ(nullptr, popup->getDetailedPage()) << "built on the first tap";

    // Two taps within the slide: one slide.
    harness.tap(centreOf(popup->getNextButton()));
    // The page exists right after the tap, before any further frame has run.
    Node* page = popup->getDetailedPage();
    ASSERT_NE(nullptr, page);
    EXPECT_TRUE(popup->isDetailedShown());
    // The slide is still under way. A second slide started now would leave one of the pages at the
    // wrong place, which the positions below would show.
    harness.tap(centreOf(popup->getNextButton()));
    harness.step(20);
    EXPECT_FLOAT_EQ(-w, popup->getContent()->getPosition().x);
    EXPECT_FLOAT_EQ(0, page->getPosition().x);
    EXPECT_FLOAT_EQ(1, page->getScale());

    tapAndSettle(popup->getBackButton());
    EXPECT_FALSE(popup->isDetailedShown());
    EXPECT_FLOAT_EQ(0, popup->getContent()->getPosition().x);
    // The page is parked one width to the right and not destroyed, ready for the next slide.
    EXPECT_FLOAT_EQ(w, page->getPosition().x);

    // Turning back in mid-slide ends on the settings page, not between the two.
    harness.tap(centreOf(popup->getNextButton()));
    harness.step(3);
    // Called directly, because the back arrow is itself still moving at this moment.
    popup->goSettings(nullptr);
    harness.step(20);
    EXPECT_FLOAT_EQ(0, popup->getContent()->getPosition().x);
    EXPECT_FLOAT_EQ(w, page->getPosition().x);
    EXPECT_EQ(page, popup->getDetailedPage()) << "kept for later slides";
}

// Whichever way the dialog closes, the owner hears once and the detailed page's popup goes too.
TEST_F(SettingsPopupTest, ClosingFromEitherPageReleasesTheDetailedPage) {
    enum class How { SETTINGS_OK, DETAILED_OK, BACK_KEY_ON_DETAILED, ENTER_KEY_ON_DETAILED };
    struct Case {
        How how;
        // The value that onHidden should report: the back key counts as a cancel, Enter as OK.
        bool ok;
    };
    const Case cases[] = {{How::SETTINGS_OK, true},
                          {How::DETAILED_OK, true},
                          {How::BACK_KEY_ON_DETAILED, false},
                          {How::ENTER_KEY_ON_DETAILED, true}};
    ASSERT_NE(nullptr, openCat());
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.how));
        SettingsPopup* popup = openFromGame();
        ASSERT_NE(nullptr, popup);
        std::vector<bool> hidden;
        std::function<void(bool)> owner = popup->onHidden;
        // Passes the call on to the play screen's handler. Without that its pauses would not be
        // undone and the checks at the end of the loop would fail.
        popup->onHidden = [&hidden, owner](bool ok) {
            hidden.push_back(ok);
            owner(ok);
        };
        // Slide there and back first, so the detailed popup exists in every case.
        tapAndSettle(popup->getNextButton());
        // Held so that its reference count can still be read after the dialog has gone.
        DetailedSettingsPopup* detailed = keep(popup->getDetailedPopup());
        ASSERT_NE(nullptr, detailed);
        if (c.how == How::SETTINGS_OK) {
            tapAndSettle(popup->getBackButton());
            tapAndSettle(okOf(popup->getContent()));
        } else if (c.how == How::DETAILED_OK) {
            harness.tap(centreOf(okOf(popup->getDetailedPage())));
            // Three frames stop in the middle of the hide animation, when the page is smaller but
            // still there.
            harness.step(3);
            EXPECT_LT(popup->getDetailedPage()->getScale(), 1.f) << "the page shrinks with the dialog";
            // A second tap while it shrinks still finds its popup alive, and closes nothing more.
            // (down and up at once: the button moves as it shrinks).
            const Vec2 again = centreOf(okOf(popup->getDetailedPage()));
            harness.touchDown(0, again, true);
            harness.touchUp(0, again, true);
            harness.step(20);
        } else {
            harness.keyTap(c.how == How::BACK_KEY_ON_DETAILED ? Key::KEY_BACK : Key::KEY_KP_ENTER);
            harness.step(20);
        }
        // One entry with the expected flag. In the DETAILED_OK case this also shows that the
        // second tap was not reported.
        EXPECT_EQ(std::vector<bool>{c.ok}, hidden);
        EXPECT_EQ(nullptr, SettingsPopup::getShowedSettingsPopup());
        // Leaves time for references that are let go at the end of a frame before the count is
        // read.
        harness.step(2);
        EXPECT_EQ(1u, detailed->getReferenceCount()) << "only this test holds it now";
        EXPECT_EQ(1, game->getRenderPauseCount());
        EXPECT_TRUE(game->getPlayClock().isRunning());
    }
}

// ---- one dialog at a time, and the play screen's counts ----

TEST_F(SettingsPopupTest, ThePlayScreenPausesItsClockAndHoldsDrawingWhileTheDialogIsUp) {
    ASSERT_NE(nullptr, openCat());
    // The baseline: without a dialog, battery saving stops drawing after three frames.
    ASSERT_EQ(3, framesUntilPaused());
    SettingsPopup* popup = openFromGame();
    ASSERT_NE(nullptr, popup);
    // A count of 0 means that drawing is held on; closing the dialog brings it back to 1.
    EXPECT_EQ(0, game->getRenderPauseCount());
    EXPECT_FALSE(game->getPlayClock().isRunning());
    // The only movement of the clock source in this test, so it is the only time that could
    // wrongly be counted as play time.
    g_now += 5000000;
    EXPECT_EQ(-1, framesUntilPaused(5));
    tapAndSettle(okOf(popup->getContent()));
    EXPECT_EQ(1, game->getRenderPauseCount());
    EXPECT_TRUE(game->getPlayClock().isRunning());
    EXPECT_LE(framesUntilPaused(), 3);
    game->pause(false);
    EXPECT_LT(game->getPlayTime(), 1000) << "the time under the dialog is not play time";
}

TEST_F(SettingsPopupTest, ASecondOpeningInTheSameFrameOpensNothingAndCountsNothing) {
    ASSERT_NE(nullptr, openCat());
    const Vec2 button = centreOf(game->getSettingsItem());
    struct Case {
        const char* name;
        std::function<void()> input;
        int popupsShown;
    };
    int shown = 0;
    // Counts a dialog once, however many frames it stays: giving it an onShown handler marks it as
    // seen, and a second dialog would arrive without one.
    auto countShown = [&shown]() {
        if (SettingsPopup* p = SettingsPopup::getShowedSettingsPopup()) {
            if (!p->onShown) {
                ++shown;
                p->onShown = [] {};
            }
        }
    };
    const Case cases[] = {
        {"double tap",
         [&] {
             // Two fingers tap within one frame, so both taps reach the button before the dialog
             // can cover it.
             harness.touchDown(0, button);
             harness.touchUp(0, button);
             harness.touchDown(1, button);
             harness.touchUp(1, button);
         },
         1},
        {"tap and the button's call",
         [&] {
             harness.touchDown(0, button);
             harness.touchUp(0, button);
             // One frame lets the tap open the dialog. The direct call then stands for another
             // source asking for it again.
             harness.step();
             game->menuShowSettingsCallback(nullptr);
         },
         1},
        {"tap and the back key",
         [&] {
             harness.touchDown(0, button);
             harness.touchUp(0, button);
             // The key arrives in the same frame as the tap, and must neither open a second dialog
             // nor leave the play screen.
             harness.keyPress(Key::KEY_BACK);
             harness.keyRelease(Key::KEY_BACK);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown = 0;
        c.input();
        for (int i = 0; i < 40; ++i) {
            harness.step();
            countShown();
            // Checked in every frame, as a count that is wrong for a moment and then corrected
            // would not show at the end.
            EXPECT_LE(game->getRenderPauseCount(), 1);
            EXPECT_GE(game->getRenderPauseCount(), 0);
        }
        EXPECT_EQ(c.popupsShown, shown);
        // Whatever is still up is closed; every count is back.
        if (SettingsPopup* p = SettingsPopup::getShowedSettingsPopup()) {
            tapAndSettle(okOf(p->getContent()));
        }
        EXPECT_TRUE(Popup::getPopups().empty());
        EXPECT_EQ(1, game->getRenderPauseCount());
        EXPECT_TRUE(game->getPlayClock().isRunning());
        // The play screen must still be the one that was opened, not a new one or none.
        EXPECT_EQ(harness.findByType<GameScene>(), game) << "the back key went to the dialog";
    }
}

TEST_F(SettingsPopupTest, GeneralDialogsFromTheTitleScreenOneAtATime) {
    // A stored catalogue: the title screen goes straight to the package check.
    std::ofstream(dir.file("items.json")) << "{\"items\": []}";
    // Set directly, so the package list does not depend on what is installed.
    ud()->_pkgs = {"animals", "foods", "user_puzzles", "more"};
    ASSERT_TRUE(harness.runScene(TitleScene::createScene()));
    harness.step(10);
    ASSERT_TRUE(Popup::getPopups().empty());
    // The title's settings button: the top menu's item at (W - 56, H - 53).
    Node* button = nullptr;
    for (auto* item : harness.findAllByType<engine::MenuItemSprite>())
        if (item->getPosition() == Vec2(720 - 56, 1280 - 53)) button = item;
    ASSERT_NE(nullptr, button);
    // Two fingers in the same frame again, this time on the title screen; one dialog must result.
    harness.touchDown(0, centreOf(button));
    harness.touchUp(0, centreOf(button));
    harness.touchDown(1, centreOf(button));
    harness.touchUp(1, centreOf(button));
    harness.step(20);
    SettingsPopup* popup = SettingsPopup::getShowedSettingsPopup();
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(SettingsPopup::Mode::GENERAL, popup->getMode());
    EXPECT_EQ(nullptr, popup->getResetButton());
    // Counts all popups, so a second dialog hidden under the first would be found too.
    EXPECT_EQ(1u, Popup::getPopups().size());
    // The catalogue screen's call while one is up does nothing.
    SettingsPopup::create(SettingsPopup::Mode::GENERAL)->show(nullptr);
    // Time for a wrongly accepted dialog to appear before the popups are counted again.
    harness.step(20);
    EXPECT_EQ(1u, Popup::getPopups().size());

    // The battery row and the title's battery button agree once the dialog closes.
    tapAndSettle(popup->getNextButton());
    // Battery saving was on, so one tap turns it off.
    tapAndSettle(popup->getDetailedPopup()->getControl("battery_saving"), 2);
    EXPECT_FALSE(ud()->_batterySaving);
    // The back key cancels the dialog, yet the change stays because rows store their value when
    // tapped.
    harness.keyTap(Key::KEY_BACK);
    harness.step(20);
    EXPECT_TRUE(Popup::getPopups().empty());
    auto* battery = harness.findByType<engine::MenuItemToggle>();
    ASSERT_NE(nullptr, battery);
    // The title's button has to follow the changed setting, and index 1 is its state with battery
    // saving off.
    EXPECT_EQ(1u, battery->getSelectedIndex());
}

}  // namespace
