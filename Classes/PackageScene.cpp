/*
 * Builds the browser screen of an opened package and leads a tap on a panel to the play screen.
 * init() makes sure the pictures are decoded, has genSprites() turn them into retained thumbnails,
 * and lays out bar, ribbon, pages and dots; puzzle, sprite and panel share one index. A tap goes
 * through tapFlow(), where the help overlay or the game pad popup may step in, and then
 * openGameScene(), where a rewarded video may. Those detours end in later callbacks, which carry
 * copies of the puzzle's name and title and test _alive before they touch the screen.
 */
#include "Classes/PackageScene.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "Classes/AdProbs.h"
#include "Classes/GameScene.h"
#include "Classes/GoogleAnalytics.h"
#include "Classes/GooglePlayAds.h"
#include "Classes/HelpOverlay.h"
#include "Classes/LoadingOverlay.h"
#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "Classes/Popup.h"
#include "Classes/SettingsPopup.h"
#include "Classes/TitleScene.h"
#include "Classes/UIHelper.h"
#include "Classes/UserData.h"
#include "Classes/logic/PuzzleFacts.h"
#include "Classes/logic/RewardedGate.h"
#include "Classes/logic/TapTracker.h"
#include "Classes/logic/TimeRecord.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/PageView.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/Touch.h"
#include "engine/Transition.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

using namespace engine;

namespace {

const Color4B kFrameColor(237, 233, 224, 255);
const Color4B kBandColor(37, 41, 50, 255);

Label* textLabel(const std::string& text, int size) {
    return Label::createWithTTF(MyResources::getInstance()->getFont(size), text, Label::HAlign::CENTER);
}

MenuItemSprite* spriteItem(const std::string& normal, const std::string& selected,
                           MenuItem::Callback callback) {
    // A missing normal frame gives null, and init() then leaves that button out of the bar.
    Sprite* n = Sprite::createWithSpriteFrameName(normal);
    if (!n) return nullptr;
    return MenuItemSprite::create(n, Sprite::createWithSpriteFrameName(selected), std::move(callback));
}

// A cleared title may carry a credit after " @"; the panel shows what comes before it.
std::string panelTitle(const std::string& title) {
    // Cuts at the first " @": "Cat @someone" becomes "Cat", while "Cat@home" has no space before
    // the sign and stays whole.
    std::size_t at = title.find(" @");
    return at == std::string::npos ? title : title.substr(0, at);
}

}  // namespace

Scene* PackageScene::createScene(const std::string& pkgName) {
    // Passing false has the pictures decoded while the archive is opened, so that init() need not
    // do it.
    auto pkg = std::make_shared<Package>(pkgName, false);
    if (pkg->getState() == Package::LoadState::NOT_LOADED) return nullptr;
    return createScene(pkg);
}

Scene* PackageScene::createScene(std::shared_ptr<Package> pkg) {
    PackageScene* layer = create(std::move(pkg));
    if (!layer) return nullptr;
    Scene* scene = Scene::create();
    // Popup::showOnScene() searches the running scene for a layer at local z-order 0; giving this
    // layer another order would hide it from that search.
    if (scene) scene->addChild(layer);
    return scene;
}

PackageScene* PackageScene::create(std::shared_ptr<Package> pkg) {
    return createWith<PackageScene>(std::move(pkg));
}

// Clearing the flag turns callbacks still waiting on an overlay, a popup or a video into no-ops.
// The releases balance the retain in genSprites(); the sprite of an uncleared puzzle is not put
// into its panel, so that reference is what keeps it alive until here.
PackageScene::~PackageScene() {
    *_alive = false;
    for (Sprite* s : _sprites) s->release();
}

void PackageScene::onEnter() {
    LayerColor::onEnter();
    if (_package) GoogleAnalytics::getInstance()->setScreenName("/package/" + _package->_name);
}

