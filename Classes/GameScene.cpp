/*
 * Runs the play screen of one puzzle, from decoding the picture to recording the clear.
 * PlaySession holds the board, clues, history and clock; each change it makes comes back as a list
 * that drawChanges turns into sprites and clue colours. Input arrives either by strokes on the
 * grid through TouchPaintState or by the game pad and keyboard through _pad, and _padMode decides
 * which panel exists. init must parse the puzzle, build the bar and the board, and make the panel
 * before it loads the saved board. Popups, videos and the background stop the clock, and each
 * resumeRendering made for a reason is paired with a later pauseRendering.
 */
#include "Classes/GameScene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "Classes/BoardBuilder.h"
#include "Classes/BoardDevice.h"
#include "Classes/GamePadBuilder.h"
#include "Classes/GoogleAnalytics.h"
#include "Classes/GooglePlayAds.h"
#include "Classes/GooglePlayGame.h"
#include "Classes/MyMenuItemSprite.h"
#include "Classes/MyResources.h"
#include "Classes/PackageScene.h"
#include "Classes/Popup.h"
#include "Classes/ResultPopup.h"
#include "Classes/SettingsPopup.h"
#include "Classes/TitleScene.h"
#include "Classes/UIHelper.h"
#include "Classes/UserData.h"
#include "Classes/UserPuzzlesScene.h"
#include "Classes/logic/HintPicker.h"
#include "Classes/logic/PuzzleFacts.h"
#include "Classes/logic/PuzzleProgress.h"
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
#include "engine/Touch.h"
#include "engine/Transition.h"
#include "engine/base/Image.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "platform/JavaSide.h"

using namespace engine;

