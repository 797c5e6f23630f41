#include "Classes/GameScene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "Classes/CellRule.h"
#include "Classes/GoogleAnalytics.h"
#include "Classes/MyMenuItemSprite.h"
#include "Classes/MyResources.h"
#include "Classes/PackageScene.h"
#include "Classes/PuzzleFacts.h"
#include "Classes/PuzzleProgress.h"
#include "Classes/ResultPopup.h"
#include "Classes/ScreenHooks.h"
#include "Classes/TitleScene.h"
#include "Classes/UIHelper.h"
#include "Classes/UserData.h"
#include "Classes/VibrationRule.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/Transition.h"
#include "engine/Value.h"
#include "platform/JavaSide.h"

using namespace engine;

namespace {

const Color4B kGridColor(65, 91, 114, 255);
const Color4B kSeparatorColor(71, 113, 148, 255);
const Color4B kBarColor(245, 118, 75, 64);

int64_t monotonicMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

PlayClock::Now& playClockSource() {
    static PlayClock::Now* source = new PlayClock::Now(monotonicMicros);  // lives to the process end
    return *source;
}

const char* trueFalse(bool b) { return b ? "true" : "false"; }

// A plain container placed by its anchor (layers are placed by their corner otherwise).
Layer* makeAnchoredLayer(const Size& size, const Vec2& anchor) {
    Layer* layer = Layer::create();
    layer->setContentSize(size);
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setAnchorPoint(anchor);
    return layer;
}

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

GameScene::GameScene()
    : _playClock(playClockSource()),
      _padRepeat(
          [this](float delay, std::function<void()> call) {
              runAction(Sequence::create(DelayTime::create(delay), CallFunc::create(std::move(call))));
          },
          [this](PadInput::ArrowDir d) { handleArrowButton(static_cast<ArrowDir>(d), KeyEvent::REPEAT); }) {}

void GameScene::setPlayClockSource(PlayClock::Now now) { playClockSource() = now ? std::move(now) : monotonicMicros; }

GameScene::~GameScene() {
    if (_image) _image->release();
    if (_boardTouchListener) _boardTouchListener->release();
}

bool GameScene::init(const std::string& pkgName, const std::string& puzzleName, const std::string& title,
                     Image* image) {
    if (!LayerColor::initWithColor(Color4B(37, 41, 50, 255))) return false;
    _pkgName = pkgName;
    _puzzleName = puzzleName;
    _title = title;
    if (image) {
        image->retain();
        _image = image;
    }
    if (!parseImage()) return false;

    Director* director = Director::getInstance();
    const float visibleHeight = director->getVisibleSize().height;
    const float ratio = director->getOpenGLView() && visibleHeight > 0
                            ? director->getOpenGLView()->getFrameSize().height / visibleHeight
                            : 1.f;
    _lineWidth = BoardGeometry::lineWidthFor(_size, ratio);

    UserData::getInstance()->setCurrentPlayingGame(_pkgName, _puzzleName);
    makeNavigationBar();
    if (!_naviBar) return false;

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
    if (_colHintsUnderSettings) _settingsItem->setPosition(Vec2(50, -47));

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
    menu->setPosition(Vec2::ZERO);
    bar->addChild(menu);

    // The title stays hidden until the puzzle has been cleared once.
    const bool cleared =
        PuzzleProgress::entryOf(UserData::getInstance()->loadDataForPkg(_pkgName), _puzzleName).cleared;
    Label* label = Label::createWithTTF(TTFConfig(res->getFontName(), 40), cleared ? _title : "???",
                                        Label::HAlign::CENTER);
    if (!label) return;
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
    _playClock.start();
    GoogleAnalytics::getInstance()->setScreenName("/game/" + _pkgName + "/" + _puzzleName);
}

void GameScene::onExit() {
    LayerColor::onExit();
    // Pending repeats and held keys end with the screen.
    _padRepeat.releaseAll();
}

bool GameScene::parseImage() {
    // A shared puzzle is its code; every other package hands its picture.
    if (_pkgName == PuzzleFacts::kUserPuzzlesPackage) {
        _solution = PuzzleSolution::fromCode(_puzzleName);
        if (_solution) {
            std::vector<uint8_t> rgba = _solution->toRgba();
            auto* img = new Image();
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
    _board = Board(_size);
    _clueProgress.reset(new ClueProgress(_solution));
    return true;
}

Node* GameScene::makeBoard() {
    _geometry = BoardGeometry(_size, _lineWidth);
    if (!_geometry.isValid()) return nullptr;
    const BoardGeometry::Metrics& m = _geometry.metrics();
    const float L = _geometry.boardLength();
    engine::log("board size: %.2f x %.2f", L, L);

    Layer* root = makeAnchoredLayer(_geometry.rootSize(), Vec2(0, 1));

    LayerColor* grid = LayerColor::create(kGridColor, L, L);
    grid->setIgnoreAnchorPointForPosition(false);
    grid->setAnchorPoint(Vec2(0, 1));
    grid->setPosition(Vec2(m.leftMargin, L));
    root->addChild(grid, 0);

    Layer* gridLayer = makeAnchoredLayer(Size(L, L), Vec2(0, 1));
    gridLayer->setPosition(Vec2(m.leftMargin, L));

    // Background cells, rows from the bottom: the grid lines are the gaps between them.
    _cellNodes.clear();
    _cellNodes.reserve(_size * _size);
    const std::string cellFrame = _cellPrefix + ".png";
    for (int y = 0; y < _size; ++y) {
        const int row = _size - 1 - y;
        for (int c = 0; c < _size; ++c) {
            Sprite* cell = Sprite::createWithSpriteFrameName(cellFrame);
            if (!cell) {
                engine::log("makeBoard(): no frame %s", cellFrame.c_str());
                return nullptr;
            }
            cell->setPosition(_geometry.cellCenter(c, row));
            cell->setTag(BoardGeometry::cellTag(c, row));
            _cellNodes.push_back(cell);
            gridLayer->addChild(cell, 0);
        }
    }

    auto addSeparator = [&](const Rect& r) {
        LayerColor* sep = LayerColor::create(kSeparatorColor, r.size.width, r.size.height);
        sep->setPosition(r.origin);
        gridLayer->addChild(sep, 10, -1);
    };
    for (const Rect& r : _geometry.verticalSeparators()) addSeparator(r);
    for (const Rect& r : _geometry.horizontalSeparators()) addSeparator(r);

    Size colBar = _geometry.columnBarSize(false);
    LayerColor* columnBar = LayerColor::create(kBarColor, colBar.width, colBar.height);
    columnBar->setVisible(false);
    gridLayer->addChild(columnBar, 20, -1);
    Size rowBarSize = _geometry.rowBarSize();
    LayerColor* rowBar = LayerColor::create(kBarColor, rowBarSize.width, rowBarSize.height);
    rowBar->setIgnoreAnchorPointForPosition(false);
    rowBar->setAnchorPoint(_geometry.rowBarAnchor());
    rowBar->setVisible(false);
    gridLayer->addChild(rowBar, 20, -1);

    Node* frame = MyResources::getInstance()->createScale9Sprite(_cellPrefix + "_cursor.png",
                                                                 Size(m.cursorFrame, m.cursorFrame));
    if (!frame) return nullptr;
    frame->setAnchorPoint(Vec2(0, 0));
    frame->setVisible(false);
    gridLayer->addChild(frame, 30, -1);

    _columnBar = columnBar;
    _rowBar = rowBar;
    _cursorFrame = frame;
    _moveCursor = [this](int column, int row, bool cursor) { moveCursor(column, row, cursor); };

    // The grid's listener: created here, switched on by the tool panel in touch mode.
    _touchState = std::make_shared<TouchPaintState>(_geometry);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, Event*) { return boardTouchBeganLambda(t); };
    listener->onTouchMoved = [this](Touch* t, Event*) { boardTouchMovedLambda(t); };
    listener->onTouchEnded = [this](Touch* t, Event*) { boardTouchEndedLambda(t); };
    listener->onTouchCancelled = [this](Touch* t, Event*) { boardTouchCancelledLambda(t); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, gridLayer);
    listener->setEnabled(false);
    listener->retain();
    if (_boardTouchListener) _boardTouchListener->release();
    _boardTouchListener = listener;

    root->addChild(gridLayer, 20);
    _gridLayer = gridLayer;

    _maxRowClueWidth = 0;
    for (int r = 0; r < _size; ++r) makeRowClue(root, r);
    engine::log("max left lb width: %.2f  /  left margin: %.2f", _maxRowClueWidth, m.leftMargin);
    for (int c = 0; c < _size; ++c) makeColumnClue(root, c);

    if (_colHintsOverflow) {
        Size tall = _geometry.columnBarSize(true);
        columnBar->changeWidthAndHeight(tall.width, tall.height);
    }

    Vec2 position = _geometry.rootPosition(Director::getInstance()->getVisibleSize());
    root->setPosition(position + BoardGeometry::deviceNudge(_size, currentDevice()));
    _boardNode = root;
    return root;
}

BoardGeometry::Device GameScene::currentDevice() {
    BoardGeometry::Device d;
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        d.frameWidth = static_cast<int>(view->getFrameSize().width);
        d.frameHeight = static_cast<int>(view->getFrameSize().height);
    }
    d.manufacturer = [] { return platform::JavaSide::getManufacturer(); };
    d.model = [] { return platform::JavaSide::getModel(); };
    d.realWidth = [] { return platform::JavaSide::getScreenRealWidth(); };
    d.realHeight = [] { return platform::JavaSide::getScreenRealHeight(); };
    return d;
}

void GameScene::makeRowClue(Node* root, int row) {
    const BoardGeometry::Metrics& m = _geometry.metrics();
    MyResources* res = MyResources::getInstance();
    LineClues::Text text = LineClues::rowText(_solution->rowClue(row));
    _rowHintRanges[row] = text.ranges;
    Label* label =
        Label::createWithTTF(TTFConfig(res->getNumFontName(), m.clueFontSize), text.text,
                             Label::HAlign::RIGHT, Size((m.leftMargin - m.clueInset) + 120, m.clueStrip + 5));
    if (!label) return;
    label->setVerticalAlignment(Label::VAlign::CENTER);
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setPosition(Vec2(-120, m.clueStrip / 2 - 1));
    _rowHintLabels[row] = label;
    colorLine(label, _solution->rowClue(row), text.ranges, _clueProgress->rowState(row), row);

    // The plate reaches from just left of the first number to the grid.
    float firstX = m.leftMargin + 120;
    if (!text.ranges.empty())
        if (Sprite* letter = label->getLetter(text.ranges.front().first)) firstX = letter->getPosition().x;
    const float width = m.clueInset + (m.leftMargin + 120 - firstX) + 0.4f * m.clueFontSize;
    _maxRowClueWidth = std::max(_maxRowClueWidth, width);

    Layer* container = makeAnchoredLayer(Size(m.leftMargin, m.clueStrip), Vec2(0, 0.5f));
    container->setPosition(_geometry.rowClueContainerPosition(row));
    container->addChild(label, 1);
    if (Node* plate = res->createScale9Sprite(_cellPrefix + "_number_h_bg.png", Size(width, m.clueStrip))) {
        plate->setAnchorPoint(Vec2(0, 0.5f));
        plate->setPosition(Vec2(m.leftMargin - width, m.clueStrip / 2));
        container->addChild(plate, 0);
    }
    root->addChild(container, 10);
}

void GameScene::makeColumnClue(Node* root, int column) {
    const BoardGeometry::Metrics& m = _geometry.metrics();
    MyResources* res = MyResources::getInstance();
    LineClues::Text text = LineClues::columnText(_solution->columnClue(column));
    _colHintRanges[column] = text.ranges;
    Label* label = Label::createWithTTF(TTFConfig(res->getNumFontName(), m.clueFontSize), text.text,
                                        Label::HAlign::CENTER, Size(m.clueStrip + 30, m.topMargin + 160));
    if (!label) return;
    label->setVerticalAlignment(Label::VAlign::BOTTOM);
    label->setAnchorPoint(Vec2(0.5f, 0));
    label->setPosition(Vec2(m.clueStrip / 2, m.columnClueY));
    _colHintLabels[column] = label;
    colorLine(label, _solution->columnClue(column), text.ranges, _clueProgress->columnState(column), column);

    float top = 0;
    for (int i = 0; i < label->getStringLength(); ++i)
        if (Sprite* letter = label->getLetter(i)) top = std::max(top, letter->getPosition().y);
    const float height = top + m.clueFontSize;
    if (height > m.topMargin + 5) _colHintsOverflow = true;
    // The last columns' clues run under the settings button.
    if (column >= _size - 4 && height > m.topMargin + 20) _colHintsUnderSettings = true;

    Node* plate = res->createScale9Sprite(_cellPrefix + "_number_v_bg.png", Size(m.clueStrip, height));
    if (!plate) {
        plate = Node::create();
        plate->setContentSize(Size(m.clueStrip, height));
        plate->setAnchorPoint(Vec2(0.5f, 0.5f));
    }
    plate->setPosition(_geometry.columnClueCenter(column, height));
    plate->addChild(label);
    root->addChild(plate, 10);
}

void GameScene::colorLine(Label* label, const LineClues::Clue& clue, const LineClues::Ranges& ranges,
                          const LineCheck::Result& state, int lineIndex) {
    if (!label) return;
    for (size_t i = 0; i < clue.size() && i < ranges.size(); ++i) {
        const bool done = i < state.numberDone.size() && state.numberDone[i];
        const Color3B color = LineClues::color(clue[i], lineIndex, done);
        for (int letter = ranges[i].first; letter < ranges[i].second; ++letter)
            if (Sprite* sprite = label->getLetter(letter)) sprite->setColor(color);
    }
}

void GameScene::updateHintLabelColor(int column, int row) {
    if (!_clueProgress) return;
    _clueProgress->update(_board, column, row, _endsWithX);
    for (int r = (row < 0 ? 0 : row); r < (row < 0 ? _size : row + 1); ++r)
        colorLine(_rowHintLabels[r], _solution->rowClue(r), _rowHintRanges[r], _clueProgress->rowState(r), r);
    for (int c = (column < 0 ? 0 : column); c < (column < 0 ? _size : column + 1); ++c)
        colorLine(_colHintLabels[c], _solution->columnClue(c), _colHintRanges[c],
                  _clueProgress->columnState(c), c);
}

void GameScene::setEndsWithX(bool on) {
    if (_endsWithX == on) return;
    _endsWithX = on;
    updateHintLabelColor(-1, -1);
}

void GameScene::moveCursor(int column, int row, bool cursor) {
    const bool columnIn = column >= 0 && column < _size;
    // The row bar follows the column's validity: callers pass a valid row with a valid column.
    _columnBar->setVisible(columnIn);
    if (columnIn) _columnBar->setPosition(_geometry.columnBarPosition(column));
    _rowBar->setVisible(columnIn);
    if (columnIn) _rowBar->setPosition(_geometry.rowBarPosition(row));
    if (!cursor) return;
    const bool inside = columnIn && row >= 0 && row < _size;
    _cursorFrame->setVisible(inside);
    if (inside) {
        Rect r = _geometry.cursorFrame(column, row);
        _cursorFrame->setPosition(r.origin);
        _cursorFrame->setContentSize(r.size);
    }
}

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

bool GameScene::fillRect(int column, int row, CursorType type, bool toggle) {
    const int before = _board.cell(column, row);
    CellRule::Outcome out = CellRule::apply(_board, column, row, type, toggle, _overwriteWithoutToggle);
    if (_board.cell(column, row) != before) _changedSinceWrite = true;
    if (out.overlayRemoved || (out.overlayAdded && before != 0)) {
        if (Sprite* old = _cellSprites[row][column]) _gridLayer->removeChild(old);
        _cellSprites[row][column] = nullptr;
    }
    if (out.overlayAdded) {
        const char* suffix = overlaySuffix(out.value);
        Sprite* overlay = suffix ? Sprite::createWithSpriteFrameName(_cellPrefix + suffix) : nullptr;
        if (overlay) {
            overlay->setPosition(_cellNodes[_geometry.cellNodeIndex(column, row)]->getPosition());
            if (_puzzleName == PuzzleFacts::kRedPuzzle && (out.value == 1 || out.value == 2)) {
                overlay->setGLProgram(MyResources::getInstance()->getInvertShader());
                overlay->setColor(PuzzleFacts::kRedPuzzleColor);
            }
            _gridLayer->addChild(overlay, 1);
        } else {
            engine::log("fillRect(): no overlay frame for %d", out.value);
        }
        _cellSprites[row][column] = overlay;
    }
    updateHintLabelColor(column, row);
    removeHintMark(column, row);
    return out.overlayAdded;
}

void GameScene::setHintMark(int column, int row, Node* mark) {
    if (!_board.contains(column, row)) return;
    removeHintMark(column, row);
    _hintMarks[row][column] = mark;
}

void GameScene::removeHintMark(int column, int row) {
    if (!_board.contains(column, row)) return;
    if (Node* mark = _hintMarks[row][column]) mark->removeFromParent();
    _hintMarks[row][column] = nullptr;
}

void GameScene::saveBoardInHistory() {
    _history.push(_board);
    saveBoardInUserData();
}

void GameScene::loadBoard(const Board::SnapshotBytes& snapshot) {
    // Each differing cell takes the snapshot's value directly, so the board equals the snapshot
    // whatever the overwrite setting says.
    for (const Board::CellChange& change : _board.differences(snapshot)) {
        const int before = _board.cell(change.column, change.row);
        const int target = change.value;
        if (target < 0 || target > 3) continue;
        if (before != 0) fillRect(change.column, change.row, CursorType::NONE, true);
        if (target != 0) fillRect(change.column, change.row, static_cast<CursorType>(target), true);
    }
}

void GameScene::undoButtonLambda(Ref*) {
    engine::log("undo _historyIndex: %d _boardHistory.size(): %lu", _history.index(),
                static_cast<unsigned long>(_history.size()));
    if (Board::Snapshot s = _history.undo()) loadBoard(*s);
    vibrate();
}

void GameScene::redoButtonLambda(Ref*) {
    engine::log("redo _historyIndex: %d _boardHistory.size(): %lu", _history.index(),
                static_cast<unsigned long>(_history.size()));
    if (Board::Snapshot s = _history.redo()) loadBoard(*s);
    vibrate();
}

void GameScene::reset() {
    engine::log("reset()");
    for (int r = 0; r < _size; ++r)
        for (int c = 0; c < _size; ++c)
            if (_board.cell(c, r) != 0) fillRect(c, r, CursorType::NONE, true);
    for (int r = 0; r < _size; ++r)
        for (int c = 0; c < _size; ++c) removeHintMark(c, r);
    _history.restart(_board);
    _playClock.reset();
    // The emptied board and the zeroed time must reach the stored copy when the screen is left,
    // although the history index is back at 0.
    _changedSinceWrite = true;
    saveBoardInUserData();
}

bool GameScene::needsSave() const { return !_solved && _changedSinceWrite; }

void GameScene::saveBoardInUserData() {
    engine::log("saveBoardInUserData() solved: %s", trueFalse(_solved));
    if (!needsSave()) return;
    UserData* ud = UserData::getInstance();
    ud->saveBoard(_pkgName, _puzzleName, _board);
    pause(false);
    resume(false);
    ValueMap& data = ud->loadDataForPkg(_pkgName);
    PuzzleProgress::Entry entry = PuzzleProgress::entryOf(data, _puzzleName);
    entry.playTime = _playClock.playTime();
    PuzzleProgress::setEntry(data, _puzzleName, entry);
    ud->saveDataForPkg(_pkgName, data);
    ud->setLastPlayedGame(_pkgName, _puzzleName, _title);
    _changedSinceWrite = false;
}

void GameScene::loadSavedBoard() {
    UserData* ud = UserData::getInstance();
    ValueMap& data = ud->loadDataForPkg(_pkgName);
    if (PuzzleProgress::hasEntry(data, _puzzleName)) {
        _playClock.setPlayTime(PuzzleProgress::entryOf(data, _puzzleName).playTime);
    } else {
        PuzzleProgress::setEntry(data, _puzzleName, PuzzleProgress::Entry());
        ud->saveDataForPkg(_pkgName, data);
    }

    for (int r = 0; r < _size; ++r)
        for (int c = 0; c < _size; ++c) {
            if (_board.cell(c, r) != 0) fillRect(c, r, CursorType::NONE, true);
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
                    if (v != _board.cell(c, r) && v >= 1 && v <= 3)
                        fillRect(c, r, static_cast<CursorType>(v), true);
                }
        }
        if (_board.isEmpty()) {
            _playClock.setPlayTime(0);
            engine::log("board is empty");
        }
    }
    engine::log("loadSavedBoard() _playTime: %d msec", _playClock.playTime());
    _history.restart(_board);
    // What is on the board now is what is stored.
    _changedSinceWrite = false;
}

