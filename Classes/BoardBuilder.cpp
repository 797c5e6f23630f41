/*
 * Turns the measures of a BoardGeometry into nodes, with `cellPrefix` choosing the sprite frames.
 * The build step makes a root that holds the grid colour and, above it, a layer with cells,
 * separators, hidden bars and the cursor frame. The clue functions each return a separate piece
 * that the caller still has to add to that root. Later moves of the cursor only show, hide and
 * place the nodes made by the build step. Nothing is kept here between calls, so the caller holds
 * the returned pointers and passes them back in.
 */
#include "Classes/BoardBuilder.h"

#include <algorithm>

#include "Classes/MyResources.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/base/Log.h"

using namespace engine;

namespace {

const Color4B kGridColor(65, 91, 114, 255);
const Color4B kSeparatorColor(71, 113, 148, 255);
// Alpha 64 of 255 is about a quarter opaque, so the cells stay visible under the bars.
const Color4B kBarColor(245, 118, 75, 64);

}  // namespace

Node* BoardBuilder::anchoredLayer(const Size& size, const Vec2& anchor) {
    Layer* layer = Layer::create();
    layer->setContentSize(size);
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setAnchorPoint(anchor);
    return layer;
}

BoardBuilder::Board BoardBuilder::build(const BoardGeometry& geometry, const std::string& cellPrefix) {
    Board out;
    const int side = geometry.side();
    const BoardGeometry::Metrics& m = geometry.metrics();
    const float L = geometry.boardLength();
    engine::log("board size: %.2f x %.2f", L, L);

    Node* root = anchoredLayer(geometry.rootSize(), Vec2(0, 1));

    LayerColor* grid = LayerColor::create(kGridColor, L, L);
    grid->setIgnoreAnchorPointForPosition(false);
    grid->setAnchorPoint(Vec2(0, 1));
    // Anchored at its top-left corner with y at L, the square covers 0 to L in height and starts
    // at the left margin. The grid layer below takes the same place, so positions inside it count
    // from the grid's own bottom-left corner.
    grid->setPosition(Vec2(m.leftMargin, L));
    root->addChild(grid, 0);

    Node* gridLayer = anchoredLayer(Size(L, L), Vec2(0, 1));
    gridLayer->setPosition(Vec2(m.leftMargin, L));

    // Background cells, rows from the bottom: the grid lines are the gaps between them.
    out.cellNodes.reserve(side * side);
    const std::string cellFrame = cellPrefix + ".png";
    for (int y = 0; y < side; ++y) {
        // y counts from the bottom, row from the top: with 10 rows, y 0 is row 9. A cell therefore
        // sits in cellNodes at (side - 1 - row) * side + column; column 3 of row 2 is (9 - 2) * 10
        // + 3 = 73.
        const int row = side - 1 - y;
        for (int c = 0; c < side; ++c) {
            Sprite* cell = Sprite::createWithSpriteFrameName(cellFrame);
            if (!cell) {
                engine::log("makeBoard(): no frame %s", cellFrame.c_str());
                return Board{};
            }
            cell->setPosition(geometry.cellCenter(c, row));
            cell->setTag(BoardGeometry::cellTag(c, row));
            out.cellNodes.push_back(cell);
            gridLayer->addChild(cell, 0);
        }
    }

    // Separators stay placed by their corner, which is why the rectangle's origin serves as the
    // position. The layer's z-orders are 0 for cells, 10 for separators, 20 for bars and 30 for
    // the cursor frame.
    auto addSeparator = [&](const Rect& r) {
        LayerColor* sep = LayerColor::create(kSeparatorColor, r.size.width, r.size.height);
        sep->setPosition(r.origin);
        gridLayer->addChild(sep, 10, -1);
    };
    for (const Rect& r : geometry.verticalSeparators()) addSeparator(r);
    for (const Rect& r : geometry.horizontalSeparators()) addSeparator(r);

    const Size colBar = geometry.columnBarSize(false);
    LayerColor* columnBar = LayerColor::create(kBarColor, colBar.width, colBar.height);
    columnBar->setVisible(false);
    gridLayer->addChild(columnBar, 20, -1);
    const Size rowBarSize = geometry.rowBarSize();
    LayerColor* rowBar = LayerColor::create(kBarColor, rowBarSize.width, rowBarSize.height);
    rowBar->setIgnoreAnchorPointForPosition(false);
    // The row bar is placed by an anchor from the geometry, the column bar by its corner.
    // moveCursor relies on this difference when it sets their positions.
    rowBar->setAnchorPoint(geometry.rowBarAnchor());
    rowBar->setVisible(false);
    gridLayer->addChild(rowBar, 20, -1);

    Node* frame = MyResources::getInstance()->createScale9Sprite(cellPrefix + "_cursor.png",
                                                                 Size(m.cursorFrame, m.cursorFrame));
    // A missing cursor image fails the whole board, just as a missing cell image does, so callers
    // need to test only the root.
    if (!frame) return Board{};
    // moveCursor places the frame by its rectangle's origin, so the anchor has to be the
    // bottom-left corner.
    frame->setAnchorPoint(Vec2(0, 0));
    frame->setVisible(false);
    gridLayer->addChild(frame, 30, -1);

    root->addChild(gridLayer, 20);
    out.root = root;
    out.gridLayer = gridLayer;
    out.columnBar = columnBar;
    out.rowBar = rowBar;
    out.cursorFrame = frame;
    return out;
}