namespace {

// A steady clock does not jump when the device's date or time is changed, so play time, which is a
// difference of two readings, stays right.
int64_t monotonicMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Returned by reference so that setPlayClockSource can replace the function in place; parseImage
// reads it when it creates the session.
PlayClock::Now& playClockSource() {
    static PlayClock::Now* source = new PlayClock::Now(monotonicMicros);  // lives to the process end
    return *source;
}

const char* trueFalse(bool b) {
    return b ? "true" : "false";
}

// Gives the frame ending for a cell value: 1, 2 and 3 have one, and anything else, 0 included,
// gives null, for which drawCell adds no sprite.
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

// Returns null when the puzzle is refused or a node cannot be made, so callers such as a puzzle
// list need a fallback.
Scene* GameScene::createScene(const std::string& pkgName, const std::string& puzzleName,
                              const std::string& title, Image* image) {
    GameScene* layer = create(pkgName, puzzleName, title, image);
    if (!layer) return nullptr;
    Scene* scene = Scene::create();
    if (!scene) return nullptr;
    scene->addChild(layer);
    return scene;
}

GameScene* GameScene::create(const std::string& pkgName, const std::string& puzzleName,
                             const std::string& title, Image* image) {
    return createWith<GameScene>(pkgName, puzzleName, title, image);
}

// _moveCursor is still empty when this lambda is made. It is looked up at the time of the call, so
// the pad must not move the cursor before makeBoard has assigned it.
GameScene::GameScene()
    : _pad(GamePadBuilder::padCalls(
          this, [this](const BoardGeometry::Cell& cell) { _moveCursor(cell.column, cell.row, true); })) {}

// An empty function puts the steady clock back.
void GameScene::setPlayClockSource(PlayClock::Now now) {
    playClockSource() = now ? std::move(now) : monotonicMicros;
}

// The hint callbacks hold their own pointer to the _alive flag, so they can still read it after
// the screen has gone and leave without touching its members. The two releases give back the
// references taken in init or parseImage and in makeBoard.
GameScene::~GameScene() {
    *_alive = false;
    if (_image) _image->release();
    if (_boardTouchListener) _boardTouchListener->release();
}

bool GameScene::init(const std::string& pkgName, const std::string& puzzleName, const std::string& title,
                     Image* image) {
    if (!LayerColor::initWithColor(Color4B(37, 41, 50, 255))) return false;
    _pkgName = pkgName;
    _puzzleName = puzzleName;
    _title = title;
    // The picture is kept beyond parsing because clear() hands it to the result popup.
    if (image) {
        image->retain();
        _image = image;
    }
    // Everything below depends on the size, the frame prefix and the session set here, so a
    // refused puzzle ends init before any node is built.
    if (!parseImage()) return false;

    Director* director = Director::getInstance();
    const float visibleHeight = director->getVisibleSize().height;
    // Frame pixels per visible point: a frame 2272 high over a visible height of 1136 gives 2.
    // Without a view or a height the ratio falls back to 1, which also avoids a division by zero.
    const float ratio = director->getOpenGLView() && visibleHeight > 0
                            ? director->getOpenGLView()->getFrameSize().height / visibleHeight
                            : 1.f;
    _lineWidth = BoardGeometry::lineWidthFor(_size, ratio);

    UserData::getInstance()->setCurrentPlayingGame(_pkgName, _puzzleName);
    makeNavigationBar();
    // makeNavigationBar returns nothing; a bar that could not be built shows itself by this member
    // still being null.
    if (!_naviBar) return false;

    // Building the clues also sets the two overflow flags, so the bar can be adapted to them only
    // after this call.
    Node* board = makeBoard();
    if (!board) return false;
    addChild(board, 0);

    const Size vs = director->getVisibleSize();
    if (_size == 30 || _colHintsOverflow) {
        // The board reaches under the bar: it is see-through and the title steps back.
        _naviBar->setOpacity(0);
        _backItem->setOpacity(127);
        _settingsItem->setOpacity(127);
        _titleLabel->setOpacity(_colHintsOverflow ? 0 : 128);
        _titlePlate->setOpacity(_colHintsOverflow ? 0 : 51);
    }
    // In the bar's coordinates this is straight below the back button, which sits at (50, 53), and
    // 100 points lower.
    if (_colHintsUnderSettings) _settingsItem->setPosition(Vec2(50, -47));

    // The panel comes before the saved board because it also passes the player's settings to the
    // session, and the saved cells are then painted under those settings.
    makeButtonsOrGamePad();
    loadSavedBoard();

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) {
        if (code == EventKeyboard::KeyCode::KEY_BACK) menuBackCallback(this);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    const ScreenStyle style = UIHelper::GetScreenStyle();
    if (style != ScreenStyle::NORMAL) {
        UIHelper::SetAnchor(_naviBar, ScreenAnchor::TOP);
        UIHelper::SetAnchor(_boardNode, ScreenAnchor::CENTER);
    }
    // Boards of 30 and overflowing clues, which made the bar see-through above, get no solid strip
    // over it.
    if (style == ScreenStyle::NOTCHED && _size < 30 && !_colHintsOverflow) {
        const float margin = UIHelper::GetMarginIPhoneX();
        LayerColor* notch = LayerColor::create(Color4B(1, 175, 152, 255), vs.width, margin + 1);
        notch->setIgnoreAnchorPointForPosition(false);
        notch->setAnchorPoint(Vec2(0, 1));
        notch->setPosition(Vec2(0, vs.height));
        addChild(notch, 1);
    }
    return true;
}

// Builds the whole bar in local variables and fills the members at the very end, so an early
// return for a missing frame or font leaves _naviBar null and init fails instead of running with
// half a bar.
void GameScene::makeNavigationBar() {
    MyResources* res = MyResources::getInstance();
    const Size vs = Director::getInstance()->getVisibleSize();
    Scale9Sprite* bar = res->createScale9Sprite("navi_bar.png", Size(vs.width, 103));
    if (!bar) return;
    bar->setAnchorPoint(Vec2(0, 1));
    bar->setPosition(Vec2(0, vs.height));

    auto item = [](const char* frame, const char* pressed, MenuItem::Callback callback) -> MenuItemSprite* {
        Sprite* normal = Sprite::createWithSpriteFrameName(frame);
        Sprite* selected = Sprite::createWithSpriteFrameName(pressed);
        if (!normal || !selected) return nullptr;
        return MenuItemSprite::create(normal, selected, std::move(callback));
    };
    MenuItemSprite* backItem =
        item("button_back.png", "button_back_pressed.png", [this](Ref* s) { menuBackCallback(s); });
    MenuItemSprite* settingsItem = item("button_setting.png", "button_setting_pressed.png",
                                        [this](Ref* s) { menuShowSettingsCallback(s); });
    if (!backItem || !settingsItem) return;
    backItem->setPosition(Vec2(50, 53));
    settingsItem->setPosition(Vec2(vs.width - 50, 53));
    Menu* menu = Menu::create(backItem, settingsItem);
    menu->setPosition(Vec2::kZero);
    bar->addChild(menu);

    // The title stays hidden until the puzzle has been cleared once.
    const bool cleared =
        PuzzleProgress::entryOf(UserData::getInstance()->loadDataForPkg(_pkgName), _puzzleName).cleared;
    Label* label = Label::createWithTTF(TTFConfig(res->getFontName(), 40), cleared ? _title : "???",
                                        Label::HAlign::CENTER);
    if (!label) return;
    // The plate follows the title but stays between 400 and the width left beside the buttons.
    // With 720 visible points the cap is 528: a label of 100 gives 400, one of 250 gives 440, and
    // one of 400 would need 590 and is cut to 528.
    const float plateWidth = std::min(std::max(label->getContentSize().width + 190, 400.f), vs.width - 192);
    Scale9Sprite* plate = res->createScale9Sprite("text_back.png", Size(plateWidth, 80));
    if (!plate) return;
    plate->setPosition(Vec2(vs.width / 2, 53));
    label->setPosition(Vec2(plateWidth / 2, 40));
    plate->addChild(label);
    bar->addChild(plate);
    addChild(bar, 2);

    _naviBar = bar;
    _titleLabel = label;
    _titlePlate = plate;
    _backItem = backItem;
    _settingsItem = settingsItem;
}

void GameScene::onEnter() {
    LayerColor::onEnter();
    // The stored play time was put into the clock by loadSavedBoard during init, so counting goes
    // on from there.
    _session.clock().start();
    GoogleAnalytics::getInstance()->setScreenName("/game/" + _pkgName + "/" + _puzzleName);
}

// Drawing may pause only from here on, because the slide into the screen needs its frames drawn
// until it has finished.
void GameScene::onEnterTransitionDidFinish() {
    LayerColor::onEnterTransitionDidFinish();
    showBanner();
    pauseRendering("enter scene");
    // Ahead of the board's and the pads' listeners, without swallowing: every touch anywhere
    // holds drawing on while it lasts.
    auto* listener = EventListenerTouchOneByOne::create();
    // Claiming the touch is what brings its ended or cancelled call later, and the resume made
    // here needs that matching pause.
    listener->onTouchBegan = [this](Touch*, Event*) {
        resumeRendering("touch");
        return true;
    };
    listener->onTouchEnded = [this](Touch*, Event*) { pauseRendering("touch ended"); };
    listener->onTouchCancelled = [this](Touch*, Event*) { pauseRendering("touch cancelled"); };
    getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
    _sceneTouchListener = listener;
}

void GameScene::onExit() {
    hideBanner();
    if (_hintVideoPending) {
        // The video's result must not reach a screen that has gone.
        GooglePlayAds::getInstance()->rewardedCallback = nullptr;
        // The video callback tests this flag too, so a result that still arrives does nothing.
        _hintVideoPending = false;
    }
    if (_sceneTouchListener) {
        // A listener with a fixed priority is not bound to a node and would stay registered after
        // the screen, still holding its pointer, so it has to be removed by hand.
        getEventDispatcher()->removeEventListener(_sceneTouchListener);
        _sceneTouchListener = nullptr;
    }
    // The next screen draws, whichever way this one was left.
    _renderPause.leave(false);
    LayerColor::onExit();
    // Pending repeats and held keys end with the screen.
    _pad.stopRepeats();
}

// Fills _solution, _size, _cellPrefix and _session, or returns false with the size at 0. For a
// shared puzzle the name is decoded and a picture is made from the solution; for other packages
// the solution is read from the picture.
bool GameScene::parseImage() {
    // A shared puzzle is its code; every other package hands its picture.
    if (_pkgName == PuzzleFacts::kUserPuzzlesPackage) {
        _solution = PuzzleSolution::fromCode(_puzzleName);
        if (_solution) {
            std::vector<uint8_t> rgba = _solution->toRgba();
            auto* img = new Image();
            // If the picture cannot be made, the puzzle can still be played, because the solution
            // is already known. On success the reference that comes with the new Image passes to
            // _image, so no extra retain is needed.
            if (img->initWithRawData(rgba.data(), rgba.size(), _solution->side(), _solution->side(), 8)) {
                if (_image) _image->release();
                _image = img;
            } else {
                img->release();
            }
        }
    } else if (_image) {
        _solution = PuzzleSolution::fromImage(_image->getData(), _image->getDataLen(), _image->getWidth(),
                                              _image->getHeight());
    } else {
        ENGINE_ASSERT(false, "puzzle image");
    }
    if (!_solution) {
        _size = 0;
        engine::log("parseImage(): puzzle %s/%s refused", _pkgName.c_str(), _puzzleName.c_str());
        return false;
    }
    _size = _solution->side();
    _cellPrefix = _solution->cellPrefix();
    _session = PlaySession(_solution, playClockSource());
    return true;
}

// Needs the solution, the session and _lineWidth. It builds the grid, then its touch listener,
// then the clues, and returns the root for init to add; null means that the geometry or the grid
// could not be made.
Node* GameScene::makeBoard() {
    _geometry = BoardGeometry(_size, _lineWidth);
    if (!_geometry.isValid()) return nullptr;
    const BoardGeometry::Metrics& m = _geometry.metrics();
    BoardBuilder::Board board = BoardBuilder::build(_geometry, _cellPrefix);
    if (!board.root) return nullptr;
    Node* root = board.root;
    // These nodes mark where each cell lies; drawCell and showNextHint take the positions of
    // overlays and badges from them through cellNodeIndex.
    _cellNodes = std::move(board.cellNodes);
    LayerColor* columnBar = board.columnBar;
    _columnBar = columnBar;
    _rowBar = board.rowBar;
    _cursorFrame = board.cursorFrame;
    _gridLayer = board.gridLayer;
    _moveCursor = [this](int column, int row, bool cursor) { moveCursor(column, row, cursor); };

    // The grid's listener: created here, switched on by the tool panel in touch mode.
    _touchState = std::make_shared<TouchPaintState>(_geometry);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, Event*) { return boardTouchBeganLambda(t); };
    listener->onTouchMoved = [this](Touch* t, Event*) { boardTouchMovedLambda(t); };
    listener->onTouchEnded = [this](Touch* t, Event*) { boardTouchEndedLambda(t); };
    listener->onTouchCancelled = [this](Touch* t, Event*) { boardTouchCancelledLambda(t); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, _gridLayer);
    listener->setEnabled(false);
    // The screen keeps its own reference because both panels switch this listener on and off
    // later. The destructor gives it back, and a repeated build releases the former listener
    // first.
    listener->retain();
    if (_boardTouchListener) _boardTouchListener->release();
    _boardTouchListener = listener;

