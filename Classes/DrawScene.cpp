/*
 * Builds the maker's screen, turns pad and key input into cell changes, and has a solver page
 * check the clues before an upload. Tools, undo, redo and snapshot loads yield a
 * PlaySession::Changes, which drawChanges() paints before updateLines() rebuilds the clue labels
 * of the touched lines. An upload runs from menuUploadCallback() through the solver page to
 * finishCheck(), which an answer, a load failure or a time-out can reach; _requestPending and
 * _checkToken tie these to the current check. Drawing rests while nothing happens, so a reason
 * that resumes it needs a matching pause. Once back() has set _leaving, further uploads and
 * follow-up screens are held off.
 */
#include "Classes/DrawScene.h"

#include <algorithm>
#include <cstdio>

#include "Classes/AdProbs.h"
#include "Classes/BoardBuilder.h"
#include "Classes/BoardDevice.h"
#include "Classes/GamePadBuilder.h"
#include "Classes/GoogleAnalytics.h"
#include "Classes/GooglePlayAds.h"
#include "Classes/LoadingOverlay.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/NavigationBar.h"
#include "Classes/Popup.h"
#include "Classes/TitleScene.h"
#include "Classes/UIHelper.h"
#include "Classes/UserData.h"
#include "Classes/UserPuzzlesScene.h"
#include "Classes/WebViewScene.h"
#include "Classes/logic/MakerClues.h"
#include "Classes/logic/PuzzleCode.h"
#include "Classes/logic/VibrationRule.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Transition.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "platform/JavaSide.h"
#include "platform/WebView.h"

using namespace engine;

namespace {

// Tags the delayed return that follows an upload, so back() can cancel it when the player leaves
// first.
constexpr int kDelayedBackTag = 0x4d4b;
const Color3B kEmptyLabelColor(71, 71, 71);

// Gives the ending of the sprite frame name for a cell value. Null means the value has no picture,
// and drawChanges() then leaves the cell without an overlay.
const char* overlaySuffix(int value) {
    switch (value) {
        case 1:
            return "_filled.png";
        case 2:
            return "_marked.png";
        case 3:
            return "_x.png";
        default:
            return nullptr;
    }
}

}  // namespace

std::string DrawScene::solverPagePath() {
    // The app's own page from its assets, never through the search paths: downloads stand ahead
    // of the assets there, and a file of the same name must not become a page that runs.
    std::string root = FileUtils::getInstance()->getAssetRoot();
    // The separator is added only to a root that lacks it; an empty root gives the bare file name,
    // not a path from the file system's root.
    if (!root.empty() && root.back() != '/') root += '/';
    return root + "solver.html";
}

// A layer that fails to initialise gives null here, which callers must check before replacing the
// running scene.
Scene* DrawScene::createScene(int size) {
    DrawScene* layer = create(size);
    if (!layer) return nullptr;
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    scene->addChild(layer);
    return scene;
}

DrawScene* DrawScene::create(int size) {
    return createWith<DrawScene>(size);
}

// The cursor callback looks up _moveCursor when it is called, not now: the member stays empty
// until makeBoard() fills it.
DrawScene::DrawScene()
    : _pad(GamePadBuilder::padCalls(
          this, [this](const BoardGeometry::Cell& cell) { _moveCursor(cell.column, cell.row, true); })) {}

// Queued web view reports and the upload page hold their own shared pointer to this flag, so they
// can still read it after the maker is gone.
DrawScene::~DrawScene() {
    *_alive = false;
    // Balances the retain in showOverlay(). back() clears the pointer after its own release, so
    // the overlay is not released twice.
    if (_loadingOverlay) _loadingOverlay->release();
}

