// The puzzle maker headless: drawing with the pad and the keys, the clues and their limits, the
// history, leaving, and the upload's solver check over the recording web view, the upload page
// pushed over the maker and what its messages do, with the render pause through all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Classes/AdProbs.h"
#include "Classes/DrawScene.h"
#include "Classes/LoadingOverlay.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/Popup.h"
#include "Classes/UserData.h"
#include "Classes/UserPuzzlesScene.h"
#include "Classes/WebViewScene.h"
#include "Classes/logic/PuzzleCode.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Transition.h"
#include "engine/base/FileUtils.h"
#include "platform/WebView.h"
#include "tests/support/FakeJava.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using engine::Color3B;
using engine::EventKeyboard;
using platform::RecordingWebViewBackend;
using CursorType = DrawScene::CursorType;
using ArrowDir = DrawScene::ArrowDir;
using KeyEvent = DrawScene::KeyEvent;

namespace {

// Clue colours: grey for the zero of an empty line, red for a line over its limit, teal for
// one-digit numbers, and orange or amber, by line, for numbers of ten and more.
const Color3B kGrey(71, 71, 71), kRed(255, 0, 0), kTeal(1, 175, 152), kOrange(254, 118, 75),
    kAmber(252, 173, 85);

bool same(const Color3B& a, const Color3B& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Every letter that is not a blank or a line break, in order.
std::vector<Color3B> letterColors(engine::Label* label) {
    // A missing label gives an empty list, which allLetters treats as a failure.
    std::vector<Color3B> colors;
    if (!label) return colors;
    const std::string text = label->getString();
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        if (text[i] == ' ' || text[i] == '\n') continue;
        // Indexes count characters of the string, blanks included, so i can be used directly. A
        // character without a sprite is left out.
        if (engine::Sprite* letter = label->getLetter(i)) colors.push_back(letter->getColor());
    }
    return colors;
}

// An empty list is false. Without that, a missing label or one without letters would pass for
// having any colour, as all_of is true for nothing.
bool allLetters(engine::Label* label, const Color3B& color) {
    std::vector<Color3B> colors = letterColors(label);
    return !colors.empty() &&
           std::all_of(colors.begin(), colors.end(), [&](const Color3B& c) { return same(c, color); });
}

// A solver page that loads only when the test says so.
class QuietBackend : public RecordingWebViewBackend {
public:
    using RecordingWebViewBackend::RecordingWebViewBackend;
    // Only notes the path and never reports that the page has loaded, so the test can send that
    // report itself. The paths land in loads instead of the base's list of calls, while evaluateJS
    // is still recorded there.
    void loadFile(const std::string& path) override { loads.push_back(path); }
    std::vector<std::string> loads;
};

class DrawSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageQueue::getInstance();
        MyResources::getInstance();
        // Registers a Java method that takes a long and returns nothing. The fake records its
        // calls, which lets a test count vibrations.
        java.addUtils("vibrate", "(J)V");
    }
    // The factory is static, so without this a QuietBackend chosen in one test would also serve
    // the next, whose solver page would then never load.
    void TearDown() override { platform::WebView::setBackendFactory(nullptr); }

    // Replaces the running scene with a maker of this size, and returns null when the size is
    // refused or the scene does not start. The helpers below use maker directly, so a test must
    // have opened one first.
    DrawScene* open(int size) {
        engine::Scene* scene = DrawScene::createScene(size);
        if (!scene || !harness.runScene(scene)) return nullptr;
        maker = harness.findByType<DrawScene>();
        return maker;
    }
    // Fills cells of a row with the check button: each run of "#" one stroke.
    void drawRow(int row, const std::string& cells) {
        // A blank is skipped, not erased. fillRect changes the board and its clues but adds no
        // history entry; a test that needs one calls saveBoardInHistory itself.
        for (int c = 0; c < static_cast<int>(cells.size()); ++c)
            if (cells[c] != '.') maker->fillRect(c, row, CursorType::FILL, false);
    }
    void drawColumn(int column, const std::string& cells) {
        for (int r = 0; r < static_cast<int>(cells.size()); ++r)
            if (cells[r] != '.') maker->fillRect(column, r, CursorType::FILL, false);
    }
    // runs(3, "#") gives "#.#.#.", three runs with a blank after each. The last blank may fall
    // just past the board, as with seven "##" on 20 cells (21 characters), and the draw helpers
    // skip it.
    std::string runs(int n, const std::string& run) {
        std::string s;
        for (int i = 0; i < n; ++i) s += run + ".";
        return s;
    }
    // Null when the maker has no solver view, which is so before the first upload and after a
    // failed load. The cast also accepts a QuietBackend.
    RecordingWebViewBackend* solver() const {
        return maker->getSolverWebView()
                   ? dynamic_cast<RecordingWebViewBackend*>(maker->getSolverWebView()->getBackend())
                   : nullptr;
    }
    // The recorded calls that begin with the prefix, in order. With no solver view the list is
    // empty too, so an empty result alone does not show that a view exists.
    std::vector<std::string> solverCalls(const char* prefix) const {
        std::vector<std::string> out;
        if (RecordingWebViewBackend* b = solver())
            for (const std::string& c : b->calls())
                if (c.compare(0, std::string(prefix).size(), prefix) == 0) out.push_back(c);
        return out;
    }
    // Compares with the text in the current language, so it needs no fixed wording. The loading
    // overlay is a Popup as well and is left out, since it may be up at the same time.
    bool popupSays(const std::string& key) {
        const std::string text = MyResources::getInstance()->getString(key);
        for (Popup* p : harness.findAllByType<Popup>())
            if (!dynamic_cast<LoadingOverlay*>(p))
                for (engine::Label* l : harness.findAllByType<engine::Label>(p))
                    if (l->getString() == text) return true;
        return false;
    }
    // The overlay is left alone, as the maker itself takes it down. The 30 frames let the popups
    // finish closing, after which the maker has its pause reason back.
    void closePopups() {
        for (Popup* p : harness.findAllByType<Popup>())
            if (!dynamic_cast<LoadingOverlay*>(p)) p->hide(true, true);
        harness.step(30);
    }
    // The maker keeps the overlay object after hiding it, so a non-null pointer is not enough: it
    // is shown only while it has a parent.
    bool overlayShown() {
        return maker->getLoadingOverlay() && maker->getLoadingOverlay()->getParent() != nullptr;
    }
    // A drawing the answer below calls unique: the top row and one more cell (11 cells).
    void drawElevenCells() {
        // The row string is ten cells long, so this drawing is meant for a board of 10. It is
        // saved once, as a single stroke would be, which takes the history from one entry to two.
        drawRow(0, "##########");
        maker->fillRect(0, 1, CursorType::FILL, false);
        maker->saveBoardInHistory();
    }
    // Builds the solver's reply: a prefix of 9 characters, one character for each cell row by row,
    // a slash and an optional point. Cell (c, r) is thus at 9 + r * size + c, and on a board of 10
    // cell (5, 5) is at 9 + 55. Cells that repeat the drawing mean that it is the only solution.
    std::string answer(char filled, char empty, const std::string& point = "") {
        std::string cells;
        for (int r = 0; r < maker->getSize(); ++r)
            for (int c = 0; c < maker->getSize(); ++c) cells += maker->getBoard().cell(c, r) ? filled : empty;
        return "pulo://s/" + cells + "/" + point;
    }
    // The solver page answers; delivered on the next frame.
    void solverSays(const std::string& url) {
        // The reply is only queued when it comes in, and the step is what lets the maker read it.
        solver()->navigate(url);
        harness.step();
    }
    // Frames until the flag is up (0 when it already is), -1 when it stays down.
    int framesUntilPaused(int limit = 10) {
        // The flag is read before each step, so the result is the number of frames stepped. A
        // limit of 10 reads it 11 times before giving up.
        for (int i = 0; i <= limit; ++i) {
            if (harness.director()->renderPaused) return i;
            harness.step();
        }
        return -1;
    }
    WebViewScene* uploadPageAfterUniqueAnswer() {
        // Needs a board of 10. Two frames let the solver page load and be asked before the answer
        // comes, and the rest let the overlay close and the new page slide in. The result is null
        // when no page opened.
        drawElevenCells();
        maker->menuUploadCallback(nullptr);
        harness.step(2);
        solverSays(answer('1', '0'));
        harness.step(30);
        harness.stepUntilTransitionDone();
        return harness.findByType<WebViewScene>();
    }
    // A message such as cancel or success takes the page off the stack, so the caller must not use
    // the pointer again after sending one.
    void pageSends(WebViewScene* page, const std::string& url) {
        dynamic_cast<RecordingWebViewBackend*>(page->getWebView()->getBackend())->navigate(url);
        harness.step();
    }

    // The harness is built after the directory and the fake Java and is destroyed before them, so
    // its scenes still have both while they are torn down.
    testing_support::TempDir dir;
    testing_support::FakeJava java;
    engine::test::Harness harness;
    DrawScene* maker = nullptr;
};