    _maxRowClueWidth = 0;
    // makeRowClue raises this maximum and makeColumnClue can set the overflow flag, so both loops
    // have to be over before the column bar is stretched below.
    for (int r = 0; r < _size; ++r) makeRowClue(root, r);
    engine::log("max left lb width: %.2f  /  left margin: %.2f", _maxRowClueWidth, m.leftMargin);
    for (int c = 0; c < _size; ++c) makeColumnClue(root, c);

    if (_colHintsOverflow) {
        Size tall = _geometry.columnBarSize(true);
        columnBar->changeWidthAndHeight(tall.width, tall.height);
    }

    Vec2 position = _geometry.rootPosition(Director::getInstance()->getVisibleSize());
    root->setPosition(position + BoardGeometry::deviceNudge(_size, BoardDevice::current()));
    _boardNode = root;
    return root;
}

// Builds the clue of one row and keeps its label and letter ranges, so that later changes can
// recolour the numbers without building the text again. The colouring starts from the session's
// present state, and -1 is passed as the first letter when the clue has no ranges.
void GameScene::makeRowClue(Node* root, int row) {
    LineClues::Text text = LineClues::rowText(_solution->rowClue(row));
    _rowHintRanges[row] = text.ranges;
    BoardBuilder::RowClue clue = BoardBuilder::rowClue(_geometry, _cellPrefix, row, text.text,
                                                       text.ranges.empty() ? -1 : text.ranges.front().first);
    if (!clue.label) return;
    _rowHintLabels[row] = clue.label;
    colorLine(clue.label, _solution->rowClue(row), text.ranges, _session.clues()->rowState(row), row);
    _maxRowClueWidth = std::max(_maxRowClueWidth, clue.width);
    root->addChild(clue.container, 10);
}

// Works like makeRowClue, and also compares the clue's height with the top margin. With a margin
// of 100, a clue 106 high sets _colHintsOverflow; one of 121 also sets _colHintsUnderSettings,
// provided it stands in the last four columns, which are 6 to 9 on a board of 10. One such column
// is enough for the whole board.
void GameScene::makeColumnClue(Node* root, int column) {
    const BoardGeometry::Metrics& m = _geometry.metrics();
    LineClues::Text text = LineClues::columnText(_solution->columnClue(column));
    _colHintRanges[column] = text.ranges;
    BoardBuilder::ColumnClue clue = BoardBuilder::columnClue(_geometry, _cellPrefix, column, text.text);
    if (!clue.label) return;
    _colHintLabels[column] = clue.label;
    colorLine(clue.label, _solution->columnClue(column), text.ranges, _session.clues()->columnState(column),
              column);
    // Clues taller than the top margin reach under the navigation bar.
    if (clue.height > m.topMargin + 5) _colHintsOverflow = true;
    // The last columns' clues run under the settings button.
    if (column >= _size - 4 && clue.height > m.topMargin + 20) _colHintsUnderSettings = true;
    root->addChild(clue.plate, 10);
}

// Colours each number of a clue by whether it is done, counting a number without an entry in the
// state as not done.
void GameScene::colorLine(Label* label, const LineClues::Clue& clue, const LineClues::Ranges& ranges,
                          const LineCheck::Result& state, int lineIndex) {
    if (!label) return;
    for (size_t i = 0; i < clue.size() && i < ranges.size(); ++i) {
        const bool done = i < state.numberDone.size() && state.numberDone[i];
        const Color3B color = LineClues::color(clue[i], lineIndex, done);
        // Ranges are half open, so {2, 4} colours letters 2 and 3; a letter without a sprite is
        // passed over.
        for (int letter = ranges[i].first; letter < ranges[i].second; ++letter)
            if (Sprite* sprite = label->getLetter(letter)) sprite->setColor(color);
    }
}

// Checks the cell's lines again and redraws what the session reports, without painting anything
// itself.
void GameScene::updateHintLabelColor(int column, int row) {
    drawChanges(_session.recheck(column, row));
}

// The session returns what the switch changed, and without drawing that list the screen would
// differ from the board.
void GameScene::setEndsWithX(bool on) {
    drawChanges(_session.setEndsWithX(on));
}

void GameScene::moveCursor(int column, int row, bool cursor) {
    BoardBuilder::moveCursor(_geometry, _columnBar, _rowBar, _cursorFrame, column, row, cursor);
}

// A hidden part keeps its last position, since coordinates are applied just to the parts that are
// shown. The frame also takes the rectangle's size, so it can span more than one cell.
void GameScene::showHighlight(const TouchPaintState::Highlight& h) {
    _columnBar->setVisible(h.columnBar);
    if (h.columnBar) _columnBar->setPosition(h.columnBarPosition);
    _rowBar->setVisible(h.rowBar);
    if (h.rowBar) _rowBar->setPosition(h.rowBarPosition);
    _cursorFrame->setVisible(h.frame);
    if (h.frame) {
        _cursorFrame->setPosition(h.frameRect.origin);
        _cursorFrame->setContentSize(h.frameRect.size);
    }
}

// Paints through the session and draws the result. It neither saves nor checks for a solved board,
// so a finished stroke has to do both itself, as boardTouchEndedLambda and handleFillButton do.
// The result tells whether the session painted.
bool GameScene::fillRect(int column, int row, CursorType type, bool toggle) {
    const PlaySession::Changes changes = _session.fillRect(column, row, type, toggle);
    drawChanges(changes);
    return changes.painted;
}