// The order matters: makeGamePad() moves the cursor through _moveCursor, which makeBoard() sets,
// and the screen anchors need both the bar and the board. False is returned when the base layer,
// the bar or the board cannot be made.
bool DrawScene::init(int size) {
    if (!LayerColor::initWithColor(Color4B(37, 41, 50, 255))) return false;
    _size = size;
    // The prefix picks the sprite set for the board size: 15 gives "rect15", and a filled cell
    // then uses "rect15_filled.png".
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "rect%d", size);
    _cellPrefix = prefix;
    // The new session replaces the default one before the overwrite setting is applied below;
    // assigned later, it would discard that setting.
    _session = PlaySession(size);

    UserData* ud = UserData::getInstance();
    _padDelay = ud->_padDelay;
    _pad.setDelay(_padDelay);
    _vibration = ud->_vibration;
    _vibrationMsec = VibrationRule::durationMs(ud->_vibrationIntensity);
    _session.setOverwriteWithoutToggle(ud->_overwriteWithoutToggle);

    makeNavigationBar();
    if (!_naviBar) return false;
    Node* board = makeBoard();
    if (!board) return false;
    addChild(board, 0);

    const Size vs = Director::getInstance()->getVisibleSize();
    Node* pad = makeGamePad();
    // Centres the pad across the screen: with a visible width of 720 and a pad 640 wide, x is 40.
    // The position is set at the end, since a notched screen still raises y.
    Vec2 padAt((vs.width - pad->getContentSize().width) / 2, 101);
    addChild(pad, 1);

    auto* keys = EventListenerKeyboard::create();
    // Acts on the release of the back key, and goes through the same back() as the bar's button.
    keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) {
        if (code == EventKeyboard::KeyCode::KEY_BACK) back();
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    const ScreenStyle style = UIHelper::GetScreenStyle();
    if (style != ScreenStyle::NORMAL) {
        UIHelper::SetAnchor(_naviBar, ScreenAnchor::TOP);
        UIHelper::SetAnchor(_boardNode, ScreenAnchor::CENTER);
    }
    if (style == ScreenStyle::NOTCHED) padAt.y += UIHelper::GetMarginIPhoneX();
    pad->setPosition(padAt);

    // The empty board is snapshot 0.
    _session.restartHistory();
    return true;
}

// Reports failure by leaving _naviBar null, which init() tests. The members are set together after
// the check, so a bar with a missing part leaves none of them set.
void DrawScene::makeNavigationBar() {
    NavigationBar nb = NavigationBar::create(
        MyResources::getInstance()->getString("make_puzzle_title"), [this](Ref* s) { menuBackCallback(s); },
        "button_upload.png", [this](Ref* s) { menuUploadCallback(s); });
    if (!nb.bar || !nb.back || !nb.right || !nb.title || !nb.plate) return;
    // The maker's bar has no background of its own; the title steps back.
    nb.bar->setOpacity(0);
    nb.title->setOpacity(128);
    nb.plate->setOpacity(51);
    addChild(nb.bar, 2);
    _naviBar = nb.bar;
    _titlePlate = nb.plate;
    _titleLabel = nb.title;
    _backItem = nb.back;
    _uploadItem = nb.right;
}

// Needs _size and _cellPrefix to be set. Returns the board without adding it to the scene, and
// null when the geometry is not valid for the size or the builder gives no root.
Node* DrawScene::makeBoard() {
    Director* director = Director::getInstance();
    const float visibleHeight = director->getVisibleSize().height;
    // Screen pixels per layout unit: a frame 2560 high over a visible height of 1280 gives 2.
    // Without a view or a visible height, 1 is used and the division is avoided.
    const float ratio = director->getOpenGLView() && visibleHeight > 0
                            ? director->getOpenGLView()->getFrameSize().height / visibleHeight
                            : 1.f;
    _geometry = BoardGeometry(_size, BoardGeometry::lineWidthFor(_size, ratio));
    if (!_geometry.isValid()) return nullptr;
    BoardBuilder::Board board = BoardBuilder::build(_geometry, _cellPrefix);
    if (!board.root) return nullptr;
    _boardNode = board.root;
    _gridLayer = board.gridLayer;
    // The sprites belong to the node tree; this vector just points at them. Look them up with
    // _geometry.cellNodeIndex(), not with a row and column worked out by hand.
    _cellNodes = std::move(board.cellNodes);
    _columnBar = board.columnBar;
    _rowBar = board.rowBar;
    _cursorFrame = board.cursorFrame;
    // Reads the bars, the frame and the geometry from the members on each call, so the closure
    // must not outlive the maker.
    _moveCursor = [this](int column, int row, bool cursor) {
        BoardBuilder::moveCursor(_geometry, _columnBar, _rowBar, _cursorFrame, column, row, cursor);
    };
    // Every label starts as "0" in grey; no touch listener: cells change through the pad and keys.
    for (int i = 0; i < _size; ++i) {
        _rowHints[i] = LineClues::Clue{0};
        _colHints[i] = LineClues::Clue{0};
        rebuildRowLabel(i, false);
        rebuildColumnLabel(i, false);
    }
    const Vec2 position = _geometry.rootPosition(director->getVisibleSize());
    _boardNode->setPosition(position + BoardGeometry::deviceNudge(_size, BoardDevice::current()));
    return _boardNode;
}