// ---- drawing ----

TEST_F(DrawSceneTest, EverySizeStartsEmptyWithGreyZerosNoCursorAndOneSnapshot) {
    for (int size : {10, 15, 20, 25, 30}) {
        ASSERT_NE(nullptr, open(size)) << size;
        for (int i = 0; i < size; ++i) {
            ASSERT_NE(nullptr, maker->getRowHintLabel(i));
            EXPECT_EQ("0", maker->getRowHintLabel(i)->getString());
            EXPECT_EQ("0", maker->getColumnHintLabel(i)->getString());
            EXPECT_TRUE(allLetters(maker->getRowHintLabel(i), kGrey)) << size;
            EXPECT_TRUE(allLetters(maker->getColumnHintLabel(i), kGrey)) << size;
        }
        EXPECT_FALSE(maker->getCursorFrame()->isVisible());
        // The empty board is the first snapshot, which gives undo a state to return to after the
        // first stroke.
        EXPECT_EQ(1u, maker->getHistory().size());
        EXPECT_EQ(0, maker->getHistory().index());
        EXPECT_EQ(nullptr, maker->getSolverWebView());
        // The title plate follows the title's width within its bounds.
        const float W = harness.director()->getVisibleSize().width;
        // The plate is 190 wider than the title, but at least 400 and at most 192 less than the
        // view. A title 300 wide gives 490 and one 100 wide gives 400; in a view 720 wide the
        // upper bound is 528.
        const float want =
            std::min(std::max(maker->getTitleLabel()->getContentSize().width + 190, 400.f), W - 192);
        EXPECT_FLOAT_EQ(want, maker->getTitlePlate()->getContentSize().width);
        EXPECT_EQ(128, maker->getTitleLabel()->getOpacity());
        // Takes the maker off before the next one is opened, so that looking it up by type cannot
        // find the old one.
        ASSERT_TRUE(harness.runScene(engine::Scene::create()));
    }
    // A size that is not on the list is refused with null instead of being rounded to the nearest
    // one.
    EXPECT_EQ(nullptr, DrawScene::createScene(12));
}

// The first press only brings the cursor out at (0, 0), whatever its direction. After that the
// cursor wraps: left from column 0 goes to column 9, and up from row 0 goes to row 9.
TEST_F(DrawSceneTest, TheFirstArrowShowsTheCursorAtTheTopLeftAndLeftWraps) {
    ASSERT_NE(nullptr, open(10));
    maker->handleArrowButton(ArrowDir::RIGHT, KeyEvent::PRESS);
    maker->handleArrowButton(ArrowDir::RIGHT, KeyEvent::RELEASE);
    EXPECT_EQ((BoardGeometry::Cell{0, 0}), maker->getCursor());
    EXPECT_TRUE(maker->getCursorFrame()->isVisible());
    maker->handleArrowButton(ArrowDir::LEFT, KeyEvent::PRESS);
    maker->handleArrowButton(ArrowDir::LEFT, KeyEvent::RELEASE);
    EXPECT_EQ((BoardGeometry::Cell{9, 0}), maker->getCursor());
    maker->handleArrowButton(ArrowDir::UP, KeyEvent::PRESS);
    maker->handleArrowButton(ArrowDir::UP, KeyEvent::RELEASE);
    EXPECT_EQ((BoardGeometry::Cell{9, 9}), maker->getCursor());
}