// The one path from session changes to the screen, used by painting, undo, redo, reset and loading
// alike. Cells come first, then the listed rows and columns are recoloured, so untouched clues
// cost nothing. A change that skipped this call would leave sprites that no longer match the
// board.
void GameScene::drawChanges(const PlaySession::Changes& changes) {
    for (const PlaySession::CellChange& cell : changes.cells) {
        drawCell(cell);
        // Painting a cell takes its hint badge, whether or not the value changed.
        removeHintMark(cell.column, cell.row);
    }
    const ClueProgress* clues = _session.clues();
    if (!clues) return;
    for (int r : changes.rows)
        colorLine(_rowHintLabels[r], _solution->rowClue(r), _rowHintRanges[r], clues->rowState(r), r);
    for (int c : changes.columns)
        colorLine(_colHintLabels[c], _solution->columnClue(c), _colHintRanges[c], clues->columnState(c), c);
}

// Removal and addition are separate flags: emptying a cell just removes, painting an empty one
// just adds, and replacing a mark by a fill does both. Removal has to come first because each cell
// has a single slot in _cellSprites, and the old sprite would be lost from it while still on the
// grid.
void GameScene::drawCell(const PlaySession::CellChange& cell) {
    const int column = cell.column;
    const int row = cell.row;
    if (cell.overlayRemoved) {
        if (Sprite* old = _cellSprites[row][column]) _gridLayer->removeChild(old);
        _cellSprites[row][column] = nullptr;
    }
    if (!cell.overlayAdded) return;
    const char* suffix = overlaySuffix(cell.value);
    Sprite* overlay = suffix ? Sprite::createWithSpriteFrameName(_cellPrefix + suffix) : nullptr;
    if (overlay) {
        overlay->setPosition(_cellNodes[_geometry.cellNodeIndex(column, row)]->getPosition());
        // The tint applies to filled and marked cells; the X, value 3, keeps its usual look.
        if (_puzzleName == PuzzleFacts::kRedPuzzle && (cell.value == 1 || cell.value == 2)) {
            overlay->setGLProgram(MyResources::getInstance()->getInvertShader());
            overlay->setColor(PuzzleFacts::kRedPuzzleColor);
        }
        _gridLayer->addChild(overlay, 1);
    } else {
        engine::log("fillRect(): no overlay frame for %d", cell.value);
    }
    // With a missing frame this stores null, so the next removal for the cell finds nothing to
    // take away.
    _cellSprites[row][column] = overlay;
}

// Records a badge that the caller has already added to the grid, and takes away an earlier one on
// the same cell. The bounds check keeps a cell outside the board from indexing the arrays.
void GameScene::setHintMark(int column, int row, Node* mark) {
    if (!_session.board().contains(column, row)) return;
    removeHintMark(column, row);
    _hintMarks[row][column] = mark;
}

void GameScene::removeHintMark(int column, int row) {
    if (!_session.board().contains(column, row)) return;
    if (Node* mark = _hintMarks[row][column]) mark->removeFromParent();
    // Removing the badge from the grid can free it, so the slot must not keep the pointer. An
    // empty slot also lets HintPicker offer the cell again.
    _hintMarks[row][column] = nullptr;
}

// Used at the end of a pad stroke: the history step is taken first, then the same board goes to
// storage.
void GameScene::saveBoardInHistory() {
    _session.saveBoardInHistory();
    saveBoardInUserData();
}

void GameScene::loadBoard(const Board::SnapshotBytes& snapshot) {
    drawChanges(_session.loadBoard(snapshot));
}

// Steps the session back and draws the difference. Nothing is written at once; the changed board
// is stored at the next save, for instance when the player leaves.
void GameScene::undoButtonLambda(Ref*) {
    engine::log("undo _historyIndex: %d _boardHistory.size(): %lu", _session.history().index(),
                static_cast<unsigned long>(_session.history().size()));
    drawChanges(_session.undo());
    vibrate();
}

void GameScene::redoButtonLambda(Ref*) {
    engine::log("redo _historyIndex: %d _boardHistory.size(): %lu", _session.history().index(),
                static_cast<unsigned long>(_session.history().size()));
    drawChanges(_session.redo());
    vibrate();
}

void GameScene::reset() {
    engine::log("reset()");
    drawChanges(_session.reset());
    // drawChanges takes badges just from the cells in its list, so badges on cells that were
    // already empty need this sweep over the whole board.
    for (int r = 0; r < _size; ++r)
        for (int c = 0; c < _size; ++c) removeHintMark(c, r);
    saveBoardInUserData();
}

// After a clear there is nothing to keep, since clear() removes the saved board.
bool GameScene::needsSave() const {
    return !_solved && _session.changedSinceWrite();
}

// Stores the board if it changed and the play time if that changed, and does nothing once the
// puzzle is solved, so a late call cannot bring back the save that clear() removed.
void GameScene::saveBoardInUserData() {
    engine::log("saveBoardInUserData() solved: %s", trueFalse(_solved));
    if (_solved) return;
    // Banks the time run so far, so the check below sees it.
    pause(false);
    resume(false);
    const bool boardChanged = needsSave();
    if (!boardChanged && !_session.playTimeChangedSinceWrite()) return;
    UserData* ud = UserData::getInstance();
    // An unchanged board counts as written, so a save for the play time alone skips the board.
    bool written = !boardChanged || ud->saveBoard(_pkgName, _puzzleName, _session.board());
    ValueMap& data = ud->loadDataForPkg(_pkgName);
    // The entry is read, altered and put back, so the clear and the best result in it survive a
    // save of the time.
    PuzzleProgress::Entry entry = PuzzleProgress::entryOf(data, _puzzleName);
    entry.playTime = _session.clock().playTime();
    PuzzleProgress::setEntry(data, _puzzleName, entry);
    // The call stands left of the && so that the package data is saved even when writing the board
    // has failed.
    written = ud->saveDataForPkg(_pkgName, data) && written;
    // Opening a puzzle and leaving it without a change does not make it the last one played.
    if (boardChanged) ud->setLastPlayedGame(_pkgName, _puzzleName, _title);
    // A failed write is tried again at the next save.
    if (written) _session.markWritten();
}

