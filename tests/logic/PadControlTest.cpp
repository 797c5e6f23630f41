// The game pad and keys both puzzle screens run: a real session's board under the stroke, the
// repeat's delayed calls kept in a list the test runs.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "Classes/logic/PadControl.h"
#include "Classes/logic/PlaySession.h"
#include "engine/Event.h"

namespace {

using ArrowDir = PadControl::ArrowDir;
using KeyEvent = PadControl::KeyEvent;
using CursorType = PadControl::CursorType;
using Cell = PadControl::Cell;
using K = engine::EventKeyboard::KeyCode;

class PadControlTest : public testing::Test {
protected:
    PlaySession session{5};
    // Stands in for the timer: the delay is ignored and a queued call runs only when a test calls
    // runPending().
    std::vector<std::function<void()>> pending;
    std::vector<Cell> moves;
    int vibrations = 0;
    // Counts strokes ended through the pad's own fill call; a test that calls handleFill directly
    // does not change it.
    int strokesEnded = 0;
    // Declared last because its calls use the members above, which are then built before it and
    // destroyed after it.
    PadControl pad{PadControl::Calls{
        [this](float, std::function<void()> call) { pending.push_back(std::move(call)); },
        [this](ArrowDir d, KeyEvent e) { pad.handleArrow(d, e, [this](ArrowDir s) { pad.arrowStep(s); }); },
        [this](CursorType t, KeyEvent e) { strokesEnded += pad.handleFill(t, e) ? 1 : 0; },
        [this]() -> const Board& { return session.board(); },
        [this](int c, int r, CursorType t, bool toggle) { return session.fillRect(c, r, t, toggle).painted; },
        [this](const Cell& cursor) { moves.push_back(cursor); }, [this] { ++vibrations; }, [] {}}};