bool PackageScene::init(std::shared_ptr<Package> pkg) {
    _package = std::move(pkg);
    if (!_package || _package->getState() == Package::LoadState::NOT_LOADED) return false;
    // genSprites() takes its textures from the decoded pictures, so a package opened without them
    // is completed first. One picture that cannot be loaded ends init().
    if (_package->getState() == Package::LoadState::WITHOUT_IMAGES && !_package->loadAllImages())
        return false;
    // This may stop early. The code below therefore counts by _sprites and not by _puzzles: if the
    // fourth texture fails, three panels are shown.
    genSprites();
    if (!LayerColor::initWithColor(Color4B(28, 33, 39, 255))) return false;

    MyResources* res = MyResources::getInstance();
    Size visible = Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;
    const bool anchored = UIHelper::GetScreenStyle() != ScreenStyle::NORMAL;

    // Navigation bar.
    Node* bar = res->createScale9Sprite("navi_bar.png", Size(w, 103));
    if (bar) {
        bar->setAnchorPoint(Vec2(0, 1));
        bar->setPosition(Vec2(0, h));
        addChild(bar, 2);
        Menu* menu = Menu::create();
        menu->setPosition(Vec2::kZero);
        // The menu hangs below this layer, so its callbacks use the screen directly, without the
        // _alive flag.
        if (auto* back = spriteItem("button_back.png", "button_back_pressed.png",
                                    [this](Ref* s) { menuBackCallback(s); })) {
            back->setPosition(Vec2(50, 53));
            menu->addChild(back);
        }
        if (auto* settings = spriteItem("button_setting.png", "button_setting_pressed.png",
                                        [this](Ref* s) { menuShowSettingsCallback(s); })) {
            settings->setPosition(Vec2(w - 50, 53));
            menu->addChild(settings);
        }
        bar->addChild(menu);
        if (Label* title = textLabel(_package->_title, 40)) {
            // The plate leaves 95 points on each side of the title, is at least 400 wide, and
            // keeps 96 points free at each end of the bar for the buttons. On a bar 720 wide, a
            // title of 100 gives 400, one of 300 gives 490, and one of 500 gives 528 instead of
            // 690.
            float plateW = std::min(std::max(title->getContentSize().width + 190.f, 400.f), w - 192.f);
            if (Node* plate = res->createScale9Sprite("text_back.png", Size(plateW, 80))) {
                title->setPosition(Vec2(plateW / 2, 40));
                plate->addChild(title);
                plate->setPosition(Vec2(w / 2, 53));
                bar->addChild(plate);
            }
        }
        if (anchored) UIHelper::SetAnchor(bar, ScreenAnchor::TOP);
    }

    // Ribbon with the count of cleared puzzles among those shown.
    const int n = static_cast<int>(_sprites.size());
    int cleared = 0;
    // genSprites() adds sprites in puzzle order without gaps, so an index below n is valid in both
    // vectors.
    for (int i = 0; i < n; ++i) cleared += _package->_puzzles[i].cleared ? 1 : 0;
    if (Node* ribbon = res->createScale9Sprite("banner_ribbon.png", Size(335, 65))) {
        ribbon->setPosition(Vec2(w / 2, h - 148));
        addChild(ribbon, 1);
        char text[32];
        // Two ints of at most 11 characters, the separator and the terminator need 26 bytes, so
        // the buffer holds any pair of counts.
        std::snprintf(text, sizeof text, "%d / %d", cleared, n);
        _progressLabel = textLabel(text, 28);
        if (_progressLabel) {
            _progressLabel->setTextColor(Color4B(68, 93, 115, 255));
            _progressLabel->setPosition(Vec2(167, 40));
            ribbon->addChild(_progressLabel);
        }
        if (anchored) UIHelper::SetAnchor(ribbon, ScreenAnchor::CENTER);
    }

    LayerColor* band1 = LayerColor::create(kBandColor, w, 428);
    band1->setPosition(Vec2(0, h - 428));
    addChild(band1, 0);
    LayerColor* band2 = LayerColor::create(kBandColor, w, 265);
    band2->setAnchorPoint(Vec2(0, 1));
    band2->setPosition(Vec2(0, h - 946));
    addChild(band2, 0);

    // Pages of panels. At least one page, so an empty package still lays out.
    _pageView = PageView::create();
    _pageView->setContentSize(Size(w, h - 178));
    _pageView->setPosition(Vec2::kZero);
    // Without clipping, panels may draw outside the view's box; the bar, at local z-order 2, stays
    // above them.
    _pageView->setClippingEnabled(false);
    // An event that arrives before the dots are built finds _dots empty and just stores the page.
    _pageView->addEventListener([this](Ref* sender, PageView::EventType) { pageViewEvent(sender); });
    addChild(_pageView, 1);
    // Rounds up: 12 puzzles give 23 / 12 = 1 page and 13 give 24 / 12 = 2. No puzzles give 11 / 12
    // = 0, which max() lifts to 1.
    const int pages = std::max(1, (n + kPanelsPerPage - 1) / kPanelsPerPage);
    for (int p = 0; p < pages; ++p) {
        Layout* page = Layout::create();
        page->setContentSize(Size(w, h - 178));
        // The panels have touch listeners of their own, so the page itself takes no touches.
        page->setTouchEnabled(false);
        for (int k = 0; k < kPanelsPerPage; ++k) {
            const int i = p * kPanelsPerPage + k;
            if (i >= n) break;
            const int r = k / 3;
            const int c = k % 3;
            Node* panel = createPicturePanel(i);
            // The panel's anchor is its lower-left corner, hence the 70 points, half its width.
            // Puzzle 16 is k = 4 on the second page, so row 1 and column 1; at width 720 its left
            // edge is 360 - 70 = 290 and it stands in the middle. A wider screen stretches the
            // distance between columns, not the panels.
            panel->setPosition(Vec2(w / 2 + (w / 720.f) * (c - 1) * 226.f - 70.f, h - 401.f - 258.f * r));
            page->addChild(panel);
        }
        _pageView->addPage(page);
    }
    // A stored page past the last one shows the last page.
    _pageView->scrollToPage(UserDefault::getInstance()->getIntegerForKey(pageKey(_package->_name).c_str(), 0),
                            0);

    Layer* dots = Layer::create();
    // Dots are 35 points apart, with 15 for the last one: three pages give 85, and at width 720
    // the row starts at (720 - 85) / 2 = 317.5.
    dots->setContentSize(Size((pages - 1) * 35.f + 15.f, 15.f));
    dots->setPosition(Vec2((w - dots->getContentSize().width) / 2, h - 1238));
    addChild(dots, 1);
    for (int i = 0; i < pages; ++i) {
        Sprite* black = Sprite::createWithSpriteFrameName("dot_black.png");
        Sprite* white = Sprite::createWithSpriteFrameName("dot_white.png");
        for (Sprite* s : {black, white}) {
            if (!s) continue;
            s->setPosition(Vec2(35.f * i, 0));
            dots->addChild(s);
        }
        if (white) white->setVisible(false);
        // The pair is stored even when one of its sprites is missing, so that the index in _dots
        // remains the page number; pageViewEvent() tests each half for null.
        _dots.emplace_back(black, white);
    }
    if (anchored) {
        UIHelper::SetAnchor(band1, ScreenAnchor::CENTER);
        UIHelper::SetAnchor(band2, ScreenAnchor::CENTER);
        UIHelper::SetAnchor(_pageView, ScreenAnchor::CENTER);
        UIHelper::SetAnchor(dots, ScreenAnchor::BOTTOM);
    }
    if (UIHelper::GetScreenStyle() == ScreenStyle::NOTCHED) {
        LayerColor* notch =
            LayerColor::create(Color4B(1, 175, 152, 255), w, UIHelper::GetMarginIPhoneX() + 1);
        // Makes the top-left anchor set next count. Placed by its lower-left corner, the strip
        // would begin at h and lie above the visible area.
        notch->setIgnoreAnchorPointForPosition(false);
        notch->setAnchorPoint(Vec2(0, 1));
        notch->setPosition(Vec2(0, h));
        addChild(notch, 0);
    }

    // Called by hand so that the dots match the restored page from the start; until now each page
    // shows its black dot. It also writes the view's index back to the store, replacing one that
    // was out of range.
    pageViewEvent(_pageView);

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) {
        // While a Popup is up, its own key listener runs earlier and stops the event, so the back
        // key closes the popup and does not leave this screen.
        if (code == EventKeyboard::KeyCode::KEY_BACK) menuBackCallback(nullptr);
    };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