// Replaces the whole label instead of editing its text. Both pointers are cleared before the new
// one is built, so a failed build leaves nulls, not pointers to a removed node.
void DrawScene::rebuildRowLabel(int row, bool overLimit) {
    if (_rowHintBgs[row]) _rowHintBgs[row]->removeFromParent();
    _rowHintBgs[row] = nullptr;
    _rowHintLabels[row] = nullptr;
    const LineClues::Text text = LineClues::rowText(_rowHints[row]);
    // The last argument is where the first number starts in the text, or -1 when the text has no
    // number ranges.
    BoardBuilder::RowClue clue = BoardBuilder::makerRowClue(
        _geometry, _cellPrefix, row, text.text, text.ranges.empty() ? -1 : text.ranges.front().first);
    if (!clue.label) return;
    colorLabel(clue.label, _rowHints[row], text.ranges, row, overLimit);
    _boardNode->addChild(clue.container, 10);
    _rowHintLabels[row] = clue.label;
    _rowHintBgs[row] = clue.container;
}

// Same replacement as for a row, with the plate as the node that is added and later removed.
void DrawScene::rebuildColumnLabel(int column, bool overLimit) {
    if (_colHintBgs[column]) _colHintBgs[column]->removeFromParent();
    _colHintBgs[column] = nullptr;
    _colHintLabels[column] = nullptr;
    const LineClues::Text text = LineClues::columnText(_colHints[column]);
    BoardBuilder::ColumnClue clue = BoardBuilder::columnClue(_geometry, _cellPrefix, column, text.text);
    if (!clue.label) return;
    colorLabel(clue.label, _colHints[column], text.ranges, column, overLimit);
    _boardNode->addChild(clue.plate, 10);
    _colHintLabels[column] = clue.label;
    _colHintBgs[column] = clue.plate;
}

// Colours a label number by number. A range runs from its first letter up to, but not including,
// its second value: for the clue 3, 12 with ranges 0-1 and 2-4, letter 0 takes the colour of 3 and
// letters 2 and 3 that of 12. Over the limit, the numbers all share one warning colour.
void DrawScene::colorLabel(Label* label, const LineClues::Clue& clue, const LineClues::Ranges& ranges,
                           int lineIndex, bool overLimit) {
    for (size_t i = 0; i < clue.size() && i < ranges.size(); ++i) {
        const Color3B color =
            overLimit ? MakerClues::overLimitColor() : MakerClues::color(clue[i], lineIndex);
        // A position without a letter sprite is skipped.
        for (int letter = ranges[i].first; letter < ranges[i].second; ++letter)
            if (Sprite* sprite = label->getLetter(letter)) sprite->setColor(color);
    }
}

bool DrawScene::updateHintLabel(int column, int row) {
    // Turns an index into a list of lines. On a board of 15, -1 gives 0 to 14, 4 gives just 4, and
    // 15 gives an empty list, so the hint arrays are not read past the board.
    auto range = [this](int index) {
        std::vector<int> lines;
        for (int i = index < 0 ? 0 : index; i < (index < 0 ? _size : index + 1) && i < _size; ++i)
            lines.push_back(i);
        return lines;
    };
    // The arguments change places here: this method takes the column first, updateLines() the rows
    // first.
    return updateLines(range(row), range(column));
}

// Reads the runs from the session's current board, so the session must already hold the change.
// Empty lists give true.
bool DrawScene::updateLines(const std::vector<int>& rows, const std::vector<int>& columns) {
    const Board& board = _session.board();
    bool ok = true;
    for (int r : rows) {
        _rowHints[r] = MakerClues::rowRuns(board, r);
        const bool over = MakerClues::overLimit(_size, true, _rowHints[r]);
        rebuildRowLabel(r, over);
        // The label is rebuilt before the result is combined, so one line over its limit does not
        // stop the later ones from being updated.
        ok = ok && !over;
    }
    for (int c : columns) {
        _colHints[c] = MakerClues::columnRuns(board, c);
        const bool over = MakerClues::overLimit(_size, false, _colHints[c]);
        rebuildColumnLabel(c, over);
        ok = ok && !over;
    }
    return ok;
}

// A cell outside the board is refused before the session sees it. No snapshot is requested here;
// handleFillButton() does that, so one stroke over several cells need not become several undo
// steps.
bool DrawScene::fillRect(int column, int row, CursorType type, bool toggle) {
    if (!_session.board().contains(column, row)) return false;
    const PlaySession::Changes changes = _session.fillRect(column, row, type, toggle);
    drawChanges(changes);
    return changes.painted;
}