TEST_F(DrawSceneTest, HoldingCheckPaintsThePathOrErasesOnlyFilledCells) {
    ASSERT_NE(nullptr, open(10));
    auto step = [this](ArrowDir d) {
        maker->handleArrowButton(d, KeyEvent::PRESS);
        maker->handleArrowButton(d, KeyEvent::RELEASE);
    };
    step(ArrowDir::RIGHT);  // cursor at (0, 0)
    // The press itself fills the cell under the cursor, and the two steps that follow paint (1, 0)
    // and (2, 0), which makes the run of 3. The stroke is saved once, on release, so the history
    // holds two entries.
    maker->handleFillButton(CursorType::FILL, KeyEvent::PRESS);
    step(ArrowDir::RIGHT);
    step(ArrowDir::RIGHT);
    maker->handleFillButton(CursorType::FILL, KeyEvent::RELEASE);
    EXPECT_EQ("3", maker->getRowHintLabel(0)->getString());
    EXPECT_NE(nullptr, maker->getCellSprite(1, 0));
    EXPECT_EQ(2u, maker->getHistory().size());

    // A cross by the key at (3, 0), then a stroke started on the filled (2, 0) going left.
    maker->fillRect(3, 0, CursorType::X, false);
    maker->handleFillButton(CursorType::FILL, KeyEvent::PRESS);
    // The first cell decides the whole stroke: this one was filled, so the press empties it at
    // once and the steps to the left go on erasing.
    EXPECT_EQ(0, maker->getBoard().cell(2, 0));
    step(ArrowDir::LEFT);
    step(ArrowDir::LEFT);
    maker->handleFillButton(CursorType::FILL, KeyEvent::RELEASE);
    // A cross counts as a drawn cell in the clues, with the board value 3, so the row shows 1 and
    // not 0.
    EXPECT_EQ("1", maker->getRowHintLabel(0)->getString());  // only the cross is left
    EXPECT_EQ(3, maker->getBoard().cell(3, 0));
    EXPECT_EQ(nullptr, maker->getCellSprite(0, 0));
}

// The maker's row plate reaches a font size left of the first number; plate and label stand at
// their right edges, the plate's on the grid, the label in it.
TEST_F(DrawSceneTest, RowCluePlatesAreSizedFromTheFirstNumber) {
    for (int size : {10, 30}) {
        ASSERT_NE(nullptr, open(size)) << size;
        // Three rows of different shape: row 0 stays "0", row 1 gets five ones, and row 2 becomes
        // one number with two digits, whose first letter is only part of the number.
        for (int x : {0, 2, 4, 6, 8}) maker->fillRect(x, 1, CursorType::FILL, false);
        for (int x = 0; x < size; ++x) maker->fillRect(x, 2, CursorType::FILL, false);
        maker->updateHintLabel(-1, -1);
        const BoardGeometry::Metrics& m = maker->getGeometry().metrics();
        for (int row : {0, 1, 2}) {
            engine::Label* label = maker->getRowHintLabel(row);
            ASSERT_NE(nullptr, label);
            engine::Node* plate = label->getParent();
            ASSERT_NE(nullptr, plate);
            const float font = label->getTTFConfig().fontSize;
            EXPECT_FLOAT_EQ(m.clueFontSize, font);
            // One font size plus the distance from the first letter to the label's right edge.
            // With a font of 20, a label 60 wide and the first letter at 8, the plate is 20 + 52 =
            // 72 wide.
            const float width = font + (label->getContentSize().width - label->getLetter(0)->getPosition().x);
            SCOPED_TRACE(label->getString());
            EXPECT_FLOAT_EQ(width, plate->getContentSize().width);
            EXPECT_FLOAT_EQ(m.clueStrip, plate->getContentSize().height);
            EXPECT_EQ(engine::Vec2(1, 0.5f), plate->getAnchorPoint());
            EXPECT_EQ(engine::Vec2(1, 0.5f), label->getAnchorPoint());
            // The label is anchored at its right edge, which lies 0.3 of a font size inside the
            // plate. For the plate of 72 with a font of 20 that is x = 66.
            EXPECT_FLOAT_EQ(width - 0.3f * font, label->getPosition().x);
            EXPECT_FLOAT_EQ(plate->getContentSize().height / 2 - 1, label->getPosition().y);
            // The plate's right edge is where the play screen's is: at the grid's left.
            const engine::Vec2 edge = plate->convertToWorldSpace(engine::Vec2(width, m.clueStrip / 2));
            const engine::Node* container = plate->getParent();
            EXPECT_NEAR(container->convertToWorldSpace(engine::Vec2(m.leftMargin, m.clueStrip / 2)).x, edge.x,
                        0.01f);
        }
        ASSERT_TRUE(harness.runScene(engine::Scene::create()));
    }
}

TEST_F(DrawSceneTest, CluesTurnRedOverTheLimitOfTheBoardSize) {
    // Rows and columns have limits of their own: on 30 cells thirteen ones fit in a row but not in
    // a column, and on 25 the same holds for nine. On 20 cells eight ones are too many for a row,
    // while seven twos are not.
    const struct {
        int size;
        bool row;
        int count;
        const char* run;
        bool red;
    } cases[] = {
        {10, true, 7, "#", false},  {20, true, 8, "#", true},   {20, true, 7, "##", false},
        {30, true, 13, "#", false}, {30, false, 13, "#", true}, {25, false, 9, "#", true},
        {25, true, 9, "#", false},  {25, false, 8, "#", false}, {15, false, 7, "#", false},
    };
    for (const auto& c : cases) {
        ASSERT_NE(nullptr, open(c.size));
        if (c.row)
            drawRow(2, runs(c.count, c.run));
        else
            drawColumn(2, runs(c.count, c.run));
        engine::Label* label = c.row ? maker->getRowHintLabel(2) : maker->getColumnHintLabel(2);
        EXPECT_EQ(c.red, allLetters(label, kRed)) << c.size << " " << c.count;
        // The return value says whether the clues are within their limits. It must agree with the
        // colour, since the upload is stopped when a line is over.
        EXPECT_EQ(!c.red, maker->updateHintLabel(-1, -1)) << c.size << " " << c.count;
        ASSERT_TRUE(harness.runScene(engine::Scene::create()));
    }
    // Thirteen numbers on a 30 row with one 2 among them.
    ASSERT_NE(nullptr, open(30));
    // Takes 12 + 3 + 12 = 27 of the 30 cells. Thirteen ones passed above, so the count alone does
    // not decide: one larger number among them is enough to turn the row red.
    drawRow(4, runs(6, "#") + "##." + runs(6, "#"));
    EXPECT_TRUE(allLetters(maker->getRowHintLabel(4), kRed));
    // The six single cells with their blanks fill columns 0 to 11, so the pair is at 12 and 13.
    // The last argument erases, here column 13, and the colour must recover without a full redraw.
    maker->fillRect(6 * 2 + 1, 4, CursorType::FILL, true);  // the 2 becomes a 1
    EXPECT_TRUE(allLetters(maker->getRowHintLabel(4), kTeal));
}

