/*
 * Builds the whole help screen once in init, as a dimming layer that holds the back button, the
 * swiped pages and the page dots. Each visible node is also entered in one flat list, which
 * onEnter uses to fade everything in and hide uses to fade it out. The page view reports page
 * changes to pageViewEvent, which switches the dots. Both ways out that are wired here end in
 * hide: the back button with ok false, the play button on the last page with ok true. The sprite
 * sheet is loaded in init and dropped in onExit, so all sprites have to be made in between.
 */
#include "Classes/HelpOverlay.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Classes/MyResources.h"
#include "Classes/UIHelper.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/PageView.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Touch.h"

using namespace engine;

namespace {

constexpr const char* kSheet = "pulo2.plist";
constexpr float kFadeTime = 0.2f;
// The dimming layer's final opacity, 102 of 255 or 40 percent; onEnter needs it again because the
// fade starts from 0.
constexpr uint8_t kDimOpacity = 102;
const Color4B kRowColor(237, 233, 224, 255);
const Color4B kRowTextColor(65, 91, 114, 255);

}  // namespace

HelpOverlay* HelpOverlay::create() {
    return createWith<HelpOverlay>();
}

HelpOverlay::HelpOverlay() = default;

HelpOverlay::~HelpOverlay() = default;

// Lays everything out from the top edge (H minus a distance), with x mostly taken from the middle.
// A missing dimming layer, page view or dot picture makes init fail; other missing pictures only
// leave a gap. Popup::init comes last, so a failed build never reaches it.
bool HelpOverlay::init() {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    MyResources* res = MyResources::getInstance();
    const Size vs = Director::getInstance()->getVisibleSize();
    const float W = vs.width;
    const float H = vs.height;

    // Children that are missing (a frame not found) are left out rather than failing the rules.
    auto place = [this](Node* parent, Node* child, const Vec2& at, int z = 0) {
        // Hands back the child even when nothing was placed, so callers can test the result for
        // null before they scale it or put something on it.
        if (!parent || !child) return child;
        child->setPosition(at);
        parent->addChild(child, z);
        addFade(child);
        return child;
    };
    auto sprite = [](const char* frame) -> Node* { return Sprite::createWithSpriteFrameName(frame); };
    auto rulesLabel = [&res, W](const std::string& key) -> Node* {
        // Wraps at W - 100, which leaves 50 on either side of a centred label; the height of 0
        // lets the label grow with its text.
        Label* label = Label::createWithTTF(res->getFont(40), res->getString(key), Label::HAlign::CENTER,
                                            Size(W - 100, 0));
        if (label) label->setVerticalAlignment(Label::VAlign::CENTER);
        return label;
    };
    auto newPage = [W, H]() {
        Layout* page = Layout::create();
        page->setContentSize(Size(W, H));
        // The page itself takes no touches, which leaves the swipes to the page view.
        page->setTouchEnabled(false);
        return page;
    };

    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, kDimOpacity), W, H);
    if (!dim) return false;
    addChild(dim, 10);
    // This has to be the first addFade: onEnter gives entry 0 the dimming opacity and every later
    // entry 255. With another node in front, the dimming layer would turn solid black.
    addFade(dim);

    Sprite* backNormal = Sprite::createWithSpriteFrameName("button_back.png");
    Sprite* backPressed = Sprite::createWithSpriteFrameName("button_back_pressed.png");
    Menu* backMenu = nullptr;
    if (backNormal && backPressed) {
        MenuItemSprite* back =
            MenuItemSprite::create(backNormal, backPressed, [this](Ref* s) { menuCloseCallback(s); });
        back->setPosition(56, H - 53);
        // Entered by hand because the item hangs under a menu and does not go through place.
        addFade(back);
        _backButton = back;
        backMenu = Menu::create(back);
        // With the menu at the origin, the item's position counts in the dimming layer's own
        // coordinates. The menu's z of 1 keeps the button above the pages, which are added with z
        // 0.
        backMenu->setPosition(Vec2::kZero);
        dim->addChild(backMenu, 1);
    }

    PageView* pages = PageView::create();
    if (!pages) return false;
    pages->setContentSize(Size(W, H));
    pages->setClippingEnabled(false);
    dim->addChild(pages);
    _pageView = pages;

    // Compares only the first two letters, so "ja" and "ja_JP" both match. On page 3 the picture
    // and the second text then sit 30 lower, at H - 880 and H - 1030 instead of H - 850 and H -
    // 1000.
    const int d = std::strncmp(res->getLocaleCode(), "ja", 2) == 0 ? 30 : 0;
    // Pages 1 to 4 share a step picture and a main text, and the switch adds what differs. The
    // frame and string names are built from i, so page 2 uses "step2.png" and "rules2".
    for (int i = 1; i <= 4; ++i) {
        Layout* page = newPage();
        pages->addPage(page);
        char frame[16];
        std::snprintf(frame, sizeof frame, "step%d.png", i);
        place(page, sprite(frame), Vec2(W / 2, H - 400));
        place(page, rulesLabel("rules" + std::to_string(i)), Vec2(W / 2, H - 700));
        switch (i) {
            case 1:
                place(page, sprite("chick.png"), Vec2(W / 2, H - 900));
                place(page, rulesLabel("rules1_2"), Vec2(W / 2, H - 1080));
                break;
            case 2:
                if (Node* s = place(page, sprite("button_check.png"), Vec2(W / 2, H - 850)))
                    s->setScale(0.7f);
                place(page, rulesLabel("rules2_2"), Vec2(W / 2, H - 1000));
                break;
            case 3:
                if (Node* s = place(page, sprite("button_x.png"), Vec2(W / 2, H - 850 - d)))
                    s->setScale(0.7f);
                place(page, rulesLabel("rules3_2"), Vec2(W / 2, H - 1000 - d));
                break;
            default:
                place(page, sprite("rabbit.png"), Vec2(W / 2, H - 900));
                break;
        }
    }

    // The settings page: pictures of the bar's button, the toggles and the reset row.
    {
        Layout* page = newPage();
        pages->addPage(page);
        if (Scale9Sprite* bar = res->createScale9Sprite("navi_bar.png", Size(W - 200, 103))) {
            // Anchored at its top left corner, the bar runs from x = 100 to W - 100. The button on
            // it is placed in the bar's coordinates: W - 250 of a width of W - 200 is 50 short of
            // the right end.
            bar->setAnchorPoint(Vec2(0, 1));
            bar->setColor(Color3B(102, 102, 102));
            place(page, bar, Vec2(100, H - 230));
            place(bar, sprite("button_setting.png"), Vec2(W - 250, 53));
        }
        place(page, rulesLabel("rules5"), Vec2(W / 2, H - 410));
        // Draws a picture of a button with its text and attaches no touch handling. Without the
        // face there is no label either, since the label is a child of the face and centred on its
        // 180 by 70.
        auto button = [&](const char* frame, const std::string& text, Node* parent, const Vec2& at) {
            Scale9Sprite* face = res->createScale9Sprite(frame, Size(180, 70));
            if (!place(parent, face, at)) return;
            Label* label = Label::createWithTTF(res->getFont(32), text, Label::HAlign::CENTER);
            if (label) label->setVerticalAlignment(Label::VAlign::CENTER);
            place(face, label, Vec2(90, 35));
        };
        button("button_on.png", res->getString("on"), page, Vec2(W / 2 - 110, H - 560));
        button("button_off.png", res->getString("off"), page, Vec2(W / 2 + 110, H - 560));
        place(page, rulesLabel("rules5_2"), Vec2(W / 2, H - 680));
        LayerColor* row = LayerColor::create(kRowColor, 535, 100);
        // The x value is the row's left edge: (W - 535) / 2 centres a row 535 wide.
        place(page, row, Vec2((W - 535) / 2, H - 900));
        Label* reset = Label::createWithTTF(res->getFont(32), res->getString("reset"), Label::HAlign::CENTER);
        if (reset) {
            reset->setVerticalAlignment(Label::VAlign::CENTER);
            reset->setTextColor(kRowTextColor);
        }
        place(row, reset, Vec2(145, 50));
        button("button_off.png", res->getString("do"), row, Vec2(380, 50));
        place(page, rulesLabel("rules5_3"), Vec2(W / 2, H - 1000));
    }

    // The last page and its play button.
    {
        Layout* page = newPage();
        pages->addPage(page);
        // Makes one state of the play button. Both states get the same size and place, so pressing
        // only swaps which one is visible.
        auto face = [&](const char* frame, const char* icon) -> Node* {
            Scale9Sprite* plate = res->createScale9Sprite(frame, Size(260, 260));
            if (!place(page, plate, Vec2(W / 2, H - 523))) return nullptr;
            place(plate, sprite(icon), Vec2(130, 130), 1);
            return plate;
        };
        Node* normal = face("button_play.png", "button_play_game.png");
        Node* pressed = face("button_play_pressed.png", "button_play_game_pressed.png");
        // Hidden by visibility, not by opacity: the fade in onEnter raises every listed node to
        // 255, and this face must stay unseen until it is touched.
        if (pressed) pressed->setVisible(false);
        _playButton = normal;
        place(page, rulesLabel("rules6"), Vec2(W / 2, H - 765));
        place(page, sprite("chick.png"), Vec2(W / 2 - 215, H - 967));
        place(page, sprite("cat.png"), Vec2(W / 2, H - 964));
        place(page, sprite("rabbit.png"), Vec2(W / 2 + 230, H - 950));

        if (normal && pressed) {
            // Shared because the began and ended handlers are separate closures that outlive init,
            // and the second needs the point stored by the first.
            auto start = std::make_shared<Vec2>();
            auto restore = [normal, pressed]() {
                normal->setVisible(true);
                pressed->setVisible(false);
            };
            // Tests against the normal face even while it is hidden. Its rectangle is also that of
            // the pressed face, and points on the edge count as inside.
            auto inside = [normal](const Vec2& world) {
                const Vec2 p = normal->convertToNodeSpace(world);
                const Size s = normal->getContentSize();
                return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
            };
            auto* listener = EventListenerTouchOneByOne::create();
            listener->onTouchBegan = [start, normal, pressed, inside](Touch* touch, Event*) {
                // Returning false gives up the touch, so the ended and cancelled handlers run only
                // for touches that began on the button.
                if (!inside(touch->getLocation())) return false;
                *start = touch->getLocation();
                normal->setVisible(false);
                pressed->setVisible(true);
                return true;
            };
            listener->onTouchEnded = [this, start, restore, inside](Touch* touch, Event*) {
                const Vec2 end = touch->getLocation();
                const float dx = end.x - start->x;
                const float dy = end.y - start->y;
                restore();
                // A tap may drift up to 20 units, compared as squares (20 * 20 = 400) to avoid a
                // root. A move of 12 and 16 gives exactly 400 and still plays; 15 and 15 gives 450
                // and does not, so a swipe that starts on the button does not close the help.
                if (dx * dx + dy * dy <= 400.f && inside(end)) hide(true, false);
            };
            listener->onTouchCancelled = [restore](Touch*, Event*) { restore(); };
            getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, page);
        }
    }

    Layer* dots = Layer::create();
    dots->setContentSize(Size(190, 15));
    dots->setPosition((W - 190) / 2, H - 1238);
    dim->addChild(dots);
    // One dot per page, so kPageCount must equal the pages added above (4 + 1 + 1). Each place
    // holds a black and a white dot, 35 apart from the next pair; the last pair is at 5 * 35 =
    // 175.
    for (int i = 0; i < kPageCount; ++i) {
        Sprite* black = Sprite::createWithSpriteFrameName("dot_black.png");
        Sprite* white = Sprite::createWithSpriteFrameName("dot_white.png");
        if (!black || !white) return false;
        const Vec2 at(35.f * i, 0.f);
        black->setPosition(at);
        white->setPosition(at);
        white->setVisible(false);
        dots->addChild(black);
        dots->addChild(white);
        _pageDots.emplace_back(black, white);
        addFade(black);
        addFade(white);
    }

    pages->addEventListener([this](Ref* sender, PageView::EventType) { pageViewEvent(sender); });
    // Called once by hand so that the dot of the starting page is lit before any page event
    // arrives.
    pageViewEvent(pages);

    if (UIHelper::GetScreenStyle() != ScreenStyle::NORMAL) {
        UIHelper::SetAnchor(backMenu, ScreenAnchor::TOP);
        UIHelper::SetAnchor(pages, ScreenAnchor::CENTER);
        UIHelper::SetAnchor(dots, ScreenAnchor::BOTTOM);
    }
    return Popup::init();
}