void GameScene::pause(bool toBackground) {
    if (toBackground) saveBoardInUserData();
    _playClock.pause();
}

void GameScene::resume(bool /*fromBackground*/) { _playClock.resume(); }

void GameScene::showResultIfSolved() {
    if (!isSolved()) return;
    if (_padMode == 1) _cursorType = CursorType::NONE;
    // The bookkeeping runs on the next frame, and only if nothing has unsolved the board since.
    runAction(CallFunc::create([this] {
        if (isSolved()) clear();
        _padRepeat.releaseAll();
    }));
}

void GameScene::clear() {
    if (_solved) return;
    _solved = true;
    releaseHeldInput();
    pause(false);  // for good
    if (_playClock.playTime() < 1) {
        ENGINE_ASSERT(false, "_playTime > 0");
        _playClock.setPlayTime(1);
    }
    const int playTime = _playClock.playTime();
    UserData* ud = UserData::getInstance();
    ud->removeSavedBoard(_pkgName, _puzzleName);

    ValueMap& data = ud->loadDataForPkg(_pkgName);
    PuzzleProgress::Entry entry = PuzzleProgress::entryOf(data, _puzzleName);
    if (PuzzleProgress::recordClear(entry, playTime)) engine::log("clear(): new best %d msec", playTime);
    PuzzleProgress::setEntry(data, _puzzleName, entry);
    ud->saveDataForPkg(_pkgName, data);
    ud->setLastPlayedGame(_pkgName, "", "");

    if (ResultPopup* popup = ResultPopup::create(_puzzleName, _title, _image, playTime)) {
        popup->onHidden = [this](bool) { back(); };
        popup->show(nullptr);
    } else {
        engine::log("clear(): no result popup");
    }

    char time[16];
    std::snprintf(time, sizeof time, "%d", playTime);
    GoogleAnalytics::getInstance()->logEvent(
        "Clear:" + _pkgName + "/" + _puzzleName,
        {{"time", time},
         {"lang", MyResources::getInstance()->getLocaleCode()},
         {"bgm", trueFalse(ud->_bgm)},
         {"sfx", trueFalse(ud->_sfx)},
         {"pad", trueFalse(ud->_padMode)},
         {"btr", trueFalse(ud->_batterySaving)}});
}