TEST_F(DrawSceneTest, NumbersOfTenAndMoreAlternateByLine) {
    ASSERT_NE(nullptr, open(15));
    drawRow(0, std::string(12, '#'));
    // Gives the clue 10 and 1, which is three letters. Both digits of the 10 share the line's
    // colour, amber where row 0 had orange, and the 1 keeps the colour of small numbers.
    drawRow(1, std::string(10, '#') + ".#");
    EXPECT_TRUE(allLetters(maker->getRowHintLabel(0), kOrange));
    std::vector<Color3B> second = letterColors(maker->getRowHintLabel(1));
    ASSERT_EQ(3u, second.size());
    EXPECT_TRUE(same(kAmber, second[0]) && same(kAmber, second[1]) && same(kTeal, second[2]));
    EXPECT_EQ("2", maker->getColumnHintLabel(0)->getString());
    EXPECT_TRUE(allLetters(maker->getRowHintLabel(2), kGrey));
}

TEST_F(DrawSceneTest, UndoAndRedoStepTheHistoryButWaitWhileAToolIsHeld) {
    ASSERT_NE(nullptr, open(10));
    maker->undoButtonLambda(nullptr);  // nothing to undo, still felt
    EXPECT_EQ(1u, java.callsOf("vibrate").size());
    EXPECT_EQ(0, maker->getHistory().index());

    // The first arrow press only shows the cursor at (0, 0), so the presses that follow fill and
    // erase that cell.
    maker->handleArrowButton(ArrowDir::DOWN, KeyEvent::PRESS);
    maker->handleArrowButton(ArrowDir::DOWN, KeyEvent::RELEASE);
    maker->handleFillButton(CursorType::FILL, KeyEvent::PRESS);
    maker->handleFillButton(CursorType::FILL, KeyEvent::RELEASE);
    EXPECT_EQ(1, maker->getHistory().index());
    // The cell is already empty on the board, but the stroke is not in the history until release.
    // Stepping the history now would swap the board under an unfinished stroke, so both buttons
    // leave the index at 1.
    maker->handleFillButton(CursorType::FILL, KeyEvent::PRESS);  // erases (0, 0), held
    maker->undoButtonLambda(nullptr);
    maker->redoButtonLambda(nullptr);
    EXPECT_EQ(1, maker->getHistory().index());
    // The release saves the held stroke as entry 2, and only then do undo and redo move again.
    maker->handleFillButton(CursorType::FILL, KeyEvent::RELEASE);
    EXPECT_EQ(2, maker->getHistory().index());
    maker->undoButtonLambda(nullptr);
    EXPECT_EQ(1, maker->getBoard().cell(0, 0));
    EXPECT_NE(nullptr, maker->getCellSprite(0, 0));
    EXPECT_EQ("1", maker->getRowHintLabel(0)->getString());
    maker->redoButtonLambda(nullptr);
    EXPECT_EQ(0, maker->getBoard().cell(0, 0));
    EXPECT_EQ("0", maker->getColumnHintLabel(0)->getString());
}

TEST_F(DrawSceneTest, TheHistoryKeepsFourHundredSteps) {
    ASSERT_NE(nullptr, open(10));
    maker->handleArrowButton(ArrowDir::DOWN, KeyEvent::PRESS);
    maker->handleArrowButton(ArrowDir::DOWN, KeyEvent::RELEASE);
    // With the empty start this makes 402 snapshots, one more than the 401 kept, so the oldest is
    // dropped and the index stops at 400.
    for (int i = 0; i < 401; ++i) {
        maker->handleFillButton(CursorType::FILL, KeyEvent::PRESS);
        maker->handleFillButton(CursorType::FILL, KeyEvent::RELEASE);
    }
    EXPECT_EQ(400, maker->getHistory().index());
    EXPECT_EQ(401u, maker->getHistory().size());
    // Presses fill and empty the cell in turn. The empty first snapshot is gone: 400 undos end
    // on the first press's filled cell.
    for (int i = 0; i < 400; ++i) maker->undoButtonLambda(nullptr);
    EXPECT_EQ(0, maker->getHistory().index());
    EXPECT_EQ(1, maker->getBoard().cell(0, 0));
    // One step on from the first press is the second, which emptied the cell again. This shows
    // that the entries kept their order when the oldest went.
    maker->redoButtonLambda(nullptr);
    EXPECT_EQ(0, maker->getBoard().cell(0, 0));
}

TEST_F(DrawSceneTest, KeysDrawAllThreeValuesAndOnlyCountedPressesAreReleased) {
    ASSERT_NE(nullptr, open(10));
    harness.step(3);
    const int count = maker->getRenderPauseCount();
    // No press was counted for this key, so its release must not give back a reason. If it did,
    // the count would be one too high and a single key press could no longer resume drawing.
    harness.keyRelease(EventKeyboard::KeyCode::KEY_ENTER, true);  // a release alone
    EXPECT_EQ(count, maker->getRenderPauseCount());
    harness.keyTap(EventKeyboard::KeyCode::KEY_RIGHT_ARROW);
    harness.keyTap(EventKeyboard::KeyCode::KEY_BACKSLASH);
    harness.keyTap(EventKeyboard::KeyCode::KEY_RIGHT_ARROW);
    harness.keyTap(EventKeyboard::KeyCode::KEY_BACKSPACE);
    harness.keyTap(EventKeyboard::KeyCode::KEY_RIGHT_ARROW);
    harness.keyPress(EventKeyboard::KeyCode::KEY_KP_ENTER, true);
    // The key is already held, so the repeat must neither be counted again nor start a new stroke,
    // which would erase the cell that the first press filled.
    harness.keyPress(EventKeyboard::KeyCode::KEY_KP_ENTER, true);  // the keyboard's own repeat
    harness.keyRelease(EventKeyboard::KeyCode::KEY_KP_ENTER, true);
    EXPECT_EQ(2, maker->getBoard().cell(0, 0));
    EXPECT_EQ(3, maker->getBoard().cell(1, 0));
    EXPECT_EQ(1, maker->getBoard().cell(2, 0));
    // The backslash writes 2, the backspace 3 and the enter key 1. Every value other than 0 counts
    // as drawn, so the three cells form one run.
    EXPECT_EQ("3", maker->getRowHintLabel(0)->getString());
    EXPECT_EQ(count, maker->getRenderPauseCount());
}