void HelpOverlay::menuCloseCallback(Ref*) {
    hide(false, false);
}

// Sets every dot anew from the current index instead of tracking the previous page, so it can be
// called at any time and repeatedly. An index that matches no dot leaves them all black.
void HelpOverlay::pageViewEvent(Ref* sender) {
    auto* view = dynamic_cast<PageView*>(sender);
    if (!view) return;
    const int current = view->getCurrentPageIndex();
    for (std::size_t i = 0; i < _pageDots.size(); ++i) {
        const bool on = static_cast<int>(i) == current;
        _pageDots[i].first->setVisible(!on);
        _pageDots[i].second->setVisible(on);
    }
}

void HelpOverlay::onEnter() {
    Popup::onEnter();
    for (std::size_t i = 0; i < _fadeNodes.size(); ++i) {
        // Plain pointers, valid because the listed nodes stay in this popup's tree. Remove a node
        // from the tree and it must leave this list too.
        Node* node = _fadeNodes[i];
        node->setOpacity(0);
        node->runAction(FadeTo::create(kFadeTime, i == 0 ? kDimOpacity : 255));
    }
}

void HelpOverlay::showContentAndBg() {
    Popup::showContentAndBg();
    // Only the background, the dimming layer and the pages are seen.
    _content->setVisible(false);
}

// Starts the fade of all listed nodes, then leaves the closing itself and the result to Popup.
bool HelpOverlay::hide(bool ok, bool immediately) {
    for (Node* node : _fadeNodes) node->runAction(FadeTo::create(kFadeTime, 0));
    return Popup::hide(ok, immediately);
}

void HelpOverlay::onExit() {
    Popup::onExit();
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
}