// Adds one sprite per puzzle, in package order, and stops at the first picture that is missing or
// refused. Sprites made before that stay in _sprites and are released by the destructor.
bool PackageScene::genSprites() {
    timeval record;
    start_record(&record);
    for (const Package::Puzzle& puzzle : _package->_puzzles) {
        auto* texture = new (std::nothrow) Texture2D();
        if (!texture || !puzzle.image || !texture->initWithImage(puzzle.image)) {
            // Nothing else holds the texture yet, so it is deleted directly; delete also accepts
            // the null of a failed allocation.
            delete texture;
            end_record(&record, "genSprites()");
            return false;
        }
        // Nearest-neighbour sampling keeps the picture's pixels as sharp squares when the small
        // texture is enlarged.
        texture->setAliasTexParameters();
        Sprite* sprite = Sprite::createWithTexture(texture);
        // Dropped before the null test so that both paths give up the creation reference. A sprite
        // that was made holds its own, which keeps the texture valid for the width read below.
        texture->release();
        if (!sprite) {
            end_record(&record, "genSprites()");
            return false;
        }
        sprite->retain();
        // The width sets the scale: a picture 20 pixels wide is enlarged 125 / 20 = 6.25 times to
        // fill the thumbnail frame.
        sprite->setScale(kThumbSize / texture->getPixelsWide());
        sprite->setPosition(Vec2(kThumbSize / 2, kThumbSize / 2));
        sprite->setGLProgram(MyResources::getInstance()->getInvertShader());
        sprite->setColor(puzzle.name == PuzzleFacts::kRedPuzzle ? PuzzleFacts::kRedPuzzleColor
                                                                : Color3B(50, 50, 50));
        _sprites.push_back(sprite);
    }
    end_record(&record, "genSprites()");
    return true;
}