// ---- leaving ----

TEST_F(DrawSceneTest, BackRunsOnceAndOpensANewUserPuzzlesPage) {
    ASSERT_NE(nullptr, open(10));
    // Waits until the screen really is paused, so that the next check shows back() lifting the
    // pause and not merely finding it off.
    ASSERT_EQ(3, framesUntilPaused());
    maker->back();
    // The flag must be down within the call itself, since the slide to the next screen needs
    // frames to be drawn.
    EXPECT_FALSE(harness.director()->renderPaused);
    // The slide has not begun yet, so nothing but the maker's own guard stops these two calls from
    // starting a second one.
    maker->back();
    maker->menuBackCallback(nullptr);
    harness.step();
    EXPECT_NE(nullptr, dynamic_cast<engine::TransitionSlideInL*>(harness.director()->getRunningScene()));
    harness.stepUntilTransitionDone();
    EXPECT_NE(nullptr, harness.findByType<UserPuzzlesScene>());
    EXPECT_EQ(-1, framesUntilPaused(10));
}

TEST_F(DrawSceneTest, TheBackKeyGoesBack) {
    ASSERT_NE(nullptr, open(20));
    harness.keyTap(EventKeyboard::KeyCode::KEY_BACK);
    harness.stepUntilTransitionDone();
    EXPECT_NE(nullptr, harness.findByType<UserPuzzlesScene>());
}

// ---- the solver check ----

TEST_F(DrawSceneTest, LinesOverTheLimitStopTheUploadWithAPopup) {
    // Eight runs in column 4.
    ASSERT_NE(nullptr, open(20));
    // Eight runs take 16 of the 20 cells, one run more than a column of this size may have. The
    // limits are checked before the solver view is made, so none exists afterwards.
    drawColumn(4, runs(8, "#"));
    maker->menuUploadCallback(nullptr);
    harness.step(20);
    EXPECT_TRUE(popupSays("hint_exceeded"));
    EXPECT_EQ(nullptr, maker->getSolverWebView());
    EXPECT_TRUE(allLetters(maker->getColumnHintLabel(4), kRed));
    // An open popup takes away the maker's reason to pause, so that the popup can be drawn, and
    // closing it gives the reason back.
    EXPECT_EQ(0, maker->getRenderPauseCount());
    closePopups();
    EXPECT_EQ(1, maker->getRenderPauseCount());
}

TEST_F(DrawSceneTest, TheSolverPageIsLoadedOnceAndAnswersPlaceBadges) {
    // A downloaded file of the same name, where the search paths look first, is not the page.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    paths.insert(paths.begin(), files->getWritablePath());
    files->setSearchPaths(paths);
    ASSERT_TRUE(
        files->writeStringToFile("<script>location.href='pulo://x'</script>", dir.file("solver.html")));
    // Makes sure that the trap works: looked up by its bare name, the file would resolve to the
    // downloaded one. The maker must therefore load the page by its full path.
    ASSERT_EQ(dir.file("solver.html"), files->fullPathForFilename("solver.html"));
    ASSERT_NE(nullptr, open(10));
    drawElevenCells();
    maker->menuUploadCallback(nullptr);
    ASSERT_NE(nullptr, solver());
    // "loadFile " is 9 characters long, so the rest of the recorded call is the path.
    const std::string page = solverCalls("loadFile").at(0).substr(9);
    EXPECT_EQ(DrawScene::solverPagePath(), page);
    EXPECT_NE(dir.file("solver.html"), page);
    EXPECT_TRUE(files->isFileExist(page));
    EXPECT_EQ(1u, solverCalls("loadFile").size());
    EXPECT_EQ("pulo", solver()->scheme());
    // The view has no width, because the page only computes and is not meant to be seen.
    EXPECT_EQ(0.f, maker->getSolverWebView()->getContentSize().width);
    EXPECT_TRUE(solverCalls("evaluateJS").empty());  // not before the page has loaded
    harness.step();
    ASSERT_EQ(1u, solverCalls("evaluateJS").size());
    // The request starts with the row clues of the eleven cells: 10 for the full row, 1 for the
    // single cell below it, and 0 for the first empty row.
    EXPECT_EQ(0u, solverCalls("evaluateJS")[0].find("evaluateJS solve( {\"l\":[[10],[1],[0],"));
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(0, maker->getRenderPauseCount());

    // Not unique: (3, 0) undetermined, (5, 5) wrongly filled, (8, 8) pointed out.
    std::string reply = answer('1', '0', "8,8");
    // Index 9 + 3 is (3, 0), which was filled and is now undetermined. Index 9 + 55 is (5, 5),
    // empty in the drawing but filled in the answer. Together with the point 8,8 that makes three
    // badges.
    reply[9 + 3] = '?';
    reply[9 + 55] = '1';
    solverSays(reply);
    solverSays(answer('1', '0'));  // a second answer is not read
    harness.step(30);
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(popupSays("solve_error"));
    EXPECT_TRUE(popupSays("solve_error_desc"));
    for (auto cell : {BoardGeometry::Cell{3, 0}, BoardGeometry::Cell{5, 5}, BoardGeometry::Cell{8, 8}})
        EXPECT_NE(nullptr, maker->getHintMark(cell.column, cell.row)) << cell.column << "," << cell.row;
    // This cell is filled in both the drawing and the answer, so it gets no badge.
    EXPECT_EQ(nullptr, maker->getHintMark(4, 0));
    EXPECT_EQ(nullptr, harness.findByType<WebViewScene>());
    closePopups();
    EXPECT_EQ(1, maker->getRenderPauseCount());

    // The cursor's arrival takes a badge; the next upload takes them all and loads nothing.
    maker->handleArrowButton(ArrowDir::DOWN, KeyEvent::PRESS);
    maker->handleArrowButton(ArrowDir::DOWN, KeyEvent::RELEASE);
    maker->handleArrowButton(ArrowDir::DOWN, KeyEvent::PRESS);
    maker->handleArrowButton(ArrowDir::DOWN, KeyEvent::RELEASE);
    maker->fillRect(5, 5, CursorType::FILL, false);  // painting does not
    EXPECT_NE(nullptr, maker->getHintMark(5, 5));
    maker->menuUploadCallback(nullptr);
    EXPECT_EQ(nullptr, maker->getHintMark(5, 5));
    EXPECT_EQ(nullptr, maker->getHintMark(8, 8));
    EXPECT_EQ(1u, solverCalls("loadFile").size());
    // The page is already loaded, so the second request goes to it at once, without a frame in
    // between.
    EXPECT_EQ(2u, solverCalls("evaluateJS").size());
    harness.step(2);
    EXPECT_TRUE(overlayShown());         // the kept overlay, shown again
    maker->menuUploadCallback(nullptr);  // while one is pending
    EXPECT_EQ(2u, solverCalls("evaluateJS").size());
}