// Brings the session to the stored state: first the play time, then the cells, then a fresh
// history. A puzzle opened for the first time gets an empty entry stored here.
void GameScene::loadSavedBoard() {
    UserData* ud = UserData::getInstance();
    ValueMap& data = ud->loadDataForPkg(_pkgName);
    if (PuzzleProgress::hasEntry(data, _puzzleName)) {
        _session.clock().setPlayTime(PuzzleProgress::entryOf(data, _puzzleName).playTime);
    } else {
        PuzzleProgress::setEntry(data, _puzzleName, PuzzleProgress::Entry());
        ud->saveDataForPkg(_pkgName, data);
    }

    for (int r = 0; r < _size; ++r)
        for (int c = 0; c < _size; ++c) {
            // Cells that already hold a value are emptied first, so the saved ones are painted
            // onto a blank board.
            if (_session.board().cell(c, r) != 0) fillRect(c, r, CursorType::NONE, true);
            removeHintMark(c, r);
        }

    Board saved(_size);
    if (ud->loadSavedBoard(_pkgName, _puzzleName, saved)) {
        if (_solution->isShownBy(saved)) {
            // A solved board left behind (a clear that did not finish): start afresh.
            ENGINE_ASSERT(false, "!solved");
        } else {
            for (int r = 0; r < _size; ++r)
                for (int c = 0; c < _size; ++c) {
                    const int v = saved.cell(c, r);
                    // Cells that already show the stored value are skipped, and values outside 1
                    // to 3 paint nothing, so neither a 0 nor a stray 7 reaches the cast.
                    if (v != _session.board().cell(c, r) && v >= 1 && v <= 3)
                        fillRect(c, r, static_cast<CursorType>(v), true);
                }
        }
        // A missing save, an empty one and a discarded solved one all arrive here with an empty
        // board, and the time then starts from 0 whatever the entry said.
        if (_session.board().isEmpty()) {
            _session.clock().setPlayTime(0);
            engine::log("board is empty");
        }
    }
    engine::log("loadSavedBoard() _playTime: %d msec", _session.clock().playTime());
    // The cells above were painted one by one; restarting the history afterwards keeps undo from
    // walking back through the loading.
    _session.restartHistory();
    // What is on the board now is what is stored.
    _session.markWritten();
}

// Stops the clock, and on the way to the background saves as well. The save has to come before the
// clock stops, because saveBoardInUserData ends by resuming it; in the opposite order the time in
// the background would count as play.
void GameScene::pause(bool toBackground) {
    if (toBackground) {
        resumeRendering("enter background");
        saveBoardInUserData();
        GooglePlayAds::getInstance()->onApplicationPaused(true);
    }
    _session.clock().pause();
}

// The counterpart of pause: popups and videos use it with false for the clock alone, while a
// return from the background also restores the advertising side and lets drawing pause again.
void GameScene::resume(bool fromBackground) {
    _session.clock().resume();
    if (fromBackground) {
        pauseRendering("from background");
        GooglePlayAds::getInstance()->onApplicationPaused(false);
        // Going to the background took the banner.
        showBanner();
    }
}

// Called after each stroke. In pad mode the tool is dropped at once, so a button still held does
// not go on painting over the solved board while the bookkeeping waits for its frame.
void GameScene::showResultIfSolved() {
    if (!isSolved()) return;
    if (_padMode == 1) _pad.setCursorType(CursorType::NONE);
    // The bookkeeping runs on the next frame, and only if nothing has unsolved the board since.
    runAction(CallFunc::create([this] {
        if (isSolved()) clear();
        _pad.stopRepeats();
    }));
}

// Records the clear once, however often it is called. _solved is set before anything else because
// releasing held input can end a pad stroke, and that stroke would otherwise save the board again.
void GameScene::clear() {
    if (_solved) return;
    _solved = true;
    releaseHeldInput();
    pause(false);  // for good
    if (_session.clock().playTime() < 1) {
        ENGINE_ASSERT(false, "_playTime > 0");
        _session.clock().setPlayTime(1);
    }
    const int playTime = _session.clock().playTime();
    UserData* ud = UserData::getInstance();
    ValueMap& data = ud->loadDataForPkg(_pkgName);
    PuzzleProgress::Entry entry = PuzzleProgress::entryOf(data, _puzzleName);
    // recordClear changes the entry in place and tells whether this time is the best, so the entry
    // must be put back below in either case.
    const bool newBest = PuzzleProgress::recordClear(entry, playTime);
    if (newBest) engine::log("clear(): new best %d msec", playTime);
    PuzzleProgress::setEntry(data, _puzzleName, entry);
    // The board goes only once the clear is stored: on a full disk the puzzle stays in progress.
    if (ud->saveDataForPkg(_pkgName, data)) {
        ud->removeSavedBoard(_pkgName, _puzzleName);
        ud->setLastPlayedGame(_pkgName, "", "");
    }
    // The online save is made for a new best and left out for a slower repeat.
    if (newBest) GooglePlayGame::getInstance()->save(_pkgName);

    // This resume is ended in one of two places: when the popup has closed, or in the else branch
    // when there is no popup.
    resumeRendering("result popup");
    if (ResultPopup* popup = ResultPopup::create(_puzzleName, _title, _image, playTime)) {
        popup->onHidden = [this](bool) {
            pauseRendering("result popup");
            back();
        };
        popup->show(nullptr);
    } else {
        engine::log("clear(): no result popup");
        pauseRendering("result popup");
    }

    // Room enough for an int: at most 11 characters with the sign, plus the terminator.
    char time[16];
    std::snprintf(time, sizeof time, "%d", playTime);
    GoogleAnalytics::getInstance()->logEvent("Clear:" + _pkgName + "/" + _puzzleName,
                                             {{"time", time},
                                              {"lang", MyResources::getInstance()->getLocaleCode()},
                                              {"bgm", trueFalse(ud->_bgm)},
                                              {"sfx", trueFalse(ud->_sfx)},
                                              {"pad", trueFalse(ud->_padMode)},
                                              {"btr", trueFalse(ud->_batterySaving)}});
}

// Leaves for the list the puzzle came from, and for the title screen if that list cannot be built.
// It does not save: menuBackCallback does so beforehand, and after a clear the result is already
// stored.
void GameScene::back() {
    resumeRendering("back");
    _renderPause.leave(true);
    hideBanner();
    Scene* next = nullptr;
    if (_pkgName == PuzzleFacts::kUserPuzzlesPackage) {
        next = UserPuzzlesScene::createScene();
    } else {
        next = PackageScene::createScene(_pkgName);
    }
    if (!next) next = TitleScene::createScene();
    if (next) Director::getInstance()->replaceScene(TransitionSlideInL::create(0.2f, next));
}

void GameScene::menuBackCallback(Ref*) {
    // Saving has to come first, since back() replaces the scene.
    saveBoardInUserData();
    back();
}