namespace {

// A number wider than its column's strip would run into the next column's ("19" beside "19" reads
// "1919"): its letters are narrowed about the number's centre until it fits. Colours stay, since
// only the letters' scale and place change.
void narrowWideNumbers(Label* label, const std::string& text, float stripWidth) {
    // Handles one line at a time. Letters are fetched by their index in the whole text, line
    // breaks counted: "3\n12" gives the ranges 0 to 1 and 2 to 4, ends excluded. An empty line has
    // no letters and is left alone.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        float minX = 0, maxX = 0;
        bool any = false;
        for (size_t i = start; i < end; ++i) {
            Sprite* letter = label->getLetter(static_cast<int>(i));
            if (!letter) continue;
            const Rect box = letter->getBoundingBox();
            minX = any ? std::min(minX, box.getMinX()) : box.getMinX();
            maxX = any ? std::max(maxX, box.getMaxX()) : box.getMaxX();
            any = true;
        }
        // With a strip of 20 and letters reaching from 10 to 35, k is 20 / 25 = 0.8 and the centre
        // 22.5. A letter at 16 moves to 22.5 - 6.5 * 0.8 = 17.3, and the number then reaches from
        // 12.5 to 32.5. Both scale and position must change, or gaps or overlaps would appear
        // between the letters.
        if (any && maxX - minX > stripWidth) {
            const float k = stripWidth / (maxX - minX);
            const float centre = (minX + maxX) / 2;
            for (size_t i = start; i < end; ++i) {
                Sprite* letter = label->getLetter(static_cast<int>(i));
                if (!letter) continue;
                letter->setScaleX(letter->getScaleX() * k);
                letter->setPositionX(centre + (letter->getPosition().x - centre) * k);
            }
        }
        start = end + 1;
    }
}

// The box is 120 wider than the room beside the grid, so a long clue can run out to the left on
// one line.
Label* rowClueLabel(const BoardGeometry::Metrics& m, const std::string& text) {
    Label* label =
        Label::createWithTTF(TTFConfig(MyResources::getInstance()->getNumFontName(), m.clueFontSize), text,
                             Label::HAlign::RIGHT, Size((m.leftMargin - m.clueInset) + 120, m.clueStrip + 5));
    if (label) label->setVerticalAlignment(Label::VAlign::CENTER);
    return label;
}

}  // namespace

BoardBuilder::RowClue BoardBuilder::rowClue(const BoardGeometry& geometry, const std::string& cellPrefix,
                                            int row, const std::string& text, int firstLetter) {
    RowClue out;
    const BoardGeometry::Metrics& m = geometry.metrics();
    MyResources* res = MyResources::getInstance();
    Label* label = rowClueLabel(m, text);
    if (!label) return out;
    label->setAnchorPoint(Vec2(0, 0.5f));
    // Shifting by -120 cancels the extra width of the box: with a left margin of 200 and an inset
    // of 10 it is 310 wide and ends at 190, one inset short of the grid.
    label->setPosition(Vec2(-120, m.clueStrip / 2 - 1));

    // Letter positions count from the label's left edge, hence the 120 added to the margin. With
    // margin 200, inset 10, font size 20 and the first letter at 250, the width is 10 + 70 + 8 =
    // 88. Without a first letter the middle term is 0 and a minimal plate remains.
    float firstX = m.leftMargin + 120;
    if (firstLetter >= 0)
        if (Sprite* letter = label->getLetter(firstLetter)) firstX = letter->getPosition().x;
    const float width = m.clueInset + (m.leftMargin + 120 - firstX) + 0.4f * m.clueFontSize;

    Node* container = anchoredLayer(Size(m.leftMargin, m.clueStrip), Vec2(0, 0.5f));
    container->setPosition(geometry.rowClueContainerPosition(row));
    container->addChild(label, 1);
    // Without the plate image the clue is still shown, and width is still reported.
    if (Node* plate = res->createScale9Sprite(cellPrefix + "_number_h_bg.png", Size(width, m.clueStrip))) {
        plate->setAnchorPoint(Vec2(0, 0.5f));
        plate->setPosition(Vec2(m.leftMargin - width, m.clueStrip / 2));
        container->addChild(plate, 0);
    }
    out.label = label;
    out.container = container;
    out.width = width;
    return out;
}