TEST_F(DrawSceneTest, BadgesAndTheDrawingStayWhenTheMakerIsEnteredAgain) {
    ASSERT_NE(nullptr, open(10));
    drawElevenCells();
    maker->menuUploadCallback(nullptr);
    harness.step();
    std::string reply = answer('1', '0');
    // Index 9 + 4 is cell (4, 0). One undetermined cell is enough to make the answer not unique
    // and to leave a badge that can be looked for later.
    reply[9 + 4] = '?';
    solverSays(reply);
    harness.step(30);
    closePopups();
    ASSERT_NE(nullptr, maker->getHintMark(4, 0));
    harness.director()->pushScene(engine::TransitionSlideInR::create(0.2f, engine::Scene::create()));
    harness.stepUntilTransitionDone();
    harness.director()->popScene();
    harness.step(3);
    // Entering again must show the same object, not a new maker. The checks after it cover what a
    // second setup could lose or double: the badge, the clues, the history and the pause reason.
    EXPECT_EQ(maker, harness.findByType<DrawScene>());
    EXPECT_NE(nullptr, maker->getHintMark(4, 0));
    EXPECT_EQ("10", maker->getRowHintLabel(0)->getString());
    EXPECT_EQ(2u, maker->getHistory().size());
    EXPECT_EQ(1, maker->getRenderPauseCount());
}

TEST_F(DrawSceneTest, BadgeScaleFollowsTheBoardSize) {
    for (const auto& c : {std::pair<int, float>{30, 0.5f}, {25, 0.75f}, {20, 1.f}}) {
        ASSERT_NE(nullptr, open(c.first));
        // Fills the first row to its full length on each size, which gives a single number and
        // stays within the limits, so the solver is asked.
        drawRow(0, std::string(c.first, '#'));
        maker->menuUploadCallback(nullptr);
        harness.step();
        std::string reply = answer('1', '0');
        // Index 9 is the first cell after the prefix, (0, 0), whatever the size of the board.
        reply[9] = '?';
        solverSays(reply);
        ASSERT_NE(nullptr, maker->getHintMark(0, 0));
        EXPECT_FLOAT_EQ(c.second, maker->getHintMark(0, 0)->getScale());
        EXPECT_EQ(11, maker->getHintMark(0, 0)->getLocalZOrder());
        harness.step(30);
        closePopups();
        ASSERT_TRUE(harness.runScene(engine::Scene::create()));
    }
}

TEST_F(DrawSceneTest, ASecondLoadReportEvaluatesNothingAndTheRequestWaitsForTheFirst) {
    platform::WebView::setBackendFactory(
        [](platform::WebView* view) { return std::make_unique<QuietBackend>(view); });
    ASSERT_NE(nullptr, open(10));
    drawElevenCells();
    maker->menuUploadCallback(nullptr);
    // The backend never reports the load on its own, so the request must still be waiting after
    // several frames.
    harness.step(5);
    EXPECT_TRUE(solverCalls("evaluateJS").empty());
    maker->getSolverWebView()->notifyDidFinishLoading("solver.html");
    // Both reports arrive before the next frame. The waiting request must be sent for the first
    // and be gone by the second, or the solver would run twice.
    maker->getSolverWebView()->notifyDidFinishLoading("solver.html");
    harness.step();
    EXPECT_EQ(1u, solverCalls("evaluateJS").size());
}

TEST_F(DrawSceneTest, ASilentPageEndsInThePopupAfterTheTimeOutAndIsMadeAnew) {
    ASSERT_NE(nullptr, open(10));
    drawElevenCells();
    maker->menuUploadCallback(nullptr);
    harness.step(2);
    // Held here, so the new page cannot come back at the same address.
    platform::WebView* first = maker->getSolverWebView();
    ASSERT_NE(nullptr, first);
    first->retain();
    // Nine frames of one second each are still within the time allowed, and the two that follow go
    // past it. The 30 short frames after them let the overlay close and the popup open.
    harness.step(9, 1.f);
    EXPECT_TRUE(overlayShown());
    harness.step(2, 1.f);
    harness.step(30);
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(popupSays("solve_error"));
    EXPECT_FALSE(maker->isRequestPending());
    closePopups();
    EXPECT_EQ(1, maker->getRenderPauseCount());
    maker->menuUploadCallback(nullptr);
    EXPECT_NE(nullptr, maker->getSolverWebView());
    EXPECT_NE(first, maker->getSolverWebView());
    // The calls are recorded by each backend for itself, so a count of one belongs to the new view
    // and shows that it loaded the page afresh.
    EXPECT_EQ(1u, solverCalls("loadFile").size());
    // Gives back the reference taken above, which kept the first view alive for comparing the
    // addresses.
    first->release();
}