void GameScene::back() {
    Scene* next = nullptr;
    if (_pkgName == PuzzleFacts::kUserPuzzlesPackage) {
        next = screenHooks::createUserPuzzlesScene();
    } else {
        next = PackageScene::createScene(_pkgName);
    }
    if (!next) next = TitleScene::createScene();
    if (next) Director::getInstance()->replaceScene(TransitionSlideInL::create(0.2f, next));
}

void GameScene::menuBackCallback(Ref*) {
    saveBoardInUserData();
    back();
}

void GameScene::menuShowSettingsCallback(Ref*) {
    // The in-game settings popup comes with the settings screens; the pad must not stay held.
    releaseHeldInput();
    engine::log("menuShowSettingsCallback()");
}

void GameScene::vibrate() {
    if (VibrationRule::shouldVibrate(_vibration, _padMode == 1, _vibrationInTouch))
        platform::JavaSide::vibrate(_vibrationMsec);
}

Node* GameScene::makeButtons() {
    Layer* panel = Layer::create();

    // Item 0 is the tool off, item 1 on: each shows the other look while pressed.
    auto makeToggle = [this](const std::string& frame, CursorType tool) -> MenuItemToggle* {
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
    auto makeButton = [](const std::string& frame, const std::string& pressed,
                         MenuItem::Callback callback) -> MenuItemSprite* {
        Sprite* normal = Sprite::createWithSpriteFrameName(frame);
        Sprite* selected = Sprite::createWithSpriteFrameName(pressed);
        if (!normal || !selected) return nullptr;
        return MenuItemSprite::create(normal, selected, std::move(callback));
    };

    std::vector<MenuItem*> items;
    MenuItemToggle* cross = makeToggle("button_x.png", CursorType::X);
    MenuItemToggle* mark = makeToggle("button_question.png", CursorType::MARK);
    MenuItemToggle* fill = makeToggle("button_check.png", CursorType::FILL);
    MenuItemSprite* undo =
        makeButton("button_undo.png", "button_undo_pressed.png", [this](Ref* s) { undoButtonLambda(s); });
    MenuItemSprite* redo =
        makeButton("button_redo.png", "button_redo_pressed.png", [this](Ref* s) { redoButtonLambda(s); });
    const std::pair<MenuItem*, Vec2> placed[] = {{cross, Vec2(-216, 0)},
                                                 {mark, Vec2(0, 0)},
                                                 {fill, Vec2(216, 0)},
                                                 {undo, Vec2(-268, 140)},
                                                 {redo, Vec2(-164, 140)}};
    for (const auto& p : placed) {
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
            // Hints step: menuHintCallback is wired here.
            MenuItemLabel* item = MenuItemLabel::create(hint, [](Ref*) {});
            item->setPosition(Vec2(216, 140));
            items.push_back(item);
        }
    }
    Menu* menu = Menu::createWithArray(items);
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu, 1);

    _controlPanel = panel;
    _cursorType = CursorType::FILL;
    _touchState->resetCursor();
    if (fill) fill->setSelectedIndex(1);
    _boardTouchListener->setEnabled(true);
    return panel;
}