// Brings the sprites in line with a change the session has already made. The clue labels follow
// once, after the cells: two changed cells in row 3, at columns 2 and 5, rebuild one row label and
// two column labels.
void DrawScene::drawChanges(const PlaySession::Changes& changes) {
    std::vector<int> rows;
    std::vector<int> columns;
    for (const PlaySession::CellChange& cell : changes.cells) {
        // A reference to the array slot, so clearing or setting it here updates _cellSprites
        // itself.
        Sprite*& sprite = _cellSprites[cell.row][cell.column];
        if (cell.overlayRemoved && sprite) {
            sprite->removeFromParent();
            sprite = nullptr;
        }
        // A cell may have its overlay removed and added in one step. Whatever sprite is still
        // there goes first, so overlays never pile up in a cell.
        if (cell.overlayAdded) {
            if (sprite) sprite->removeFromParent();
            sprite = nullptr;
            if (const char* suffix = overlaySuffix(cell.value)) {
                sprite = Sprite::createWithSpriteFrameName(_cellPrefix + suffix);
                if (sprite) {
                    sprite->setPosition(
                        _cellNodes[_geometry.cellNodeIndex(cell.column, cell.row)]->getPosition());
                    _gridLayer->addChild(sprite, 1);
                }
            }
        }
        // Each changed line once.
        if (std::find(rows.begin(), rows.end(), cell.row) == rows.end()) rows.push_back(cell.row);
        if (std::find(columns.begin(), columns.end(), cell.column) == columns.end())
            columns.push_back(cell.column);
    }
    // The result is ignored on purpose of the flow: a line over its limit may be drawn and shows
    // in the warning colour, and the upload does the refusing.
    updateLines(rows, columns);
}

void DrawScene::saveBoardInHistory() {
    _session.saveBoardInHistory();
}

// Repaints from the cells the session reports, by the same path as a tool or an undo.
void DrawScene::loadBoard(const Board::SnapshotBytes& snapshot) {
    drawChanges(_session.loadBoard(snapshot));
}

void DrawScene::undoButtonLambda(Ref*) {
    // The held stroke is not in the history yet.
    if (_pad.cursorType() != CursorType::NONE) return;
    engine::log("undo _historyIndex: %d _boardHistory.size(): %lu", _session.history().index(),
                static_cast<unsigned long>(_session.history().size()));
    // The session steps first and returns the difference, which is then painted; the vibration
    // does not depend on whether a cell changed.
    drawChanges(_session.undo());
    vibrate();
}

void DrawScene::redoButtonLambda(Ref*) {
    // As with undo, a held tool blocks the step, since its stroke would otherwise mix with the
    // restored board.
    if (_pad.cursorType() != CursorType::NONE) return;
    engine::log("redo _historyIndex: %d _boardHistory.size(): %lu", _session.history().index(),
                static_cast<unsigned long>(_session.history().size()));
    drawChanges(_session.redo());
    vibrate();
}

void DrawScene::vibrate() {
    // Unlike the play screen there is no touch mode to stay quiet in.
    if (_vibration) platform::JavaSide::vibrate(_vibrationMsec);
}

// ---- Game pad and keyboard ----

Node* DrawScene::makeGamePad() {
    // One factor scales the arrow pad and the button group alike, so the two keep matching sizes.
    const float keypadScale = UserData::getInstance()->_smallKeypad ? 0.8f : 1.f;
    GamePadBuilder::ArrowPad arrowPad =
        GamePadBuilder::arrowPad(keypadScale, [this](PadInput::ArrowDir direction, bool press) {
            handleArrowButton(direction, press ? KeyEvent::PRESS : KeyEvent::RELEASE);
        });
    Node* panel = arrowPad.panel;
    _pad.setReleasePadTouch(arrowPad.release);

    // Only the check button beside undo and redo: marks and crosses come from the keys alone.
    Node* right = BoardBuilder::anchoredLayer(Size(226, 198), Vec2(0.5f, 0.5f));
    right->setPosition(Vec2(538, 163.5f));
    right->setScale(keypadScale);
    std::vector<MenuItem*> items;
    // A button that cannot be made is left out, and the others still go into the menu. Press and
    // release are separate callbacks because the tool stays active while the button is held.
    if (MenuItem* check = GamePadBuilder::holdButton(
            "button_check.png", "button_check_pressed.png",
            [this](Ref*) { handleFillButton(CursorType::FILL, KeyEvent::PRESS); },
            [this](Ref*) { handleFillButton(CursorType::FILL, KeyEvent::RELEASE); }, Vec2(113, 99)))
        items.push_back(check);
    if (MenuItem* undo = GamePadBuilder::button(
            "button_undo.png", "button_undo_pressed.png", [this](Ref* s) { undoButtonLambda(s); },
            Vec2(-3, 221)))
        items.push_back(undo);
    if (MenuItem* redo = GamePadBuilder::button(
            "button_redo.png", "button_redo_pressed.png", [this](Ref* s) { redoButtonLambda(s); },
            Vec2(229, 221)))
        items.push_back(redo);
    Menu* menu = Menu::createWithArray(items);
    menu->setPosition(Vec2::kZero);
    right->addChild(menu);
    panel->addChild(right);

    _controlPanel = panel;
    _pad.reset(_size);
    // Starts the cursor at -1, -1, which is no cell of the board. This call needs makeBoard() to
    // have run: calling an empty std::function throws.
    _moveCursor(-1, -1, true);

    GamePadBuilder::addKeyListener(
        panel, [this](int code) { keyPressedLambda(code); }, [this](int code) { keyReleasedLambda(code); });
    return panel;
}