Node* PackageScene::createPicturePanel(int index) {
    MyResources* res = MyResources::getInstance();
    const Package::Puzzle& puzzle = _package->_puzzles[index];
    const bool cleared = puzzle.cleared;
    // The frame and the title are measured from the top of the background, which is 3 points lower
    // for an uncleared puzzle: the frame's lower edge is at 45 or 42, the title's centre at 22 or
    // 19.
    const float h = cleared ? 206.f : 203.f;

    Layer* panel = Layer::create();
    panel->setContentSize(Size(140, 206));
    panel->setIgnoreAnchorPointForPosition(false);
    panel->setAnchorPoint(Vec2::kZero);
    panel->setName("panel" + std::to_string(index));

    Node* background = cleared ? res->createScale9Sprite("game_panel_cleared.png", Size(140, 206))
                               : res->createScale9Sprite("game_panel.png", Size(140, 203));
    if (background) {
        background->setPosition(cleared ? Vec2(70, 103) : Vec2(70, 101.5f));
        if (cleared) {
            if (Sprite* star = Sprite::createWithSpriteFrameName("star3.png")) {
                star->setPosition(Vec2(70, 188));
                background->addChild(star);
            }
        }
        panel->addChild(background);
    }
    Node* pressed = res->createScale9Sprite("game_panel_selected.png", Size(140, 203));
    // Declared outside the block because the sample tag further down may hide it.
    Sprite* playCircle = nullptr;
    if (pressed) {
        pressed->setPosition(Vec2(70, 101.5f));
        playCircle = Sprite::createWithSpriteFrameName("play_circle.png");
        if (playCircle) {
            playCircle->setPosition(Vec2(70, 200));
            pressed->addChild(playCircle);
        }
        pressed->setVisible(false);
        panel->addChild(pressed);
    }

    LayerColor* frame = LayerColor::create(kFrameColor, kThumbSize, kThumbSize);
    frame->setPosition(Vec2(7.5f, h - 161));
    panel->addChild(frame);
    Sprite* thumb = _sprites[index];
    if (cleared) {
        // The retained thumbnail itself goes into the frame. A node has one parent, so a second
        // panel for the same cleared puzzle cannot be built while the first still holds it.
        frame->addChild(thumb);
    } else {
        std::string board = UserData::getInstance()->getSavedBoardPath(_package->_name, puzzle.name);
        // With no saved board the frame stays empty beneath the grid.
        if (FileUtils::getInstance()->isFileExist(board)) {
            if (Sprite* s = Sprite::create(board)) {
                s->getTexture()->setAliasTexParameters();
                s->setScale(kThumbSize / s->getContentSize().width);
                s->setPosition(Vec2(kThumbSize / 2, kThumbSize / 2));
                s->setGLProgram(res->getInvertShader());
                s->setColor(Color3B(192, 192, 192));
                frame->addChild(s);
            }
        }
        char grid[16];
        // The grid is chosen by the picture's width: 15 pixels ask for "img15.png". A width
        // without such a frame leaves the grid out. The buffer has room for eight digits.
        std::snprintf(grid, sizeof grid, "img%d.png", thumb->getTexture()->getPixelsWide());
        if (Sprite* g = Sprite::createWithSpriteFrameName(grid)) {
            g->setPosition(Vec2(kThumbSize / 2, kThumbSize / 2));
            frame->addChild(g, 1);
        }
    }
    if (Label* title = textLabel(cleared ? panelTitle(puzzle.title) : "???", 20)) {
        title->setPosition(Vec2(70, h - 184));
        panel->addChild(title);
    }
    // The mark counts anywhere in the key: "a_s_1" gets the tag, "a_s1" does not.
    if (puzzle.name.find("_s_") != std::string::npos) {
        if (Sprite* tag = Sprite::createWithSpriteFrameName("tag_sample.png")) {
            tag->setAnchorPoint(Vec2(0, 1));
            tag->setPosition(Vec2(-9, 210));
            panel->addChild(tag, 1);
        }
        // The circle is a child of the pressed face, so hidden here it stays away even when that
        // face is shown.
        if (playCircle) playCircle->setVisible(false);
    }

    // Leaving the panel, or 5 points to the left or 10 to the right of the start, is a drag of
    // the page view.
    auto state = std::make_shared<TapTracker>(TapTracker::byOffset(-5.f, 10.f));
    // Swaps the two faces, so that a panel with both shows one at a time. The lambda keeps raw
    // pointers to children of the panel to which the listener is bound.
    auto showPressed = [background, pressed](bool on) {
        if (background) background->setVisible(!on);
        if (pressed) pressed->setVisible(on);
    };
    auto inside = [panel](Touch* t) {
        // Tested in the panel's own coordinates, so the box moves along when the page view
        // scrolls.
        return Rect(0, 0, 140, 206).containsPoint(panel->convertToNodeSpace(t->getLocation()));
    };
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [state, showPressed, inside](Touch* t, Event*) {
        // Refusing the touch here means this panel gets no move or end for it.
        if (!inside(t)) return false;
        showPressed(true);
        // The three callbacks share one tracker through the shared pointer; with a copy each, the
        // end would not know what the moves had recorded.
        state->began(t->getLocation().x);
        return true;
    };
    listener->onTouchMoved = [state, inside](Touch* t, Event*) {
        state->moved(t->getLocation().x, inside(t));
    };
    listener->onTouchEnded = [this, state, showPressed, index](Touch*, Event*) {
        // The normal face returns after a drag too; the tracker alone decides whether the puzzle
        // opens.
        showPressed(false);
        if (state->isTap()) tapFlow(index);
    };
    listener->onTouchCancelled = [showPressed](Touch*, Event*) { showPressed(false); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, panel);
    return panel;
}