void GameScene::toolToggleLambda(Ref* sender, CursorType tool) {
    if (auto* toggle = dynamic_cast<MenuItemToggle*>(sender)) {
        if (toggle->getSelectedIndex() == 1) {
            engine::log("mode: %d on", static_cast<int>(tool));
            _cursorType = tool;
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

bool GameScene::boardTouchBeganLambda(Touch* touch) {
    bool claimed = _touchState->began(touch->getId(), _boardNode->convertToNodeSpace(touch->getLocation()));
    if (claimed) afterTouchStep();
    return claimed;
}

void GameScene::boardTouchMovedLambda(Touch* touch) {
    _touchState->moved(touch->getId(), _boardNode->convertToNodeSpace(touch->getLocation()));
    afterTouchStep();
}

void GameScene::afterTouchStep() {
    showHighlight(_touchState->highlight());
    if (_touchState->takeClick()) {
        MyResources::getInstance()->playClickSound();
        vibrate();
    }
}

void GameScene::boardTouchEndedLambda(Touch* touch) {
    if (touch->getId() != _touchState->touchId()) return;
    std::vector<TouchPaintState::Paint> paints =
        _touchState->ended(touch->getId(), _boardNode->convertToNodeSpace(touch->getLocation()), _board,
                           _cursorType, _overwriteWithoutToggle);
    for (const TouchPaintState::Paint& p : paints) fillRect(p.column, p.row, p.type, p.toggle);
    showResultIfSolved();
    showHighlight(_touchState->highlight());
    // A tap on a clue or a stroke that changed nothing keeps the history (and its redo steps).
    if (_history.pushIfChanged(_board)) saveBoardInUserData();
}

void GameScene::boardTouchCancelledLambda(Touch* touch) {
    _touchState->cancelled(touch->getId(), _boardNode->convertToNodeSpace(touch->getLocation()));
    showHighlight(_touchState->highlight());
}

// ---- Game pad and keyboard ----

// What the direction pad's handlers share: the held touch, the held direction and the pressed
// looks by direction (entry 0 unused).
struct GameScene::PadTouch {
    Touch* touch = nullptr;
    ArrowDir held = ArrowDir::NONE;
    Sprite* pressed[5] = {};
};

void GameScene::makeButtonsOrGamePad() {
    const Size vs = Director::getInstance()->getVisibleSize();
    UserData* ud = UserData::getInstance();
    _padDelay = ud->_padDelay;
    _padRepeat.setDelay(_padDelay);
    setVibration(ud->_vibration, VibrationRule::durationMs(ud->_vibrationIntensity), ud->_vibrationInTouch);
    _overwriteWithoutToggle = ud->_overwriteWithoutToggle;
    setEndsWithX(ud->_endsWithX);

    const int oldMode = _padMode;
    const int newMode = ud->_padMode ? 1 : 0;
    // Held pad input ends while the pad is still the mode (the release looks at it).
    if (_controlPanel && oldMode != newMode) releaseHeldInput();
    _padMode = newMode;
    if (_controlPanel && oldMode != _padMode) {
        _controlPanel->removeFromParent();
        _controlPanel = nullptr;
    }
    if (_padMode == 0) {
        if (!_controlPanel) addChild(makeButtons(), 1);
        // 86 points stay free at the bottom for the banner.
        _controlPanel->setPosition(Vec2(vs.width / 2, vs.height - 1136 + 86));
        if (UIHelper::GetScreenStyle() != ScreenStyle::NORMAL) UIHelper::SetAnchor(_controlPanel, ScreenAnchor::BOTTOM);
    } else {
        if (!_controlPanel) addChild(makeGamePad(), 1);
        Vec2 position((vs.width - _controlPanel->getContentSize().width) / 2, 101);
        if (UIHelper::GetScreenStyle() == ScreenStyle::NOTCHED) position.y += UIHelper::GetMarginIPhoneX();
        _controlPanel->setPosition(position);
    }
}

Node* GameScene::makeGamePad() {
    UserData* ud = UserData::getInstance();
    MyResources* res = MyResources::getInstance();
    const float keypadScale = ud->_smallKeypad ? 0.8f : 1.f;

    Layer* panel = Layer::create();
    panel->setContentSize(Size(720, 327));

    Layer* dpad = Layer::create();
    dpad->setContentSize(Size(340, 327));
    dpad->setIgnoreAnchorPointForPosition(false);
    dpad->setAnchorPoint(Vec2(0.5f, 0.5f));
    dpad->setPosition(Vec2(171, 163.5f));
    dpad->setScale(keypadScale);

    auto pad = std::make_shared<PadTouch>();
    if (Sprite* arrows = Sprite::createWithSpriteFrameName("arrow.png")) {
        arrows->setPosition(Vec2(170, 163.5f));
        const struct {
            ArrowDir dir;
            const char* frame;
            Vec2 at;
        } looks[] = {{ArrowDir::UP, "arrow_up_pressed.png", Vec2(163, 240.5f)},
                     {ArrowDir::RIGHT, "arrow_right_pressed.png", Vec2(239, 166.5f)},
                     {ArrowDir::DOWN, "arrow_down_pressed.png", Vec2(163, 89.5f)},
                     {ArrowDir::LEFT, "arrow_left_pressed.png", Vec2(88, 165.5f)}};
        for (const auto& l : looks) {
            Sprite* look = Sprite::createWithSpriteFrameName(l.frame);
            if (!look) continue;
            look->setPosition(l.at);
            look->setVisible(false);
            arrows->addChild(look);
            pad->pressed[static_cast<int>(l.dir)] = look;
        }
        dpad->addChild(arrows);
    }
    _padTouch = pad;

    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this, pad, dpad](Touch* touch, Event*) {
        if (pad->touch) return false;
        const Vec2 p = dpad->convertToNodeSpace(touch->getLocation());
        if (!Rect(0, 0, 340, 327).containsPoint(p)) return false;
        pad->touch = touch;
        pad->held = ArrowDir::NONE;
        padTouchMovedLambda(*pad, touch, dpad);
        return true;
    };
    listener->onTouchMoved = [this, pad, dpad](Touch* touch, Event*) { padTouchMovedLambda(*pad, touch, dpad); };
    listener->onTouchEnded = [this, pad](Touch*, Event*) { padTouchCancelledLambda(*pad); };
    listener->onTouchCancelled = [this, pad](Touch*, Event*) { padTouchCancelledLambda(*pad); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, dpad);
    panel->addChild(dpad);

    Sprite* triangle = Sprite::createWithSpriteFrameName("triangle_pad_mode.png");
    if (triangle) {
        triangle->setPosition(Vec2(538, 163.5f));
        triangle->setScale(keypadScale);
        auto hold = [this](const char* frame, const char* pressed, CursorType tool, const Vec2& at) -> MenuItem* {
            Sprite* normal = Sprite::createWithSpriteFrameName(frame);
            Sprite* selected = Sprite::createWithSpriteFrameName(pressed);
            if (!normal || !selected) return nullptr;
            MyMenuItemSprite* item = MyMenuItemSprite::create(
                normal, selected, [this, tool](Ref*) { handleFillButton(tool, KeyEvent::PRESS); },
                [this, tool](Ref*) { handleFillButton(tool, KeyEvent::RELEASE); });
            if (!item) return nullptr;
            item->setScale(0.9f);
            item->setPosition(at);
            return item;
        };
        std::vector<MenuItem*> holds;
        for (MenuItem* item :
             {hold("button_question.png", "button_question_pressed.png", CursorType::MARK, Vec2(113, 178)),
              hold("button_check.png", "button_check_pressed.png", CursorType::FILL, Vec2(206, 20)),
              hold("button_x.png", "button_x_pressed.png", CursorType::X, Vec2(20, 20))})
            if (item) holds.push_back(item);
        Menu* holdMenu = Menu::createWithArray(holds);
        holdMenu->setPosition(Vec2::ZERO);
        triangle->addChild(holdMenu);

        std::vector<MenuItem*> history;
        auto button = [&history](const char* frame, const char* pressed, MenuItem::Callback cb, const Vec2& at) {
            Sprite* normal = Sprite::createWithSpriteFrameName(frame);
            Sprite* selected = Sprite::createWithSpriteFrameName(pressed);
            if (!normal || !selected) return;
            MenuItemSprite* item = MenuItemSprite::create(normal, selected, std::move(cb));
            item->setPosition(at);
            history.push_back(item);
        };
        // Undo and redo wait while a tool is held: the stroke is not in the history yet.
        button("button_undo.png", "button_undo_pressed.png",
               [this](Ref* s) {
                   if (_cursorType == CursorType::NONE) undoButtonLambda(s);
               },
               Vec2(-23, 221));
        button("button_redo.png", "button_redo_pressed.png",
               [this](Ref* s) {
                   if (_cursorType == CursorType::NONE) redoButtonLambda(s);
               },
               Vec2(249, 221));
        Menu* historyMenu = Menu::createWithArray(history);
        historyMenu->setPosition(Vec2::ZERO);
        triangle->addChild(historyMenu);
        panel->addChild(triangle);
    }

    if (ud->_hint) {
        Label* hint = Label::createWithTTF(TTFConfig(res->getFontName(), 28), res->getString("hint"),
                                           Label::HAlign::CENTER, Size(120, 76));
        if (hint) {
            hint->setVerticalAlignment(Label::VAlign::CENTER);
            hint->setTextColor(Color4B(236, 233, 225, 255));
            // The hints step wires menuHintCallback here.
            MenuItemLabel* item = MenuItemLabel::create(hint, [](Ref*) {});
            item->setPosition(UIHelper::GetScreenStyle() == ScreenStyle::NORMAL ? Vec2(670, 210) : Vec2(660, 365));
            Menu* menu = Menu::create(item);
            menu->setPosition(Vec2::ZERO);
            panel->addChild(menu);
        }
    }

    _controlPanel = panel;
    _cursorType = CursorType::NONE;
    _eraseValue = 0;
    _cursor = _prevCursor = BoardGeometry::Cell{};
    _moveCursor(-1, -1, true);
    _boardTouchListener->setEnabled(false);

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](EventKeyboard::KeyCode code, Event*) { keyPressedLambda(static_cast<int>(code)); };
    keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) { keyReleasedLambda(static_cast<int>(code)); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, panel);
    return panel;
}

