#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/ScreenRenderPause.h"
#include "Classes/logic/Board.h"
#include "Classes/logic/BoardGeometry.h"
#include "Classes/logic/BoardHistory.h"
#include "Classes/logic/ClueProgress.h"
#include "Classes/logic/LineClues.h"
#include "Classes/logic/PadControl.h"
#include "Classes/logic/PadInput.h"
#include "Classes/logic/PlayClock.h"
#include "Classes/logic/PlaySession.h"
#include "Classes/logic/PuzzleSolution.h"
#include "Classes/logic/TouchPaintState.h"
#include "engine/Layer.h"

namespace engine {
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Image;
class Label;
class Node;
class Ref;
class Scene;
class Sprite;
}  // namespace engine

// The play screen: one puzzle of one package. The play state (board, history, clue progress,
// play clock) is a `PlaySession` whose steps return what changed; the solution, the cell rule and
// the touch selection live in engine-free units too, and this screen turns their results into nodes.
class GameScene : public engine::LayerColor {
public:
    using CursorType = Board::CursorType;
    using ArrowDir = PadInput::ArrowDir;
    using KeyEvent = PadInput::KeyEvent;

    // Null when the puzzle cannot be played (a refused picture or code).
    static engine::Scene* createScene(const std::string& pkgName, const std::string& puzzleName,
                                      const std::string& title, engine::Image* image);
    static GameScene* create(const std::string& pkgName, const std::string& puzzleName,
                             const std::string& title, engine::Image* image);

    GameScene();
    ~GameScene() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    virtual bool init(const std::string& pkgName, const std::string& puzzleName, const std::string& title,
                      engine::Image* image);

    // The clock the play time of new screens is read from, in microseconds that never go back;
    // null gives the system's steady clock back. Tests give a virtual one.
    static void setPlayClockSource(PlayClock::Now now);

    // --- Lifecycle ---
    // The play clock, nested. The app going to the background (true) also saves the board.
    void pause(bool toBackground);
    void resume(bool fromBackground);
    // Battery saving: reasons to keep drawing stopped while nothing moves, nested; the label names
    // the caller's reason.
    void pauseRendering(const char* label) { _renderPause.pause(label); }
    void resumeRendering(const char* label) { _renderPause.resume(label); }
    int getRenderPauseCount() const { return _renderPause.count(); }
    // Restores the play time and the board in progress; writes the first progress entry.
    void loadSavedBoard();
    // The clear bookkeeping: best time, no board in progress, the result popup. Once per screen.
    void clear();
    // Leaves the screen without saving.
    void back();
    // Saves, then leaves.
    void menuBackCallback(engine::Ref* sender);
    void menuShowSettingsCallback(engine::Ref* sender);
    // The play clock runs and drawing may pause again.
    void settingsPopupClosedLambda();
    // Every held arrow and tool is let go (a popup is about to cover the screen).
    void releaseHeldInput();

    // --- Board primitives ---
    // Applies one tool to one cell inside the board; true when the cell got a new overlay.
    bool fillRect(int column, int row, CursorType type, bool toggle);
    // Rechecks and recolours the clues of a column and a row; -1 stands for all of them.
    void updateHintLabelColor(int column, int row);
    bool isSolved() const { return _session.isSolved(); }
    // Records the board as the newest snapshot (dropping the redo tail), then saves it.
    void saveBoardInHistory();
    // Sets every cell that differs from the snapshot to the snapshot's value.
    void loadBoard(const Board::SnapshotBytes& snapshot);
    void undoButtonLambda(engine::Ref* sender);
    void redoButtonLambda(engine::Ref* sender);
    // Empties the board and restarts the history and the play clock.
    void reset();
    bool isBoardDirty() const { return !_session.board().isEmpty(); }

    // --- Tools ---
    // The tool panel of touch mode; enables the grid's touch listener.
    engine::Node* makeButtons();
    // A tool toggle's callback; the engine has switched its index (1 on, 0 off) already.
    void toolToggleLambda(engine::Ref* sender, CursorType tool);
    void vibrate();