void DrawScene::handleArrowButton(ArrowDir direction, KeyEvent event) {
    // The cursor's arrival takes a cell's solver badge.
    if (_pad.handleArrow(direction, event, [this](ArrowDir d) { arrowStep(d); }))
        removeHintMark(_pad.cursor().column, _pad.cursor().row);
}

void DrawScene::arrowStep(ArrowDir direction) {
    _pad.arrowStep(direction);
}

// The pad handler decides when a snapshot is due. Saving on its true result, not per painted cell,
// lets undo take back a stroke as a whole.
void DrawScene::handleFillButton(CursorType type, KeyEvent event) {
    if (_pad.handleFill(type, event)) saveBoardInHistory();
}

// A press the pad handler does not accept stops here, before drawing is resumed, so it leaves no
// reason without a matching pause. Drawing resumes before the action so that its result is shown.
void DrawScene::keyPressedLambda(int keyCode) {
    if (!_pad.pressKey(keyCode)) return;
    resumeRendering("keyboard");
    keyAction(keyCode, KeyEvent::PRESS);
}

// The counterpart of the press: a release that is not accepted must not pause, or the count would
// fall out of step. The pause comes after the action has made its changes.
void DrawScene::keyReleasedLambda(int keyCode) {
    if (!_pad.releaseKey(keyCode)) return;
    keyAction(keyCode, KeyEvent::RELEASE);
    pauseRendering("keyboard");
}

void DrawScene::keyAction(int keyCode, KeyEvent event) {
    _pad.keyAction(keyCode, event);
}

void DrawScene::releaseHeldInput() {
    // Each counted press held drawing on; its forced release ends that reason.
    for (int held = _pad.releaseHeld(); held > 0; --held) pauseRendering("keyboard");
}

// ---- Badges ----

void DrawScene::putHintMark(int column, int row) {
    // Guards the array access below, as the cells come from the solver's answer.
    if (!_session.board().contains(column, row)) return;
    // Keeps one badge per cell; a second one for the same cell replaces the first instead of
    // covering it.
    removeHintMark(column, row);
    Sprite* mark = Sprite::createWithSpriteFrameName("badge_notice.png");
    if (!mark) return;
    // Smaller cells get smaller badges: half size on a board of 30, three quarters on 25, full
    // size otherwise.
    mark->setScale(_size == 30 ? 0.5f : _size == 25 ? 0.75f : 1.f);
    mark->setPosition(_cellNodes[_geometry.cellNodeIndex(column, row)]->getPosition());
    // Above the painted cells and the separators, below the bars and the cursor frame.
    _gridLayer->addChild(mark, 11);
    _hintMarks[row][column] = mark;
}

// Takes the column first, while _hintMarks is indexed by row first. A cell without a badge is
// fine, so the cursor can call this on each arrival.
void DrawScene::removeHintMark(int column, int row) {
    if (!_session.board().contains(column, row)) return;
    if (Node* mark = _hintMarks[row][column]) mark->removeFromParent();
    _hintMarks[row][column] = nullptr;
}

void DrawScene::removeHintMarks() {
    for (int r = 0; r < _size; ++r)
        for (int c = 0; c < _size; ++c) removeHintMark(c, r);
}

// ---- Lifecycle ----

void DrawScene::onEnter() {
    LayerColor::onEnter();
    char name[16];
    std::snprintf(name, sizeof name, "/draw/%d", _size);
    // The size is part of the screen name: a board of 15 is counted as "/draw/15".
    GoogleAnalytics::getInstance()->setScreenName(name);
}