void GameScene::padTouchMovedLambda(PadTouch& pad, Touch* touch, Node* dpad) {
    if (touch != pad.touch) return;
    const Vec2 p = dpad->convertToNodeSpace(touch->getLocation());
    // Off the pad the held direction keeps going.
    if (!Rect(0, 0, 340, 327).containsPoint(p)) return;
    const ArrowDir dir = static_cast<ArrowDir>(PadInput::directionAt(p));
    if (dir == pad.held) return;
    if (pad.held != ArrowDir::NONE) {
        handleArrowButton(pad.held, KeyEvent::RELEASE);
        if (Sprite* look = pad.pressed[static_cast<int>(pad.held)]) look->setVisible(false);
    }
    if (dir != ArrowDir::NONE) {
        handleArrowButton(dir, KeyEvent::PRESS);
        if (Sprite* look = pad.pressed[static_cast<int>(dir)]) look->setVisible(true);
    }
    pad.held = dir;
}

void GameScene::padTouchCancelledLambda(PadTouch& pad) {
    pad.touch = nullptr;
    if (pad.held != ArrowDir::NONE) {
        handleArrowButton(pad.held, KeyEvent::RELEASE);
        if (Sprite* look = pad.pressed[static_cast<int>(pad.held)]) look->setVisible(false);
    }
    // A stale direction must not be released twice.
    pad.held = ArrowDir::NONE;
}