    // --- Hints and the banner ---
    // The hint button: a rewarded video, then one badge on a wrong or missing cell. Without a
    // video, or with nothing left to hint, a popup says so.
    void menuHintCallback(engine::Ref* sender);
    // Places one badge; false when no cell is left to hint.
    bool showNextHint();
    // A hint's video is on its way or on screen.
    bool isHintVideoPending() const { return _hintVideoPending; }
    void showBanner();
    void hideBanner();

    // --- Game pad and keyboard ---
    // Applies the input settings and installs (or places again) the panel "pad_mode" asks for.
    void makeButtonsOrGamePad();
    engine::Node* makeGamePad();
    void handleArrowButton(ArrowDir direction, KeyEvent event);
    void handleFillButton(CursorType type, KeyEvent event);

    // --- Saving and solving ---
    // The board in progress is written only when this is true: unsolved, and the board has
    // changed (a move, an undo, a reset) since it was last written or loaded.
    bool needsSave() const;
    void saveBoardInUserData();
    void showResultIfSolved();

    // --- Settings the game pad step copies in ---
    void setOverwriteWithoutToggle(bool on) { _session.setOverwriteWithoutToggle(on); }
    void setEndsWithX(bool on);
    void setVibration(bool on, int64_t msec, bool inTouch) {
        _vibration = on;
        _vibrationMsec = msec;
        _vibrationInTouch = inTouch;
    }

    // --- Read by the other play-screen steps and by tests ---
    int getSize() const { return _size; }
    const std::string& getPackageName() const { return _pkgName; }
    const std::string& getPuzzleName() const { return _puzzleName; }
    const std::string& getTitle() const { return _title; }
    engine::Image* getImage() const { return _image; }
    const Board& getBoard() const { return _session.board(); }
    const PuzzleSolution& getSolution() const { return *_solution; }
    const BoardGeometry& getGeometry() const { return _geometry; }
    const BoardHistory& getHistory() const { return _session.history(); }
    const PlayClock& getPlayClock() const { return _session.clock(); }
    int getPlayTime() const { return _session.clock().playTime(); }
    const PlaySession& getSession() const { return _session; }
    bool isCleared() const { return _solved; }
    int getPadMode() const { return _padMode; }
    float getPadDelay() const { return _padDelay; }
    int64_t getVibrationMsec() const { return _vibrationMsec; }
    BoardGeometry::Cell getCursor() const { return _pad.cursor(); }
    int getEraseValue() const { return _pad.eraseValue(); }
    int getArrowRepeatToken(ArrowDir direction) const { return _pad.repeatToken(direction); }
    engine::Node* getNavigationBar() const { return _naviBar; }
    engine::Label* getTitleLabel() const { return _titleLabel; }
    engine::Node* getTitlePlate() const { return _titlePlate; }
    engine::Node* getBackItem() const { return _backItem; }
    engine::Node* getSettingsItem() const { return _settingsItem; }
    CursorType getCursorType() const { return _pad.cursorType(); }
    void setCursorType(CursorType type) { _pad.setCursorType(type); }
    bool isRowDone(int row) const { return _session.clues()->rowDone(row); }
    bool isColumnDone(int column) const { return _session.clues()->columnDone(column); }
    engine::Label* getRowHintLabel(int row) const { return _rowHintLabels[row]; }
    engine::Label* getColumnHintLabel(int column) const { return _colHintLabels[column]; }
    const LineClues::Ranges& getRowHintRanges(int row) const { return _rowHintRanges[row]; }
    const LineClues::Ranges& getColumnHintRanges(int column) const { return _colHintRanges[column]; }
    engine::Sprite* getCellSprite(int column, int row) const {
        return _session.board().cell(column, row) != 0 ? _cellSprites[row][column] : nullptr;
    }
    engine::Node* getBoardNode() const { return _boardNode; }
    engine::Node* getGridLayer() const { return _gridLayer; }
    engine::Node* getColumnBar() const { return _columnBar; }
    engine::Node* getRowBar() const { return _rowBar; }
    engine::Node* getCursorFrame() const { return _cursorFrame; }
    engine::Node* getControlPanel() const { return _controlPanel; }
    // The bars and the cursor frame of the game pad: (column, row, cursor).
    const std::function<void(int, int, bool)>& getMoveCursor() const { return _moveCursor; }
    engine::EventListenerTouchOneByOne* getBoardTouchListener() const { return _boardTouchListener; }
    bool hasColumnHintsOverflow() const { return _colHintsOverflow; }
    bool hasColumnHintsUnderSettings() const { return _colHintsUnderSettings; }
    // A hint badge on a cell (the hints step places them); painting the cell removes it.
    void setHintMark(int column, int row, engine::Node* mark);
    engine::Node* getHintMark(int column, int row) const { return _hintMarks[row][column]; }

private:
    // Solution, side, prefix and clues from the picture or, for a shared puzzle, its code.
    bool parseImage();
    engine::Node* makeBoard();
    void makeRowClue(engine::Node* root, int row);
    void makeColumnClue(engine::Node* root, int column);
    void colorLine(engine::Label* label, const LineClues::Clue& clue, const LineClues::Ranges& ranges,
                   const LineCheck::Result& state, int lineIndex);
    // Draws what a session step changed: overlays, hint badges, clue colours.
    void drawChanges(const PlaySession::Changes& changes);
    void drawCell(const PlaySession::CellChange& cell);
    void moveCursor(int column, int row, bool cursor);
    void showHighlight(const TouchPaintState::Highlight& highlight);
    void removeHintMark(int column, int row);