// Decides what stands between the tap and the puzzle: the help at the first tap, later a single
// game pad offer for larger pictures, otherwise nothing. At most one of them appears per tap,
// because the help's callback opens the puzzle without coming back here.
void PackageScene::tapFlow(int index) {
    log("img[%d] selected!", index);
    const Package::Puzzle& puzzle = _package->_puzzles[index];
    const std::string name = puzzle.name;
    const std::string title = puzzle.title;
    Image* image = puzzle.image;
    std::shared_ptr<bool> alive = _alive;
    // The copied shared pointer keeps the flag readable after the screen is gone. Testing it also
    // guards the raw image pointer, since the picture is retained by the package that this screen
    // holds.
    auto open = [this, alive, name, title, image]() {
        if (*alive) openGameScene(name, title, image);
    };
    UserDefault* store = UserDefault::getInstance();

    if (!store->getBoolForKey("help_visited", false)) {
        // Stored before the overlay is made, so the help counts as seen even when it cannot be
        // created; the tap then goes on to the checks below.
        store->setBoolForKey("help_visited", true);
        store->flush();
        if (HelpOverlay* overlay = HelpOverlay::create()) {
            overlay->onHidden = [open](bool ok) {
                if (ok) open();
            };
            overlay->show(nullptr);
            return;
        }
    }
    if (store->getBoolForKey("game_pad_visited", false) || UserData::getInstance()->_padMode) {
        open();
        return;
    }
    const int side = image ? image->getWidth() : 0;
    const float frameH = Director::getInstance()->getOpenGLView()->getFrameSize().height;
    // The offer starts above 20 pixels of width on frames 1024 or 2048 high and above 10 on
    // others: a puzzle 15 wide opens at once on the former and brings the offer on the latter. A
    // missing picture counts as 0 and opens at once.
    const int limit = (frameH == 1024.f || frameH == 2048.f) ? 20 : 10;
    if (side <= limit) {
        open();
        return;
    }
    // Written before the answer is known, so the offer is not repeated after a refusal.
    store->setBoolForKey("game_pad_visited", true);
    store->flush();
    // Has to come before the popup is created, because Popup::init() looks up the picture by its
    // frame name. The frames are removed again once the popup is hidden.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("pulo2.plist");
    MyResources* res = MyResources::getInstance();
    Popup* popup = Popup::createWithImageAndText("gamepad.png", res->getString("pad_desc"),
                                                 res->getString("pad_mode"), PopupButtons::OK_CANCEL);
    if (!popup) {
        log("tapFlow(): no game pad popup");
        return;
    }
    popup->onHidden = [open](bool ok) {
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("pulo2.plist");
        // The mode is switched before the puzzle opens. A refusal opens it as well, with the mode
        // unchanged.
        if (ok) UserData::getInstance()->setPadMode(true);
        open();
    };
    popup->show(nullptr);
}