void GameScene::handleArrowButton(ArrowDir direction, KeyEvent event) {
    if (direction == ArrowDir::NONE) return;
    const auto dir = static_cast<PadInput::ArrowDir>(direction);
    if (event == KeyEvent::RELEASE) {
        _padRepeat.release(dir);
        return;
    }
    arrowStep(direction);
    if (event == KeyEvent::PRESS) {
        // The repeats after the first are chained by the repeat itself.
        _padRepeat.press(dir);
        vibrate();
    }
    MyResources::getInstance()->playClickSound();
}

void GameScene::arrowStep(ArrowDir direction) {
    _cursor = PadInput::step(_cursor, static_cast<PadInput::ArrowDir>(direction), _size);
    _prevCursor = _cursor;
    _moveCursor(_cursor.column, _cursor.row, true);
    if (_cursorType == CursorType::NONE) return;
    if (_eraseValue != 0) {
        // An erasing stroke empties cells of the erased value and passes over the others.
        if (_board.cell(_cursor.column, _cursor.row) == _eraseValue) fillRect(_cursor.column, _cursor.row, _cursorType, true);
    } else {
        fillRect(_cursor.column, _cursor.row, _cursorType, false);
    }
}

void GameScene::handleFillButton(CursorType type, KeyEvent event) {
    if (event == KeyEvent::PRESS) {
        _cursorType = type;
        // A painting stroke unless the first cell turns out to be emptied.
        _eraseValue = 0;
        if (_board.contains(_cursor.column, _cursor.row)) {
            const int before = _board.cell(_cursor.column, _cursor.row);
            if (!fillRect(_cursor.column, _cursor.row, type, true)) _eraseValue = before;
        }
        vibrate();
    } else if (event == KeyEvent::RELEASE) {
        if (type != _cursorType || type == CursorType::NONE) return;
        _cursorType = CursorType::NONE;
        _eraseValue = 0;
        saveBoardInHistory();
        showResultIfSolved();
    }
}