    bool boardTouchBeganLambda(engine::Touch* touch);
    void boardTouchMovedLambda(engine::Touch* touch);
    void boardTouchEndedLambda(engine::Touch* touch);
    void boardTouchCancelledLambda(engine::Touch* touch);
    void afterTouchStep();

    void makeNavigationBar();
    void arrowStep(ArrowDir direction);
    void keyPressedLambda(int keyCode);
    void keyReleasedLambda(int keyCode);
    void keyAction(int keyCode, KeyEvent event);

    std::string _pkgName;
    std::string _puzzleName;
    std::string _title;
    engine::Image* _image = nullptr;  // retained
    int _size = 0;
    std::string _cellPrefix;
    std::shared_ptr<const PuzzleSolution> _solution;
    std::array<LineClues::Ranges, Board::kMaxSide> _colHintRanges;
    std::array<LineClues::Ranges, Board::kMaxSide> _rowHintRanges;
    bool _colHintsOverflow = false;
    bool _colHintsUnderSettings = false;
    float _maxRowClueWidth = 0;

    BoardGeometry _geometry;
    engine::Node* _boardNode = nullptr;
    engine::Node* _gridLayer = nullptr;
    std::vector<engine::Sprite*> _cellNodes;
    std::array<engine::Label*, Board::kMaxSide> _colHintLabels{};
    std::array<engine::Label*, Board::kMaxSide> _rowHintLabels{};
    engine::Node* _controlPanel = nullptr;
    engine::Node* _columnBar = nullptr;
    engine::Node* _rowBar = nullptr;
    engine::Node* _cursorFrame = nullptr;
    std::function<void(int, int, bool)> _moveCursor;
    engine::EventListenerTouchOneByOne* _boardTouchListener = nullptr;
    std::shared_ptr<TouchPaintState> _touchState;

    PlaySession _session;
    engine::Sprite* _cellSprites[Board::kMaxSide][Board::kMaxSide] = {};
    int _padMode = 0;
    int64_t _vibrationMsec = 1;
    bool _vibration = true;
    bool _vibrationInTouch = false;
    float _lineWidth = 1.f;
    bool _solved = false;
    ScreenRenderPause _renderPause{this};
    engine::EventListenerTouchOneByOne* _sceneTouchListener = nullptr;
    // The cursor, the held tool and the keys of the game pad (the tool of touch mode too).
    PadControl _pad;
    float _padDelay = 0.3f;
    engine::Node* _naviBar = nullptr;
    engine::Label* _titleLabel = nullptr;
    engine::Node* _titlePlate = nullptr;
    engine::Node* _backItem = nullptr;
    engine::Node* _settingsItem = nullptr;
    engine::Node* _hintMarks[Board::kMaxSide][Board::kMaxSide] = {};
    // False once the screen is gone: the hint video's result may come after that.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    bool _hintVideoPending = false;
};