void DrawScene::onEnterTransitionDidFinish() {
    LayerColor::onEnterTransitionDidFinish();
    // With the way out already begun, neither the banner nor the touch listener should come back.
    if (_leaving) return;
    // Set by a successful upload. It is cleared before the return is scheduled, so one upload
    // causes one return.
    if (_backWhenShown) {
        _backWhenShown = false;
        Action* delayed =
            Sequence::create(DelayTime::create(kBackAfterUpload), CallFunc::create([this] { back(); }));
        delayed->setTag(kDelayedBackTag);
        runAction(delayed);
    }
    showBanner();
    // Entered again after the upload page: whatever was counted before belongs to the last stay.
    _renderPause.reset();
    pauseRendering("enter scene");
    // Drops a listener left from an earlier entry; two of them would resume and pause twice for
    // one touch.
    if (_sceneTouchListener) getEventDispatcher()->removeEventListener(_sceneTouchListener);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch*, Event*) {
        resumeRendering("touch");
        // Claims the touch, so its end or cancellation is reported too and the resume above gets
        // its pause.
        return true;
    };
    listener->onTouchEnded = [this](Touch*, Event*) { pauseRendering("touch ended"); };
    listener->onTouchCancelled = [this](Touch*, Event*) { pauseRendering("touch cancelled"); };
    // A negative fixed priority puts this ahead of the scene's own listeners, so drawing is on
    // before a button reacts. Such a listener is not tied to a node, which is why onExit() removes
    // it by hand.
    getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
    _sceneTouchListener = listener;
}

// Also runs when the upload page covers the maker, so it undoes what onEnterTransitionDidFinish()
// set up and leaves the board and the solver page in place for the return.
void DrawScene::onExit() {
    hideBanner();
    if (_sceneTouchListener) {
        getEventDispatcher()->removeEventListener(_sceneTouchListener);
        _sceneTouchListener = nullptr;
    }
    // Held keys and pad touches end here: their releases would come to a screen not shown.
    releaseHeldInput();
    _renderPause.leave(false, true);
    LayerColor::onExit();
}

void DrawScene::showBanner() {
    GooglePlayAds::getInstance()->showBanner();
}

void DrawScene::hideBanner() {
    GooglePlayAds::getInstance()->hideBanner();
}

void DrawScene::menuBackCallback(Ref*) {
    back();
}

void DrawScene::back() {
    if (_leaving) return;
    // Set before anything else, because the back key, the bar's button and the delayed return can
    // all arrive here.
    _leaving = true;
    stopActionByTag(kDelayedBackTag);
    // Drawing has to be on for the slide to the next scene to be seen.
    resumeRendering("back");
    _renderPause.leave(true);
    hideBanner();
    if (_solverWebView) _solverWebView->stopLoading();
    if (_loadingOverlay) {
        // The callback is cleared before the release, so a late hide cannot pause drawing or open
        // a popup or the upload page for a maker that is leaving.
        _loadingOverlay->onHidden = nullptr;
        _loadingOverlay->release();
        _loadingOverlay = nullptr;
    }
    Scene* next = UserPuzzlesScene::createScene();
    // The title screen stands in when the user-puzzles page cannot be built.
    if (!next) next = TitleScene::createScene();
    if (next) Director::getInstance()->replaceScene(TransitionSlideInL::create(0.2f, next));
}

// ---- Upload ----

void DrawScene::showPopup(const char* textKey, const char* titleKey) {
    MyResources* res = MyResources::getInstance();
    // The returned value marks the current stay. It is handed back at the end, so a popup closed
    // after the maker was left does not pause a later stay.
    const int stay = _renderPause.resumeForStay("popup");
    Popup* popup = Popup::createWithImageAndText("badge_notice.png", res->getString(textKey),
                                                 res->getString(titleKey), PopupButtons::OK);
    if (!popup) {
        engine::log("DrawScene: no %s popup", textKey);
        // Without a popup there is no onHidden to end the reason, so it is ended here.
        _renderPause.pauseForStay(stay, "popup");
        return;
    }
    popup->onHidden = [this, stay](bool) { _renderPause.pauseForStay(stay, "popup"); };
    popup->show(nullptr);
}

