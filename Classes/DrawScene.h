#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/ScreenRenderPause.h"
#include "Classes/logic/Board.h"
#include "Classes/logic/BoardGeometry.h"
#include "Classes/logic/LineClues.h"
#include "Classes/logic/MakerUpload.h"
#include "Classes/logic/PadControl.h"
#include "Classes/logic/PadInput.h"
#include "Classes/logic/PlaySession.h"
#include "engine/Layer.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class Node;
class Ref;
class Scene;
class Sprite;
}  // namespace engine
namespace platform {
class WebView;
}
class LoadingOverlay;
class WebViewScene;

// The puzzle maker: the player draws on an empty board with the game pad or the keys, the clues
// follow the drawing (red where a line has too many numbers), and the upload button has the
// solver page decide that the clues have one picture before the upload page opens.
//
// It shares the play screen's board and pad builders, pad handler (cursor, held-tool stroke, keys
// and repeats), cell rule, history and render pause. What differs: no touch painting, no puzzle (so no done
// state and no solve check), clues rebuilt from the drawing with the board size's limits, a pad with only the
// check button beside undo and redo, an upload button for the settings button, and nothing saved.
class DrawScene : public engine::LayerColor {
public:
    using CursorType = Board::CursorType;
    using ArrowDir = PadInput::ArrowDir;
    using KeyEvent = PadInput::KeyEvent;

    // How long the solver page may take before the check counts as failed.
    static constexpr float kSolverTimeout = 10.f;
    // Between a finished upload and going back to the user-puzzles page.
    static constexpr float kBackAfterUpload = 0.3f;

    // The full path of the solver page in the app's assets.
    static std::string solverPagePath();

    // Null when the maker cannot be built.
    static engine::Scene* createScene(int size);
    static DrawScene* create(int size);

    DrawScene();
    ~DrawScene() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    virtual bool init(int size);

    // --- Drawing ---
    // Recomputes the clues of a column and a row (-1: all of them), rebuilds their labels and
    // tests their limits; true when none of them is over its limit.
    bool updateHintLabel(int column, int row);
    // One tool on one cell; true when the cell got the tool's value.
    bool fillRect(int column, int row, CursorType type, bool toggle);
    void saveBoardInHistory();
    void loadBoard(const Board::SnapshotBytes& snapshot);
    void undoButtonLambda(engine::Ref* sender);
    void redoButtonLambda(engine::Ref* sender);
    void handleArrowButton(ArrowDir direction, KeyEvent event);
    void handleFillButton(CursorType type, KeyEvent event);
    void vibrate();

    // --- Banner (the ad services show and hide it) ---
    void showBanner();
    void hideBanner();

    // --- Battery saving ---
    void pauseRendering(const char* label) { _renderPause.pause(label); }
    void resumeRendering(const char* label) { _renderPause.resume(label); }
    int getRenderPauseCount() const { return _renderPause.count(); }

    // --- Leaving and uploading ---
    // Opens a new user-puzzles page. Once: later calls do nothing.
    void back();
    void menuBackCallback(engine::Ref* sender);
    void menuUploadCallback(engine::Ref* sender);
    void openUploadPage();
    // The upload page's messages (after "pulo://"): "success" closes it and goes back,
    // "cancel" closes it.
    void uploadPageCallback(WebViewScene* page, const std::string& message);