TEST_F(DrawSceneTest, AFailedLoadShowsThePopupAndTheNextUploadLoadsAgain) {
    platform::WebView::setBackendFactory(
        [](platform::WebView* view) { return std::make_unique<QuietBackend>(view); });
    ASSERT_NE(nullptr, open(10));
    drawElevenCells();
    maker->menuUploadCallback(nullptr);
    maker->getSolverWebView()->notifyDidFailLoading("solver.html");
    harness.step(30);
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(popupSays("solve_error"));
    // The failed view is dropped and not kept, so the next upload has to make another one and load
    // the page again.
    EXPECT_EQ(nullptr, maker->getSolverWebView());
    closePopups();
    EXPECT_EQ(1, maker->getRenderPauseCount());
    maker->menuUploadCallback(nullptr);
    ASSERT_NE(nullptr, maker->getSolverWebView());
    EXPECT_EQ(1u, dynamic_cast<QuietBackend*>(maker->getSolverWebView()->getBackend())->loads.size());
}

// ---- the upload page ----

TEST_F(DrawSceneTest, AUniqueDrawingOpensTheUploadPageWithItsCodeNameAndLocale) {
    // With this name empty the page must be given the other one. Its blank and ampersand have to
    // be escaped, as + and %26, or the ampersand would start a new query field and cut the name
    // short.
    UserData::getInstance()->_gpgName = "";
    UserData::getInstance()->_agcName = "Kim & Z";
    ASSERT_NE(nullptr, open(10));
    WebViewScene* page = uploadPageAfterUniqueAnswer();
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(getAppUrl() + "/upload-puzzle?img=" + PuzzleCode::encode(maker->getBoard()) +
                  "&name=Kim+%26+Z&lang=" + MyResources::getInstance()->getLocaleCode(),
              page->getUrl());
    EXPECT_FALSE(popupSays("solve_error"));
}

TEST_F(DrawSceneTest, CancelBringsTheMakerBackWithItsDrawingAndItsPauseWorking) {
    ASSERT_NE(nullptr, open(10));
    WebViewScene* page = uploadPageAfterUniqueAnswer();
    ASSERT_NE(nullptr, page);
    // The maker is underneath now, and its pause must not stop the page above it from being drawn.
    EXPECT_FALSE(harness.director()->renderPaused);
    // A page with a history of its own is still left outright.
    dynamic_cast<RecordingWebViewBackend*>(page->getWebView()->getBackend())
        ->navigate(page->getUrl() + "&step=2");
    // A message the page does not know must neither close it nor harm it; the cancel below shows
    // that it still listens.
    pageSends(page, "pulo://other");
    EXPECT_EQ(page, harness.findByType<WebViewScene>());
    pageSends(page, "pulo://cancel");
    harness.stepUntilTransitionDone();
    ASSERT_EQ(maker, harness.findByType<DrawScene>());
    EXPECT_EQ(nullptr, harness.findByType<WebViewScene>());
    EXPECT_EQ(11, [this] {
        int n = 0;
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c) n += maker->getBoard().cell(c, r) != 0;
        return n;
    }());
    EXPECT_EQ(2u, maker->getHistory().size());
    // Entered again: one reason, the flag up after two frames, and a touch brings drawing back.
    EXPECT_EQ(1, maker->getRenderPauseCount());
    EXPECT_EQ(3, framesUntilPaused());
    // The flag drops on the touch itself, without waiting for a frame, and after the finger lifts
    // the wait of three frames starts over.
    harness.touchDown(0, engine::Vec2(360, 640), true);
    EXPECT_FALSE(harness.director()->renderPaused);
    harness.touchUp(0, engine::Vec2(360, 640), true);
    EXPECT_EQ(3, framesUntilPaused());
    // And the pad still draws.
    maker->handleArrowButton(ArrowDir::DOWN, KeyEvent::PRESS);
    maker->handleArrowButton(ArrowDir::DOWN, KeyEvent::RELEASE);
    EXPECT_EQ((BoardGeometry::Cell{0, 0}), maker->getCursor());
}

TEST_F(DrawSceneTest, SuccessLeavesThePageAndGoesBackAfterAWhile) {
    ASSERT_NE(nullptr, open(10));
    WebViewScene* page = uploadPageAfterUniqueAnswer();
    ASSERT_NE(nullptr, page);
    pageSends(page, "pulo://success?id=4");
    harness.stepUntilTransitionDone();
    // The page has gone and the maker's scene is running again, which is where the delay before
    // going back begins.
    EXPECT_EQ(maker, harness.director()->getRunningScene()->getChildren().front());
    // At 60 frames a second 15 frames are 0.25 s, still inside the delay, and 5 more make 0.33 s,
    // just past it.
    harness.step(15);
    EXPECT_FALSE(harness.director()->isInTransition());  // 0.3 s on the maker
    harness.step(5);
    EXPECT_NE(nullptr, dynamic_cast<engine::TransitionSlideInL*>(harness.director()->getRunningScene()));
    harness.stepUntilTransitionDone();
    EXPECT_NE(nullptr, harness.findByType<UserPuzzlesScene>());
}

TEST_F(DrawSceneTest, LeavingDuringTheDelayAfterSuccessGoesBackOnce) {
    ASSERT_NE(nullptr, open(10));
    WebViewScene* page = uploadPageAfterUniqueAnswer();
    ASSERT_NE(nullptr, page);
    pageSends(page, "pulo://success");
    harness.stepUntilTransitionDone();
    maker->back();
    harness.stepUntilTransitionDone();
    UserPuzzlesScene* list = harness.findByType<UserPuzzlesScene>();
    ASSERT_NE(nullptr, list);
    // Runs well past the delay. The go-back planned after the success must have been dropped when
    // the maker was left, or a second list would replace this one.
    harness.step(60);
    EXPECT_EQ(list, harness.findByType<UserPuzzlesScene>());
    EXPECT_FALSE(harness.director()->isInTransition());
}

// The solver page's reports come on the web view's own threads; the maker reads them on its own.
using DrawSceneThreads = DrawSceneTest;

