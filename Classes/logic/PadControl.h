#pragma once

#include <functional>
#include <vector>

#include "Classes/logic/Board.h"
#include "Classes/logic/BoardGeometry.h"
#include "Classes/logic/PadInput.h"
#include "Classes/logic/PadRepeat.h"

// The game pad and the keys as the play screen and the puzzle maker both run them: the cursor and
// its wrapping step, the held tool's stroke, the pairing of key presses and releases and the
// auto-repeat of a held direction. What a screen adds (saving a finished stroke, a solve check,
// badges) stays with the screen; the calls below reach it.
class PadControl {
public:
    using ArrowDir = PadInput::ArrowDir;
    using KeyEvent = PadInput::KeyEvent;
    using CursorType = Board::CursorType;
    using Cell = BoardGeometry::Cell;

    struct Calls {
        PadRepeat::Schedule schedule;
        // The screen's own handlers: repeats and keys go through them.
        std::function<void(ArrowDir, KeyEvent)> arrow;
        std::function<void(CursorType, KeyEvent)> fill;
        std::function<const Board&()> board;
        std::function<bool(int column, int row, CursorType type, bool toggle)> fillRect;
        std::function<void(const Cell& cursor)> moveCursor;
        std::function<void()> vibrate;
        std::function<void()> click;
    };

    explicit PadControl(Calls calls);
    // The repeat's pending steps point back here.
    PadControl(const PadControl&) = delete;
    PadControl& operator=(const PadControl&) = delete;

    // A new pad on a board of `side` cells: no cursor, no tool.
    void reset(int side);
    // Lets go of the arrow pad's held touch.
    void setReleasePadTouch(std::function<void()> release) { _releasePadTouch = std::move(release); }
    void setDelay(float seconds) { _repeat.setDelay(seconds); }

    // A press or repeat steps (through `step`, the screen's own step) and a press starts the
    // repeat; a release ends it. True when the cursor moved.
    bool handleArrow(ArrowDir direction, KeyEvent event, const std::function<void(ArrowDir)>& step);
    // The cursor's step; with a tool held it paints, or erases cells of the erased value.
    void arrowStep(ArrowDir direction);
    // A tool down starts a stroke on the cursor's cell; true when its release ended the stroke.
    bool handleFill(CursorType type, KeyEvent event);

    // A keyboard's own repeat of a held key is not a new press; a release counts only after its
    // counted press. True for a counted key of the key map.
    bool pressKey(int keyCode);
    bool releaseKey(int keyCode);
    void keyAction(int keyCode, KeyEvent event);
    // Every held key, pad touch, repeat and tool is let go; gives the number of held keys.
    int releaseHeld();
    // Pending repeats stop (a solve, the screen gone).
    void stopRepeats() { _repeat.releaseAll(); }

    Cell cursor() const { return _cursor; }
    CursorType cursorType() const { return _cursorType; }
    void setCursorType(CursorType type) { _cursorType = type; }
    int eraseValue() const { return _eraseValue; }
    int repeatToken(ArrowDir direction) const { return _repeat.token(direction); }

private:
    Calls _calls;
    PadRepeat _repeat;
    PadInput _keys;
    std::function<void()> _releasePadTouch;
    int _side = 0;
    Cell _cursor;
    Cell _prevCursor;
    CursorType _cursorType = CursorType::NONE;
    int _eraseValue = 0;
};