namespace {

// The rewarded-video gate before large puzzles: true when a video was started; `open` runs only
// after its reward. The busy overlay stays until the video's result, which always comes (a video
// that cannot be shown counts as closed).
bool rewardedGate(int side, Node* screen, std::function<void()> open) {
    const AdProbs* probs = AdProbs::getInstance();
    if (side < probs->_rewardedMinSize) return false;
    const int64_t last =
        RewardedGate::parseTime(UserDefault::getInstance()->getStringForKey("rewarded_view_time", "0"));
    if (!RewardedGate::isDue(side, probs->_rewardedMinSize, probs->_rewardedIntervalSec, last,
                             static_cast<int64_t>(std::time(nullptr))))
        return false;
    GooglePlayAds* ads = GooglePlayAds::getInstance();
    // With no video ready the gate lets the player through rather than making them wait.
    if (!ads->isAdsReceived(AdsInterface::REWARDED)) {
        log("No rewarded ad for now");
        return false;
    }
    // Our reference goes with the last closure that holds it, even when its scene went first.
    std::shared_ptr<LoadingOverlay> overlay;
    if (LoadingOverlay* busy = LoadingOverlay::create(false)) {
        busy->retain();
        overlay.reset(busy, [](LoadingOverlay* o) { o->release(); });
        busy->show(screen->getParent());
    }
    // The lambda holds the shared pointer, so the stored callback and the delayed action below
    // each keep the overlay alive until they are dropped.
    auto hideOverlay = [overlay]() {
        if (overlay) overlay->hide(true, false);
    };
    ads->rewardedCallback = [hideOverlay, open = std::move(open)](bool rewarded) {
        if (rewarded) {
            hideOverlay();
            // Must be stored before open(), which runs openGameScene() and so this gate again:
            // with the old time isDue() could demand a second video.
            UserDefault::getInstance()->setStringForKey(
                "rewarded_view_time", std::to_string(static_cast<long long>(std::time(nullptr))));
            open();
            return;
        }
        // Without a reward the puzzle stays closed and the overlay remains two seconds longer. The
        // wait is an action of the running scene; when there is none, nothing could run it, so the
        // overlay goes at once.
        if (Scene* scene = Director::getInstance()->getRunningScene()) {
            scene->runAction(Sequence::create(DelayTime::create(2.f), CallFunc::create(hideOverlay)));
        } else {
            hideOverlay();
        }
        GooglePlayAds::getInstance()->hideAds(AdsInterface::BANNER);
    };
    ads->showAds(AdsInterface::REWARDED);
    return true;
}

}  // namespace