void GameScene::keyPressedLambda(int keyCode) {
    // A keyboard's own repeat of a held key is not a new press.
    if (PadInput::mapKey(keyCode).handled() && _keys.press(keyCode)) keyAction(keyCode, KeyEvent::PRESS);
}

void GameScene::keyReleasedLambda(int keyCode) {
    // Only a release whose press was counted.
    if (PadInput::mapKey(keyCode).handled() && _keys.release(keyCode)) keyAction(keyCode, KeyEvent::RELEASE);
}

void GameScene::keyAction(int keyCode, KeyEvent event) {
    const PadInput::KeyAction action = PadInput::mapKey(keyCode);
    if (action.direction != PadInput::ArrowDir::NONE)
        handleArrowButton(static_cast<ArrowDir>(action.direction), event);
    else
        handleFillButton(action.tool, event);
}

void GameScene::releaseHeldInput() {
    if (_padMode != 1) return;
    for (int keyCode : _keys.releaseAll()) {
        const PadInput::KeyAction action = PadInput::mapKey(keyCode);
        if (action.tool != PadInput::CursorType::NONE) handleFillButton(action.tool, KeyEvent::RELEASE);
    }
    if (_padTouch) padTouchCancelledLambda(*_padTouch);
    _padRepeat.releaseAll();
    // A tool held on the pad's menu: its stroke ends here.
    if (_cursorType != CursorType::NONE) handleFillButton(_cursorType, KeyEvent::RELEASE);
}