    void SetUp() override { pad.reset(5); }
    void tap(ArrowDir d) {
        pad.handleArrow(d, KeyEvent::PRESS, [this](ArrowDir s) { pad.arrowStep(s); });
        pad.handleArrow(d, KeyEvent::RELEASE, [this](ArrowDir s) { pad.arrowStep(s); });
    }
    // The list is swapped out first because a running repeat queues its successor in pending.
    // Adding to the vector being walked could invalidate the loop, and this way one call runs
    // exactly one round.
    void runPending() {
        std::vector<std::function<void()>> calls;
        calls.swap(pending);
        for (auto& call : calls) call();
    }
    static int code(K key) { return static_cast<int>(key); }
};

TEST_F(PadControlTest, TheFirstStepFindsTheTopLeftCellAndLaterStepsWrap) {
    tap(ArrowDir::DOWN);
    EXPECT_EQ((Cell{0, 0}), pad.cursor());
    // From (0, 0) LEFT wraps to (4, 0), then UP wraps to (4, 4).
    tap(ArrowDir::LEFT);
    tap(ArrowDir::UP);
    EXPECT_EQ((Cell{4, 4}), pad.cursor());
    EXPECT_EQ(3u, moves.size());
    EXPECT_EQ(3, vibrations);
}

TEST_F(PadControlTest, AHeldToolPaintsItsWayAndItsReleaseEndsTheStrokeOnce) {
    tap(ArrowDir::RIGHT);  // (0, 0)
    pad.handleFill(CursorType::FILL, KeyEvent::PRESS);
    tap(ArrowDir::RIGHT);
    tap(ArrowDir::RIGHT);
    EXPECT_FALSE(pad.handleFill(CursorType::X, KeyEvent::RELEASE));  // not the held tool
    EXPECT_TRUE(pad.handleFill(CursorType::FILL, KeyEvent::RELEASE));
    EXPECT_FALSE(pad.handleFill(CursorType::FILL, KeyEvent::RELEASE));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(1, session.board().cell(c, 0)) << c;
    EXPECT_EQ(CursorType::NONE, pad.cursorType());

    // Pressed on a filled cell the stroke erases: it empties filled cells and passes over others.
    session.fillRect(4, 0, CursorType::X, true);
    // The cell under the cursor when the tool is pressed sets the mode for the whole stroke. It
    // then empties (2, 0) and (1, 0), crosses (3, 0) and leaves the X at (4, 0); (0, 0) stays
    // filled because the cursor never gets there.
    pad.handleFill(CursorType::FILL, KeyEvent::PRESS);  // on (2, 0)
    EXPECT_EQ(1, pad.eraseValue());
    tap(ArrowDir::LEFT);
    tap(ArrowDir::RIGHT);
    tap(ArrowDir::RIGHT);
    tap(ArrowDir::RIGHT);
    pad.handleFill(CursorType::FILL, KeyEvent::RELEASE);
    EXPECT_EQ(1, session.board().cell(0, 0));
    EXPECT_EQ(0, session.board().cell(1, 0));
    EXPECT_EQ(0, session.board().cell(2, 0));
    EXPECT_NE(0, session.board().cell(4, 0));
}

TEST_F(PadControlTest, AHeldDirectionRepeatsUntilItsRelease) {
    // The press itself makes the first step, to (0, 0); the two repeats then reach (2, 0).
    pad.handleArrow(ArrowDir::RIGHT, KeyEvent::PRESS, [this](ArrowDir s) { pad.arrowStep(s); });
    ASSERT_EQ(1u, pending.size());
    runPending();  // the first repeat chains the next
    runPending();
    EXPECT_EQ((Cell{2, 0}), pad.cursor());
    EXPECT_EQ(1, vibrations);  // repeats are quiet
    pad.handleArrow(ArrowDir::RIGHT, KeyEvent::RELEASE, [this](ArrowDir s) { pad.arrowStep(s); });
    // The call queued before the release still runs, but it must neither move the cursor nor queue
    // another.
    runPending();
    EXPECT_EQ((Cell{2, 0}), pad.cursor());
    EXPECT_TRUE(pending.empty());
}

TEST_F(PadControlTest, KeysCountOnePressPerReleaseAndReleasingHeldInputEndsTheStroke) {
    EXPECT_FALSE(pad.pressKey(code(K::KEY_BACK)));     // not in the key map
    EXPECT_FALSE(pad.releaseKey(code(K::KEY_ENTER)));  // no counted press
    ASSERT_TRUE(pad.pressKey(code(K::KEY_RIGHT_ARROW)));
    // pressKey only does the counting, and keyAction carries out the key's effect, so both are
    // called in this order. This first arrow step puts the cursor on (0, 0), where Enter then
    // fills.
    pad.keyAction(code(K::KEY_RIGHT_ARROW), KeyEvent::PRESS);
    EXPECT_FALSE(pad.pressKey(code(K::KEY_RIGHT_ARROW)));  // the keyboard's own repeat
    ASSERT_TRUE(pad.pressKey(code(K::KEY_ENTER)));
    pad.keyAction(code(K::KEY_ENTER), KeyEvent::PRESS);
    EXPECT_EQ(CursorType::FILL, pad.cursorType());
    EXPECT_EQ(1, session.board().cell(0, 0));

    bool padTouchReleased = false;
    pad.setReleasePadTouch([&] { padTouchReleased = true; });
    // Two keys are held, the arrow and Enter. Releasing them runs the pad's own calls, which is
    // why strokesEnded counts here.
    EXPECT_EQ(2, pad.releaseHeld());
    EXPECT_TRUE(padTouchReleased);
    EXPECT_EQ(1, strokesEnded);
    EXPECT_EQ(CursorType::NONE, pad.cursorType());
    runPending();  // the arrow's repeat was stopped
    EXPECT_EQ((Cell{0, 0}), pad.cursor());
    // The counted press is already gone, so the key's real release, arriving later, does not end a
    // stroke again.
    EXPECT_FALSE(pad.releaseKey(code(K::KEY_ENTER)));
}

}  // namespace