void GameScene::menuShowSettingsCallback(Ref*) {
    // One dialog at a time: a second tap or key in the same frame opens nothing and counts nothing.
    if (SettingsPopup::getShowedSettingsPopup()) return;
    engine::log("menuShowSettingsCallback()");
    SettingsPopup* popup = SettingsPopup::create(SettingsPopup::Mode::IN_GAME);
    if (!popup) return;
    // The pad must not stay held under the popup.
    releaseHeldInput();
    UserData* ud = UserData::getInstance();
    // Both values are remembered before the popup opens, so that its closing can tell whether the
    // panel's look has changed.
    const bool smallKeypad = ud->_smallKeypad;
    const bool hint = ud->_hint;
    pause(false);
    resumeRendering("settings popup");
    popup->onWillHide = [this, popup, smallKeypad, hint](bool) {
        UserData* ud = UserData::getInstance();
        // A panel whose look changed is built anew by makeButtonsOrGamePad.
        const bool padChanged = _padMode == 1 && ud->_smallKeypad != smallKeypad;
        // The keypad size matters in pad mode alone, while the hint button is part of both panels.
        // Changing the size in touch mode therefore keeps the panel.
        if (_controlPanel && (padChanged || ud->_hint != hint)) {
            // Held input is let go while the panel is still there, because the arrow pad and the
            // key listener go with it and could no longer report a release.
            releaseHeldInput();
            _controlPanel->removeFromParent();
            _controlPanel = nullptr;
        }
        // Runs even when the panel stays, since it also applies the other settings, such as the
        // repeat delay and the vibration.
        makeButtonsOrGamePad();
        showBanner();
        auto it = popup->results.find("reset");
        // The reset comes after the settings have been applied, so the emptied board is handled
        // under the new ones.
        if (it != popup->results.end() && it->second.asBool()) reset();
        return true;
    };
    // The clock starts again only when the popup is fully gone, not when it begins to close.
    popup->onHidden = [this](bool) { settingsPopupClosedLambda(); };
    popup->show(nullptr);
}

void GameScene::settingsPopupClosedLambda() {
    resume(false);
    pauseRendering("settings popup");
}

void GameScene::vibrate() {
    if (VibrationRule::shouldVibrate(_vibration, _padMode == 1, _vibrationInTouch))
        platform::JavaSide::vibrate(_vibrationMsec);
}

// Builds the touch mode panel around its own middle, with the tools at x -216, 0 and 216;
// makeButtonsOrGamePad then puts that middle at half the screen's width.
Node* GameScene::makeButtons() {
    Layer* panel = Layer::create();

    // Item 0 is the tool off, item 1 on: each shows the other look while pressed.
    auto makeToggle = [this](const std::string& frame, CursorType tool) -> MenuItemToggle* {
        // Drops the four characters of ".png" and adds the new ending: "button_x.png" becomes
        // "button_x_pressed.png".
        const std::string pressed = frame.substr(0, frame.size() - 4) + "_pressed.png";
        Sprite* offNormal = Sprite::createWithSpriteFrameName(frame);
        Sprite* offSelected = Sprite::createWithSpriteFrameName(pressed);
        Sprite* onNormal = Sprite::createWithSpriteFrameName(pressed);
        Sprite* onSelected = Sprite::createWithSpriteFrameName(frame);
        if (!offNormal || !offSelected || !onNormal || !onSelected) return nullptr;
        return MenuItemToggle::createWithCallback(
            [this, tool](Ref* sender) { toolToggleLambda(sender, tool); },
            MenuItemSprite::create(offNormal, offSelected, nullptr),
            MenuItemSprite::create(onNormal, onSelected, nullptr));
    };
    std::vector<MenuItem*> items;
    MenuItemToggle* cross = makeToggle("button_x.png", CursorType::X);
    MenuItemToggle* mark = makeToggle("button_question.png", CursorType::MARK);
    MenuItemToggle* fill = makeToggle("button_check.png", CursorType::FILL);
    MenuItem* undo = GamePadBuilder::button(
        "button_undo.png", "button_undo_pressed.png", [this](Ref* s) { undoButtonLambda(s); },
        Vec2(-268, 140));
    MenuItem* redo = GamePadBuilder::button(
        "button_redo.png", "button_redo_pressed.png", [this](Ref* s) { redoButtonLambda(s); },
        Vec2(-164, 140));
    const std::pair<MenuItem*, Vec2> placed[] = {{cross, Vec2(-216, 0)},
                                                 {mark, Vec2(0, 0)},
                                                 {fill, Vec2(216, 0)},
                                                 {undo, Vec2(-268, 140)},
                                                 {redo, Vec2(-164, 140)}};
    for (const auto& p : placed) {
        // A button whose frames are missing is left out, and the others keep their places.
        if (!p.first) continue;
        p.first->setPosition(p.second);
        items.push_back(p.first);
    }
    if (UserData::getInstance()->_hint) {
        MyResources* res = MyResources::getInstance();
        Label* hint = Label::createWithTTF(TTFConfig(res->getFontName(), 28), res->getString("hint"),
                                           Label::HAlign::CENTER, Size(180, 76));
        if (hint) {
            hint->setVerticalAlignment(Label::VAlign::CENTER);
            hint->setTextColor(Color4B(236, 233, 225, 255));
            MenuItemLabel* item = MenuItemLabel::create(hint, [this](Ref* s) { menuHintCallback(s); });
            item->setPosition(Vec2(216, 140));
            items.push_back(item);
        }
    }
    Menu* menu = Menu::createWithArray(items);
    menu->setPosition(Vec2::kZero);
    panel->addChild(menu, 1);

    _controlPanel = panel;
    // _pad keeps the current tool in touch mode as well, and boardTouchEndedLambda reads it from
    // there. The toggle below is set to match, so panel and tool agree from the start.
    _pad.setCursorType(CursorType::FILL);
    _touchState->resetCursor();
    if (fill) fill->setSelectedIndex(1);
    _boardTouchListener->setEnabled(true);
    return panel;
}

// The toggle has already flipped when this runs, so index 1 means that the tool was just chosen.
// The other toggles of the menu are then switched off, which leaves exactly one on.
void GameScene::toolToggleLambda(Ref* sender, CursorType tool) {
    if (auto* toggle = dynamic_cast<MenuItemToggle*>(sender)) {
        if (toggle->getSelectedIndex() == 1) {
            engine::log("mode: %d on", static_cast<int>(tool));
            _pad.setCursorType(tool);
            if (Node* menu = toggle->getParent()) {
                for (Node* child : menu->getChildren()) {
                    auto* other = dynamic_cast<MenuItemToggle*>(child);
                    if (other && other != toggle) other->setSelectedIndex(0);
                }
            }
        } else {
            // A tool cannot be switched off: tapping the current one keeps it.
            engine::log("mode: %d off", static_cast<int>(tool));
            toggle->setSelectedIndex(1);
        }
    }
    vibrate();
}

// Offers the touch to the paint state in the board's coordinates. An unclaimed touch stays free
// for other listeners and leaves the highlight as it was.
bool GameScene::boardTouchBeganLambda(Touch* touch) {
    bool claimed = _touchState->began(touch->getId(), _boardNode->convertToNodeSpace(touch->getLocation()));
    if (claimed) afterTouchStep();
    return claimed;
}

void GameScene::boardTouchMovedLambda(Touch* touch) {
    _touchState->moved(touch->getId(), _boardNode->convertToNodeSpace(touch->getLocation()));
    afterTouchStep();
}

// Touch-down and movement share this step, so both show the highlight and click in the same way.
// Nothing is painted yet; that waits until the finger is lifted.
void GameScene::afterTouchStep() {
    showHighlight(_touchState->highlight());
    if (_touchState->takeClick()) {
        MyResources::getInstance()->playClickSound();
        vibrate();
    }
}