    // --- Read by tests ---
    int getSize() const { return _size; }
    const Board& getBoard() const { return _session.board(); }
    const BoardHistory& getHistory() const { return _session.history(); }
    const BoardGeometry& getGeometry() const { return _geometry; }
    const LineClues::Clue& getRowHints(int row) const { return _rowHints[row]; }
    const LineClues::Clue& getColumnHints(int column) const { return _colHints[column]; }
    engine::Label* getRowHintLabel(int row) const { return _rowHintLabels[row]; }
    engine::Label* getColumnHintLabel(int column) const { return _colHintLabels[column]; }
    engine::Sprite* getCellSprite(int column, int row) const { return _cellSprites[row][column]; }
    engine::Node* getHintMark(int column, int row) const { return _hintMarks[row][column]; }
    BoardGeometry::Cell getCursor() const { return _pad.cursor(); }
    CursorType getCursorType() const { return _pad.cursorType(); }
    engine::Node* getCursorFrame() const { return _cursorFrame; }
    engine::Node* getControlPanel() const { return _controlPanel; }
    engine::Node* getNavigationBar() const { return _naviBar; }
    engine::Node* getTitlePlate() const { return _titlePlate; }
    engine::Label* getTitleLabel() const { return _titleLabel; }
    engine::Node* getUploadItem() const { return _uploadItem; }
    engine::Node* getBackItem() const { return _backItem; }
    platform::WebView* getSolverWebView() const { return _solverWebView; }
    LoadingOverlay* getLoadingOverlay() const { return _loadingOverlay; }
    bool isRequestPending() const { return _requestPending; }
    bool isLeaving() const { return _leaving; }

private:
    engine::Node* makeBoard();
    engine::Node* makeGamePad();
    void makeNavigationBar();
    // Recomputes, rebuilds and tests the given lines; true when none is over its limit.
    bool updateLines(const std::vector<int>& rows, const std::vector<int>& columns);
    void rebuildRowLabel(int row, bool overLimit);
    void rebuildColumnLabel(int column, bool overLimit);
    void colorLabel(engine::Label* label, const LineClues::Clue& clue, const LineClues::Ranges& ranges,
                    int lineIndex, bool overLimit);
    // Draws a step's cells and rebuilds the clues of their lines.
    void drawChanges(const PlaySession::Changes& changes);
    void arrowStep(ArrowDir direction);
    void keyPressedLambda(int keyCode);
    void keyReleasedLambda(int keyCode);
    void keyAction(int keyCode, KeyEvent event);
    void releaseHeldInput();

    void putHintMark(int column, int row);
    void removeHintMark(int column, int row);
    void removeHintMarks();

    // A popup or the busy overlay keeps drawing on while it shows. Its end counts only while
    // the maker has not been left since it was shown.
    void showPopup(const char* textKey, const char* titleKey);
    void showOverlay(std::function<void()> afterHidden);
    void hideOverlay(std::function<void()> afterHidden);
    void startSolverPage();
    void dropSolverPage();
    void solverLoadedLambda();
    void solverFailedLambda();
    void solverAnswerLambda(const std::string& url);
    void solverTimeoutLambda(int token);
    // Ends the pending check; the popup when it did not find one picture.
    void finishCheck(const MakerUpload::Verdict& verdict);

    int _size = 0;
    std::string _cellPrefix;
    BoardGeometry _geometry;
    PlaySession _session;
    std::array<LineClues::Clue, Board::kMaxSide> _colHints;
    std::array<LineClues::Clue, Board::kMaxSide> _rowHints;

    engine::Node* _boardNode = nullptr;
    engine::Node* _gridLayer = nullptr;
    std::vector<engine::Sprite*> _cellNodes;
    engine::Node* _controlPanel = nullptr;
    engine::Node* _columnBar = nullptr;
    engine::Node* _rowBar = nullptr;
    engine::Node* _cursorFrame = nullptr;
    std::function<void(int, int, bool)> _moveCursor;
    std::array<engine::Label*, Board::kMaxSide> _colHintLabels{};
    std::array<engine::Label*, Board::kMaxSide> _rowHintLabels{};
    std::array<engine::Node*, Board::kMaxSide> _colHintBgs{};
    std::array<engine::Node*, Board::kMaxSide> _rowHintBgs{};
    engine::Sprite* _cellSprites[Board::kMaxSide][Board::kMaxSide] = {};
    engine::Node* _hintMarks[Board::kMaxSide][Board::kMaxSide] = {};

    engine::Node* _naviBar = nullptr;
    engine::Node* _titlePlate = nullptr;
    engine::Label* _titleLabel = nullptr;
    engine::Node* _backItem = nullptr;
    engine::Node* _uploadItem = nullptr;

    PadControl _pad;
    float _padDelay = 0.3f;
    bool _vibration = false;
    int64_t _vibrationMsec = 1;

    ScreenRenderPause _renderPause{this};
    engine::EventListenerTouchOneByOne* _sceneTouchListener = nullptr;

    platform::WebView* _solverWebView = nullptr;  // a child while set
    LoadingOverlay* _loadingOverlay = nullptr;    // retained
    bool _solverLoaded = false;
    bool _requestPending = false;
    // The request waiting for the solver page to load.
    std::string _waitingRequest;
    int _checkToken = 0;
    bool _leaving = false;
    // An upload has succeeded: go back a while after the maker shows again.
    bool _backWhenShown = false;
    // Reports posted from the web view's threads find out here whether the maker still exists.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