// The overlay is made once and reused by later checks. The extra retain keeps it alive while it is
// hidden and has no parent. Without an overlay the method just returns, and the check goes on.
void DrawScene::showOverlay(std::function<void()> afterHidden) {
    if (!_loadingOverlay) {
        _loadingOverlay = LoadingOverlay::create(false);
        if (!_loadingOverlay) return;
        _loadingOverlay->retain();
    }
    const int stay = _renderPause.resumeForStay("busy overlay");
    // Replaces the callback of the previous showing, so an old follow-up does not run again. The
    // pause comes before the follow-up, which may resume drawing for a reason of its own.
    _loadingOverlay->onHidden = [this, stay, afterHidden = std::move(afterHidden)](bool) {
        _renderPause.pauseForStay(stay, "busy overlay");
        if (afterHidden) afterHidden();
    };
    // Over the maker's own scene, also when it is not the running one yet.
    _loadingOverlay->show(getParent());
}

void DrawScene::hideOverlay(std::function<void()> afterHidden) {
    // With no overlay on screen no hide callback would come, so the follow-up runs at once.
    if (!_loadingOverlay || !_loadingOverlay->getParent()) {
        if (afterHidden) afterHidden();
        return;
    }
    // What follows the check runs once the overlay is gone, so the next screen or popup never
    // shows under it.
    std::function<void(bool)> hidden = _loadingOverlay->onHidden;
    // Wraps the callback set by showOverlay() instead of replacing it: the copy runs first and
    // ends the overlay's drawing reason, then the follow-up runs.
    _loadingOverlay->onHidden = [hidden, afterHidden = std::move(afterHidden)](bool ok) {
        if (hidden) hidden(ok);
        if (afterHidden) afterHidden();
    };
    _loadingOverlay->hide(true, false);
}

// Starts a check: old badges go, all clues are recomputed and tested, and the request is sent now
// or kept until the solver page has loaded. One check runs at a time.
void DrawScene::menuUploadCallback(Ref*) {
    if (_leaving || _requestPending) return;
    removeHintMarks();
    if (!updateHintLabel(-1, -1)) {
        // The red labels show which lines are over the limit.
        showPopup("hint_exceeded", "error");
        return;
    }
    // The hint arrays are sized for the largest board, so just the first _size entries are copied;
    // the rest do not belong to this puzzle.
    std::vector<LineClues::Clue> rows(_rowHints.begin(), _rowHints.begin() + _size);
    std::vector<LineClues::Clue> columns(_colHints.begin(), _colHints.begin() + _size);
    const std::string request = MakerUpload::solverRequest(rows, columns);

    showOverlay(nullptr);
    _requestPending = true;
    // Lets the timer recognise its own check. The first upload takes 1; its answer raises the
    // counter to 2, and a second upload takes 3. When the first timer fires it still holds 1,
    // differs from 3, and does nothing.
    const int token = ++_checkToken;
    runAction(Sequence::create(DelayTime::create(kSolverTimeout),
                               CallFunc::create([this, token] { solverTimeoutLambda(token); })));
    // Three cases: no page yet, so one is started; a page still loading, so the request waits; a
    // loaded page, which is asked directly.
    if (!_solverWebView) {
        _waitingRequest = request;
        startSolverPage();
    } else if (!_solverLoaded) {
        // Evaluated once the page has loaded.
        _waitingRequest = request;
    } else {
        _solverWebView->evaluateJS(request);
    }
}

// The callbacks and the scheme are set before loadFile(), so an early report finds them in place.
// The maker must already have stored the request in _waitingRequest.
void DrawScene::startSolverPage() {
    _solverLoaded = false;
    _solverWebView = platform::WebView::create();
    // The page is there to compute, so it takes no room on the screen.
    _solverWebView->setContentSize(Size(0, 0));
    std::shared_ptr<bool> alive = _alive;
    platform::WebView* view = _solverWebView;
    // Reports come on any thread; each is handled on the main thread, by the page that sent it.
    auto onMain = [this, alive, view](std::function<void()> step) {
        MessageQueue::getInstance()->runOnMainThread([this, alive, view, step = std::move(step)] {
            // The flag is tested first, since reading _solverWebView needs a living maker. The
            // comparison then drops reports still queued from a page that dropSolverPage() has
            // replaced.
            if (*alive && _solverWebView == view) step();
        });
    };
    _solverWebView->setOnDidFinishLoading(
        [onMain, this](platform::WebView*, const std::string&) { onMain([this] { solverLoadedLambda(); }); });
    _solverWebView->setOnDidFailLoading(
        [onMain, this](platform::WebView*, const std::string&) { onMain([this] { solverFailedLambda(); }); });
    _solverWebView->setOnJSCallback(
        [onMain, this](platform::WebView*, const std::string& url, const std::string&) {
            onMain([this, url] { solverAnswerLambda(url); });
        });
    _solverWebView->setJavascriptInterfaceScheme("pulo");
    addChild(_solverWebView);
    _solverWebView->loadFile(solverPagePath());
}