void GameScene::boardTouchEndedLambda(Touch* touch) {
    // Lifting a finger other than the tracked one must not end the stroke.
    if (touch->getId() != _touchState->touchId()) return;
    // The whole stroke is worked out against the board as it stood before, then painted, so the
    // cells it changes early do not influence those that follow.
    std::vector<TouchPaintState::Paint> paints =
        _touchState->ended(touch->getId(), _boardNode->convertToNodeSpace(touch->getLocation()),
                           _session.board(), _pad.cursorType(), _session.overwriteWithoutToggle());
    for (const TouchPaintState::Paint& p : paints) fillRect(p.column, p.row, p.type, p.toggle);
    // A solved board is cleared on the next frame, so the save below still runs as usual and
    // clear() removes the stored board afterwards.
    showResultIfSolved();
    showHighlight(_touchState->highlight());
    // A tap on a clue or a stroke that changed nothing keeps the history (and its redo steps).
    if (_session.saveBoardInHistoryIfChanged()) saveBoardInUserData();
}

// A cancelled stroke paints nothing and makes no history step; just the highlight is brought up to
// date.
void GameScene::boardTouchCancelledLambda(Touch* touch) {
    _touchState->cancelled(touch->getId(), _boardNode->convertToNodeSpace(touch->getLocation()));
    showHighlight(_touchState->highlight());
}

// ---- Hints and the banner ----

void GameScene::showBanner() {
    GooglePlayAds::getInstance()->showBanner();
}

void GameScene::hideBanner() {
    GooglePlayAds::getInstance()->hideBanner();
}

// Offers a hint in return for a video, or explains why there is none. The clock stands still
// during the popup or the video, and each way out starts it again.
void GameScene::menuHintCallback(Ref*) {
    GoogleAnalytics* ga = GoogleAnalytics::getInstance();
    ga->logEvent("Hint:Clicked");
    if (_hintVideoPending) return;
    MyResources* res = MyResources::getInstance();
    GooglePlayAds* ads = GooglePlayAds::getInstance();
    // The callbacks carry this copy because they may run after the screen has been destroyed, when
    // reading a member would already be an error.
    std::shared_ptr<bool> alive = _alive;
    // Told before any video: a video watched for nothing would be lost on the player.
    const bool candidate = HintPicker::hasCandidate(
        _session.board(), *_solution, [this](int c, int r) { return _hintMarks[r][c] != nullptr; });
    // Two cases share this popup: with nothing left to hint the text is "hint_nothing", and with a
    // candidate but no video ready it is "hint_msg_no".
    if (!candidate || !ads->isAdsReceived(AdsInterface::REWARDED)) {
        pause(false);
        resumeRendering("hint popup");
        auto hintPopupClosedLambda = [this, alive](bool) {
            if (!*alive) return;
            resume(false);
            pauseRendering("hint popup");
        };
        Popup* popup = Popup::createWithText(res->getString(candidate ? "hint_msg_no" : "hint_nothing"),
                                             res->getString("hint"), PopupButtons::OK);
        if (popup) {
            popup->onHidden = hintPopupClosedLambda;
            popup->show(nullptr);
        } else {
            // Without a popup nobody would close it, so the closing step runs at once and the
            // clock does not stay stopped.
            hintPopupClosedLambda(true);
        }
        ga->logEvent(candidate ? "Hint:NotReady" : "Hint:Nothing");
        return;
    }
    pause(false);
    resumeRendering("hint video");
    // The flag and the callback are both in place before showAds, so a result reported during that
    // call is handled too.
    _hintVideoPending = true;
    ads->rewardedCallback = [this, alive](bool rewarded) {
        // The order matters: the flag on the right is a member and may be read only while the
        // screen is alive. Clearing it on the next line makes a second report do nothing.
        if (!*alive || !_hintVideoPending) return;
        _hintVideoPending = false;
        if (rewarded) {
            const bool shown = showNextHint();
            GoogleAnalytics::getInstance()->logEvent(shown ? "Hint:Shown" : "Hint:Nothing");
        } else {
            GoogleAnalytics::getInstance()->logEvent("Hint:Cancel");
        }
        // Reached for a watched and for a cancelled video alike, which balances the pause and the
        // resume made before the video.
        resume(false);
        pauseRendering("hint video");
    };
    ads->showAds(AdsInterface::REWARDED);
}

// Picks a cell, puts its badge on the grid and records it, so the next pick passes over that cell
// and painting it takes the badge away. False means that no cell was left or the badge had no
// frame.
bool GameScene::showNextHint() {
    std::optional<HintPicker::Hint> hint = HintPicker::pick(
        _session.board(), *_solution, [this](int c, int r) { return _hintMarks[r][c] != nullptr; });
    if (!hint) return false;
    Sprite* badge = Sprite::createWithSpriteFrameName(HintPicker::frameName(hint->badge));
    if (!badge) return false;
    badge->setScale(HintPicker::badgeScale(_size));
    badge->setPosition(_cellNodes[_geometry.cellNodeIndex(hint->column, hint->row)]->getPosition());
    // At 11 the badge lies above the cell overlays, which are added at 1.
    _gridLayer->addChild(badge, 11);
    setHintMark(hint->column, hint->row, badge);
    return true;
}

// ---- Game pad and keyboard ----

void GameScene::makeButtonsOrGamePad() {
    const Size vs = Director::getInstance()->getVisibleSize();
    UserData* ud = UserData::getInstance();
    // Called from init and whenever the settings popup closes. The settings are applied anew on
    // each call, while a panel is built only if there is none.
    _padDelay = ud->_padDelay;
    _pad.setDelay(_padDelay);
    setVibration(ud->_vibration, VibrationRule::durationMs(ud->_vibrationIntensity), ud->_vibrationInTouch);
    setOverwriteWithoutToggle(ud->_overwriteWithoutToggle);
    setEndsWithX(ud->_endsWithX);

    const int oldMode = _padMode;
    const int newMode = ud->_padMode ? 1 : 0;
    // Held pad input ends while the pad is still the mode (the release looks at it).
    if (_controlPanel && oldMode != newMode) releaseHeldInput();
    _padMode = newMode;
    // A panel of the other mode is dropped here, which makes the branches below build the right
    // one.
    if (_controlPanel && oldMode != _padMode) {
        _controlPanel->removeFromParent();
        _controlPanel = nullptr;
    }
    if (_padMode == 0) {
        // The height is counted from the top of a screen 1136 high: at 1136 the panel lands at 86,
        // and at 1280 it rises to 230.
        if (!_controlPanel) addChild(makeButtons(), 1);
        // 86 points stay free at the bottom for the banner.
        _controlPanel->setPosition(Vec2(vs.width / 2, vs.height - 1136 + 86));
        if (UIHelper::GetScreenStyle() != ScreenStyle::NORMAL)
            UIHelper::SetAnchor(_controlPanel, ScreenAnchor::BOTTOM);
    } else {
        if (!_controlPanel) addChild(makeGamePad(), 1);
        // Centres the pad by its width: 720 on a screen of 720 starts at x 0, and on one of 800 at
        // 40. A notched screen lifts it by the margin as well.
        Vec2 position((vs.width - _controlPanel->getContentSize().width) / 2, 101);
        if (UIHelper::GetScreenStyle() == ScreenStyle::NOTCHED) position.y += UIHelper::GetMarginIPhoneX();
        _controlPanel->setPosition(position);
    }
}