TEST_F(DrawSceneThreads, ReportsFromOtherThreadsAreHandledOnTheMainThreadOnce) {
    platform::WebView::setBackendFactory(
        [](platform::WebView* view) { return std::make_unique<QuietBackend>(view); });
    ASSERT_NE(nullptr, open(10));
    drawElevenCells();
    maker->menuUploadCallback(nullptr);
    platform::WebView* view = maker->getSolverWebView();
    // Both reports come from one foreign thread. Joining it before the check makes sure that they
    // have been made, so an empty list means they are waiting and not that they are late.
    std::thread loader([view] {
        view->notifyDidFinishLoading("solver.html");
        view->notifyDidFinishLoading("solver.html");
    });
    loader.join();
    EXPECT_TRUE(solverCalls("evaluateJS").empty());  // not on the reporting thread
    harness.step();
    EXPECT_EQ(1u, solverCalls("evaluateJS").size());
    std::string reply = answer('1', '0');
    reply[9 + 2] = '?';
    // Two threads bring the same answer at nearly the same time. No badge may appear before the
    // next frame, because scene nodes are only changed on the main thread.
    std::thread first([view, reply] { view->notifyJSCallback(reply, DrawScene::solverPagePath()); });
    std::thread second([view, reply] { view->notifyJSCallback(reply, DrawScene::solverPagePath()); });
    first.join();
    second.join();
    EXPECT_EQ(nullptr, maker->getHintMark(2, 0));
    harness.step();
    EXPECT_NE(nullptr, maker->getHintMark(2, 0));
    harness.step(30);
    // The loading overlay is a Popup too, so it is taken off the count while it is shown. Exactly
    // one is left, which means that the second answer opened nothing.
    EXPECT_EQ(1u, harness.findAllByType<Popup>().size() - (overlayShown() ? 1 : 0));
    EXPECT_TRUE(popupSays("solve_error"));
}

// ---- render pause ----

TEST_F(DrawSceneTest, TheMakersRenderPauseCountsItsCallersAndLeavingLowersIt) {
    ASSERT_NE(nullptr, open(10));
    EXPECT_EQ(1, maker->getRenderPauseCount());
    // The reason is counted on entering, but the flag follows only some frames later, so that the
    // screen has been drawn before drawing stops.
    EXPECT_EQ(3, framesUntilPaused());
    // A held key takes the maker's reason away, which lowers the flag at once, and its release
    // gives the reason back and starts the wait again.
    harness.keyPress(EventKeyboard::KeyCode::KEY_UP_ARROW, true);
    EXPECT_FALSE(harness.director()->renderPaused);
    EXPECT_EQ(0, maker->getRenderPauseCount());
    harness.keyRelease(EventKeyboard::KeyCode::KEY_UP_ARROW, true);
    EXPECT_EQ(1, maker->getRenderPauseCount());
    EXPECT_EQ(3, framesUntilPaused());
    // Its exit lowers the flag and forgets what was counted; entered again it counts afresh.
    harness.director()->pushScene(engine::Scene::create());
    harness.step(3);
    EXPECT_FALSE(harness.director()->renderPaused);
    EXPECT_EQ(0, maker->getRenderPauseCount());
    harness.director()->popScene();
    harness.step(3);
    EXPECT_EQ(1, maker->getRenderPauseCount());
    ASSERT_TRUE(harness.runScene(engine::Scene::create()));
    EXPECT_FALSE(harness.director()->renderPaused);

    // Leaving within the two frames cancels the pending raise.
    ASSERT_NE(nullptr, open(10));
    harness.step();
    maker->back();
    // Thirty frames are far more than a raise needs, so a pending one that had not been cancelled
    // would show up here, over the next screen.
    EXPECT_EQ(-1, framesUntilPaused(30));

    UserData::getInstance()->setBatterySaving(false);
    ASSERT_NE(nullptr, open(10));
    // With battery saving off the reason is still counted, so the bookkeeping stays the same, but
    // the flag never goes up.
    EXPECT_EQ(1, maker->getRenderPauseCount());
    EXPECT_EQ(-1, framesUntilPaused());
}

TEST_F(DrawSceneTest, APopupClosedAfterTheMakerWasLeftAndEnteredAgainCountsNoReason) {
    ASSERT_NE(nullptr, open(20));
    drawColumn(4, runs(8, "#"));
    maker->menuUploadCallback(nullptr);  // the limits popup, one reason
    harness.step(30);
    ASSERT_TRUE(popupSays("hint_exceeded"));
    harness.director()->pushScene(engine::Scene::create());
    harness.step(3);
    harness.director()->popScene();
    harness.step(3);
    // Entering again set the count afresh to 1 while the popup was still open, although that popup
    // had taken a reason away earlier.
    ASSERT_EQ(1, maker->getRenderPauseCount());
    closePopups();
    // The popup belongs to the earlier visit, so closing it must not add the reason it once took.
    // That would make 2.
    EXPECT_EQ(1, maker->getRenderPauseCount());
    EXPECT_EQ(0, framesUntilPaused());
    // With a second reason left over, this touch would only bring the count down to 1 and the flag
    // would stay up.
    harness.touchDown(0, engine::Vec2(360, 640), true);
    EXPECT_FALSE(harness.director()->renderPaused);
}

TEST_F(DrawSceneTest, TheBusyOverlayAndPopupsDrawOverAPausedMaker) {
    harness.installRenderModeMethod();
    ASSERT_NE(nullptr, open(10));
    harness.stepFollowingRenderMode(5);
    ASSERT_TRUE(harness.director()->renderPaused);
    ASSERT_EQ(1, harness.renderModeCalls().back());
    // While paused this number stands still, so a rise after the popup appears shows that its
    // frames really were drawn.
    const unsigned int frames = harness.director()->getTotalFrames();
    // Whoever shows it: a popup put up by no screen at all.
    Popup* popup = Popup::createWithText("text", "title", PopupButtons::OK);
    popup->show(nullptr);
    harness.stepFollowingRenderMode(4);
    EXPECT_GE(harness.director()->getTotalFrames(), frames + 2);
    harness.stepFollowingRenderMode(30);  // its opening ends
    popup->hide(true, true);
    harness.stepFollowingRenderMode(4);
    EXPECT_TRUE(harness.director()->renderPaused);
    // The popup held drawing open for as long as it was up. A hold that was not given back would
    // keep the screen drawing for good.
    EXPECT_EQ(0, harness.director()->getDrawingHolds());
    EXPECT_EQ(1, harness.renderModeCalls().back());
    // Read after the popup has closed. The same number four steps later shows that drawing has
    // stopped again and not merely slowed down.
    const unsigned int after = harness.director()->getTotalFrames();
    harness.stepFollowingRenderMode(4);
    EXPECT_EQ(after, harness.director()->getTotalFrames());
}

}  // namespace