// Clears the member first, so reports already queued for the old page no longer match. Its removal
// comes last, because the view may be freed once the parent lets go of it.
void DrawScene::dropSolverPage() {
    if (!_solverWebView) return;
    platform::WebView* view = _solverWebView;
    _solverWebView = nullptr;
    _solverLoaded = false;
    view->setOnDidFinishLoading(nullptr);
    view->setOnDidFailLoading(nullptr);
    view->setOnJSCallback(nullptr);
    view->stopLoading();
    view->removeFromParent();
}

void DrawScene::solverLoadedLambda() {
    _solverLoaded = true;
    // A second load report finds nothing waiting.
    if (!_requestPending || _waitingRequest.empty()) return;
    const std::string request = std::move(_waitingRequest);
    // A moved-from string has no guaranteed content, and the test above relies on it being empty.
    _waitingRequest.clear();
    _solverWebView->evaluateJS(request);
}

void DrawScene::solverFailedLambda() {
    engine::log("DrawScene: the solver page did not load");
    // The next upload starts with a new page.
    dropSolverPage();
    // A failure with no check pending just drops the page; no popup appears out of nowhere.
    if (_requestPending) finishCheck(MakerUpload::Verdict{});
}

void DrawScene::solverTimeoutLambda(int token) {
    if (!_requestPending || token != _checkToken) return;
    engine::log("DrawScene: no answer from the solver page in %.0f s", kSolverTimeout);
    // A page that never answered may still be busy: the next upload gets a new one.
    dropSolverPage();
    finishCheck(MakerUpload::Verdict{});
}

void DrawScene::solverAnswerLambda(const std::string& url) {
    // One answer per request: a second one, or one after the time-out, is not read.
    if (!_requestPending) return;
    // The answer is read against the session's current board, and its badges are in place before
    // the overlay goes away.
    const MakerUpload::Verdict verdict = MakerUpload::readAnswer(url, _session.board());
    for (const MakerUpload::Cell& cell : verdict.badges) putHintMark(cell.column, cell.row);
    finishCheck(verdict);
}

// The common end of an answer, a load failure and a time-out. The pending state is cleared first,
// so a further report for this check is ignored while the overlay is still hiding.
void DrawScene::finishCheck(const MakerUpload::Verdict& verdict) {
    _requestPending = false;
    _waitingRequest.clear();
    // Makes the check's own timer stale, as it keeps running after an early answer.
    ++_checkToken;
    if (verdict.unique) {
        // Pushed only once the overlay has gone, so no reason of this stay is left open under it.
        hideOverlay([this] {
            // Tested again when the overlay is gone, as the player may have gone back in the
            // meantime.
            if (!_leaving) openUploadPage();
        });
    } else {
        hideOverlay([this] {
            if (!_leaving) showPopup("solve_error_desc", "solve_error");
        });
    }
}

void DrawScene::openUploadPage() {
    UserData* ud = UserData::getInstance();
    // The first name is preferred, and the second is used when it is empty.
    const std::string& name = !ud->_gpgName.empty() ? ud->_gpgName : ud->_agcName;
    const std::string address = MakerUpload::uploadAddress(getAppUrl(), PuzzleCode::encode(_session.board()),
                                                           name, MyResources::getInstance()->getLocaleCode());
    std::shared_ptr<bool> alive = _alive;
    Scene* page =
        WebViewScene::createScene(address, [this, alive](WebViewScene* scene, const std::string& message) {
            // The page keeps this callback for itself, so the flag is tested before the maker is
            // touched.
            if (*alive) uploadPageCallback(scene, message);
        });
    if (!page) return;
    // Pushed, not replaced: the maker stays beneath with its drawing, and
    // onEnterTransitionDidFinish() runs again when the page closes.
    Director::getInstance()->pushScene(TransitionSlideInR::create(0.2f, page));
}

void DrawScene::uploadPageCallback(WebViewScene* page, const std::string& message) {
    // Compares the start of the message, so text after the word is accepted. A message shorter
    // than seven characters simply does not match.
    if (message.compare(0, 7, "success") == 0) {
        // Off the page outright, whatever its history; the delay counts once the maker shows.
        if (page) page->leave();
        // The return is left to onEnterTransitionDidFinish(), since the page's own way out is
        // still under way here.
        _backWhenShown = true;
    } else if (message.compare(0, 6, "cancel") == 0) {
        if (page) page->leave();
    }
}