// Builds the arrow pad on the left and the tool, undo and redo buttons on the right. If the
// triangle's frame is missing, those buttons are left out, while the arrows and the keyboard still
// work.
Node* GameScene::makeGamePad() {
    UserData* ud = UserData::getInstance();
    MyResources* res = MyResources::getInstance();
    const float keypadScale = ud->_smallKeypad ? 0.8f : 1.f;

    GamePadBuilder::ArrowPad arrowPad =
        GamePadBuilder::arrowPad(keypadScale, [this](PadInput::ArrowDir direction, bool press) {
            handleArrowButton(direction, press ? KeyEvent::PRESS : KeyEvent::RELEASE);
        });
    Node* panel = arrowPad.panel;
    // Gives _pad the means to let go of a finger that is still on the arrows.
    _pad.setReleasePadTouch(arrowPad.release);

    Sprite* triangle = Sprite::createWithSpriteFrameName("triangle_pad_mode.png");
    if (triangle) {
        triangle->setPosition(Vec2(538, 163.5f));
        // The buttons are children of the triangle, so the small keypad shrinks them and the
        // distances between them together.
        triangle->setScale(keypadScale);
        // A tool here is active while its button is down, so press and release both go to
        // handleFillButton, the same entry that the pad handler's own calls use.
        auto hold = [this](const char* frame, const char* pressed, CursorType tool, const Vec2& at) {
            return GamePadBuilder::holdButton(
                frame, pressed, [this, tool](Ref*) { handleFillButton(tool, KeyEvent::PRESS); },
                [this, tool](Ref*) { handleFillButton(tool, KeyEvent::RELEASE); }, at);
        };
        std::vector<MenuItem*> holds;
        for (MenuItem* item :
             {hold("button_question.png", "button_question_pressed.png", CursorType::MARK, Vec2(113, 178)),
              hold("button_check.png", "button_check_pressed.png", CursorType::FILL, Vec2(206, 20)),
              hold("button_x.png", "button_x_pressed.png", CursorType::X, Vec2(20, 20))})
            if (item) holds.push_back(item);
        Menu* holdMenu = Menu::createWithArray(holds);
        holdMenu->setPosition(Vec2::kZero);
        triangle->addChild(holdMenu);

        // Undo and redo wait while a tool is held: the stroke is not in the history yet.
        auto undo = [this](Ref* s) {
            if (_pad.cursorType() == CursorType::NONE) undoButtonLambda(s);
        };
        auto redo = [this](Ref* s) {
            if (_pad.cursorType() == CursorType::NONE) redoButtonLambda(s);
        };
        std::vector<MenuItem*> history;
        for (MenuItem* item :
             {GamePadBuilder::button("button_undo.png", "button_undo_pressed.png", undo, Vec2(-23, 221)),
              GamePadBuilder::button("button_redo.png", "button_redo_pressed.png", redo, Vec2(249, 221))})
            if (item) history.push_back(item);
        Menu* historyMenu = Menu::createWithArray(history);
        historyMenu->setPosition(Vec2::kZero);
        triangle->addChild(historyMenu);
        panel->addChild(triangle);
    }

    if (ud->_hint) {
        Label* hint = Label::createWithTTF(TTFConfig(res->getFontName(), 28), res->getString("hint"),
                                           Label::HAlign::CENTER, Size(120, 76));
        if (hint) {
            hint->setVerticalAlignment(Label::VAlign::CENTER);
            hint->setTextColor(Color4B(236, 233, 225, 255));
            MenuItemLabel* item = MenuItemLabel::create(hint, [this](Ref* s) { menuHintCallback(s); });
            item->setPosition(UIHelper::GetScreenStyle() == ScreenStyle::NORMAL ? Vec2(670, 210)
                                                                                : Vec2(660, 365));
            Menu* menu = Menu::create(item);
            menu->setPosition(Vec2::kZero);
            panel->addChild(menu);
        }
    }

    _controlPanel = panel;
    _pad.reset(_size);
    _moveCursor(-1, -1, true);
    // The grid ignores fingers while the pad is in use; makeButtons switches it on again.
    _boardTouchListener->setEnabled(false);

    // The listener is bound to the panel and not to the screen, so keys drive the pad just as long
    // as this panel exists.
    GamePadBuilder::addKeyListener(
        panel, [this](int code) { keyPressedLambda(code); }, [this](int code) { keyReleasedLambda(code); });
    return panel;
}

// _pad decides when a step is due and calls back into arrowStep for it.
void GameScene::handleArrowButton(ArrowDir direction, KeyEvent event) {
    _pad.handleArrow(direction, event, [this](ArrowDir d) { arrowStep(d); });
}

void GameScene::arrowStep(ArrowDir direction) {
    _pad.arrowStep(direction);
}

// When _pad answers true, the board goes into the history and into storage as one step, and only
// then is it checked for being solved. On false nothing is saved or checked.
void GameScene::handleFillButton(CursorType type, KeyEvent event) {
    if (!_pad.handleFill(type, event)) return;
    saveBoardInHistory();
    showResultIfSolved();
}

// A press that _pad does not count is dropped before drawing is resumed, so resumes match counted
// presses and each can be ended by exactly one release.
void GameScene::keyPressedLambda(int keyCode) {
    if (!_pad.pressKey(keyCode)) return;
    resumeRendering("keyboard");
    keyAction(keyCode, KeyEvent::PRESS);
}

void GameScene::keyReleasedLambda(int keyCode) {
    if (!_pad.releaseKey(keyCode)) return;
    // The action runs before drawing may pause, so what the release changes still falls in the
    // time when drawing is held on.
    keyAction(keyCode, KeyEvent::RELEASE);
    pauseRendering("keyboard");
}

void GameScene::keyAction(int keyCode, KeyEvent event) {
    _pad.keyAction(keyCode, event);
}

// Ends whatever the pad or the keyboard still holds, before a popup, a change of panel or a clear.
// In touch mode it does nothing. releaseHeld returns how many counted presses it ended: with two
// keys down, the loop calls pauseRendering twice.
void GameScene::releaseHeldInput() {
    if (_padMode != 1) return;
    // Each counted press held drawing on; its forced release ends that reason.
    for (int held = _pad.releaseHeld(); held > 0; --held) pauseRendering("keyboard");
}