// When the gate starts a video this returns at once, and the reward calls it again with the same
// arguments. If the game scene cannot be made, this screen stays and an error popup is shown.
void PackageScene::openGameScene(const std::string& name, const std::string& title, Image* image) {
    std::shared_ptr<bool> alive = _alive;
    const int side = image ? image->getWidth() : 0;
    if (rewardedGate(side, this, [this, alive, name, title, image]() {
            if (*alive) openGameScene(name, title, image);
        })) {
        return;
    }
    if (Scene* game = GameScene::createScene(_package->_name, name, title, image)) {
        Director::getInstance()->replaceScene(TransitionSlideInR::create(0.2f, game));
        return;
    }
    MyResources* res = MyResources::getInstance();
    if (Popup* popup = Popup::createWithText(res->getString("cannot_show_puzzle"), res->getString("error"),
                                             PopupButtons::OK)) {
        popup->show(nullptr);
    } else {
        log("openGameScene(): no error popup");
    }
}

// Runs on page view events and once from init(). The current page shows its white dot, the others
// their black one.
void PackageScene::pageViewEvent(Ref* sender) {
    auto* view = dynamic_cast<PageView*>(sender);
    if (!view) return;
    const int current = view->getCurrentPageIndex();
    for (std::size_t i = 0; i < _dots.size(); ++i) {
        const bool on = static_cast<int>(i) == current;
        if (_dots[i].first) _dots[i].first->setVisible(!on);
        if (_dots[i].second) _dots[i].second->setVisible(on);
    }
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey(pageKey(_package->_name).c_str(), current);
    // Flushed at each change, so the page is still known if the process ends without notice.
    store->flush();
}

void PackageScene::menuBackCallback(Ref*) {
    if (Scene* title = TitleScene::createScene()) {
        Director::getInstance()->replaceScene(TransitionSlideInL::create(0.2f, title));
    }
}

void PackageScene::menuShowSettingsCallback(Ref*) {
    if (SettingsPopup* popup = SettingsPopup::create(SettingsPopup::Mode::GENERAL)) popup->show(nullptr);
}