BoardBuilder::RowClue BoardBuilder::makerRowClue(const BoardGeometry& geometry, const std::string& cellPrefix,
                                                 int row, const std::string& text, int firstLetter) {
    RowClue out;
    const BoardGeometry::Metrics& m = geometry.metrics();
    Label* label = rowClueLabel(m, text);
    if (!label) return out;
    label->setAnchorPoint(Vec2(1, 0.5f));

    const float labelWidth = label->getContentSize().width;
    // When no first letter is found this stays 0, and the plate spans the whole label box plus a
    // font size.
    float firstX = 0;
    if (firstLetter >= 0)
        if (Sprite* letter = label->getLetter(firstLetter)) firstX = letter->getPosition().x;
    const float width = m.clueFontSize + (labelWidth - firstX);

    // Where the play screen's plate stands: its right edge on the grid.
    Node* container = anchoredLayer(Size(m.leftMargin, m.clueStrip), Vec2(0, 0.5f));
    container->setPosition(geometry.rowClueContainerPosition(row));
    Node* plate = MyResources::getInstance()->createScale9Sprite(cellPrefix + "_number_h_bg.png",
                                                                 Size(width, m.clueStrip));
    if (plate) {
        plate->setAnchorPoint(Vec2(1, 0.5f));
        plate->setPosition(Vec2(m.leftMargin, m.clueStrip / 2));
        container->addChild(plate, 0);
        // Here the position counts from the plate's left edge, in the other branch from the
        // container's. Since the plate ends at the left margin, both put the text's right edge 0.3
        // of a font size before the grid.
        label->setPosition(Vec2(width - m.clueFontSize * 0.3f, m.clueStrip * 0.5f - 1));
        plate->addChild(label);
    } else {
        label->setPosition(Vec2(m.leftMargin - m.clueFontSize * 0.3f, m.clueStrip * 0.5f - 1));
        container->addChild(label, 1);
    }
    out.label = label;
    out.container = container;
    out.width = width;
    return out;
}

BoardBuilder::ColumnClue BoardBuilder::columnClue(const BoardGeometry& geometry,
                                                  const std::string& cellPrefix, int column,
                                                  const std::string& text) {
    ColumnClue out;
    const BoardGeometry::Metrics& m = geometry.metrics();
    MyResources* res = MyResources::getInstance();
    // The box is 30 wider than the strip to give a wide number room on its line; narrowWideNumbers
    // then fits it to the strip. Bottom alignment and a bottom anchor make the text grow upwards
    // from columnClueY.
    Label* label = Label::createWithTTF(TTFConfig(res->getNumFontName(), m.clueFontSize), text,
                                        Label::HAlign::CENTER, Size(m.clueStrip + 30, m.topMargin + 160));
    if (!label) return out;
    label->setVerticalAlignment(Label::VAlign::BOTTOM);
    label->setAnchorPoint(Vec2(0.5f, 0));
    label->setPosition(Vec2(m.clueStrip / 2, m.columnClueY));
    narrowWideNumbers(label, text, m.clueStrip);

    // The highest letter sets the plate's height: letters at 12, 36 and 60 with font size 24 give
    // 84. Empty text gives one font size.
    float top = 0;
    for (int i = 0; i < label->getStringLength(); ++i)
        if (Sprite* letter = label->getLetter(i)) top = std::max(top, letter->getPosition().y);
    const float height = top + m.clueFontSize;

    Node* plate = res->createScale9Sprite(cellPrefix + "_number_v_bg.png", Size(m.clueStrip, height));
    // The label needs a parent even without the image, so a plain node of the same size takes
    // over, anchored at its centre because columnClueCenter gives a centre.
    if (!plate) {
        plate = Node::create();
        plate->setContentSize(Size(m.clueStrip, height));
        plate->setAnchorPoint(Vec2(0.5f, 0.5f));
    }
    plate->setPosition(geometry.columnClueCenter(column, height));
    plate->addChild(label);
    out.label = label;
    out.plate = plate;
    out.height = height;
    return out;
}

void BoardBuilder::moveCursor(const BoardGeometry& geometry, Node* columnBar, Node* rowBar, Node* cursorFrame,
                              int column, int row, bool cursor) {
    const int side = geometry.side();
    const bool columnIn = column >= 0 && column < side;
    // The row bar follows the column's validity: callers pass a valid row with a valid column.
    columnBar->setVisible(columnIn);
    if (columnIn) columnBar->setPosition(geometry.columnBarPosition(column));
    rowBar->setVisible(columnIn);
    if (columnIn) rowBar->setPosition(geometry.rowBarPosition(row));
    // Without `cursor` the frame keeps its place and its visibility from before.
    if (!cursor) return;
    const bool inside = columnIn && row >= 0 && row < side;
    cursorFrame->setVisible(inside);
    if (inside) {
        Rect r = geometry.cursorFrame(column, row);
        cursorFrame->setPosition(r.origin);
        // Replaces the square size given at build time with that of the geometry's rectangle for
        // this cell.
        cursorFrame->setContentSize(r.size);
    }
}
