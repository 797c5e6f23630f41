/*
 * Runs the shop screen, from fetching the catalogue to opening an item's page and marking the item
 * as taken. The first finished entry transition starts the load: the catalogue is downloaded,
 * parsed into _items, its pictures are fetched, and after that the banner, the cells and the touch
 * listener are built. A cell's tag is its index in _items, so _touchedIndex leads from a press to
 * the item that a release opens. Callbacks that may arrive late hold a share of the _alive flag
 * and test it before they use the scene. A page message stores a visited flag and leaves a popup
 * request for the next finished entry transition.
 */
#include "Classes/ShopScene.h"

#include <algorithm>
#include <cmath>

#include "Classes/Downloader.h"
#include "Classes/GoogleAnalytics.h"
#include "Classes/LoadingOverlay.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/NavigationBar.h"
#include "Classes/Popup.h"
#include "Classes/SettingsPopup.h"
#include "Classes/TitleScene.h"
#include "Classes/UIHelper.h"
#include "Classes/UserData.h"
#include "Classes/WebViewScene.h"
#include "Classes/logic/UrlOrigin.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/Transition.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

using namespace engine;

namespace {

const Color4B kBackground(37, 41, 50, 255);
const float kBarHeight = 125.f;
// Distance between the bottoms of neighbouring cells. A cell is 194 high, so 58 stays free between
// two of them, and the tags placed at y 180 reach into that gap.
const float kCellPitch = 252.f;
const float kTapSlop = 10.f;

// Works on full paths in the writable folder, so a banner of the same name elsewhere on the search
// paths is not touched. A file that is not there is skipped, and a failed removal is logged
// without stopping the loop.
void removeStoredBanners() {
    FileUtils* fu = FileUtils::getInstance();
    for (const std::string& name : Catalogue::bannerFileNames()) {
        const std::string path = fu->getWritablePath() + name;
        if (!fu->isFileExist(path)) continue;
        const int rc = fu->removeFile(path);
        if (rc != 0) log("remove file failed(%d): %s", rc, path.c_str());
    }
}

// A picture may not be stored under the name of one of the app's own files.
bool isAssetName(const std::string& name) {
    // Asks for the full path under the asset root. A bare name would go through the search paths
    // and could match a downloaded picture instead.
    FileUtils* fu = FileUtils::getInstance();
    return fu->isFileExist(fu->getAssetRoot() + name);
}

Label* textLabel(const std::string& text, int size, Label::HAlign align, float width = 0) {
    TTFConfig font(MyResources::getInstance()->getFontName(), size);
    if (width > 0) return Label::createWithTTF(font, text, align, static_cast<int>(width));
    return Label::createWithTTF(font, text, align);
}

float deviceWidthInPixels() {
    // Without a view the width counts as 0, so buildCell then shows an item with a minRes of 1 or
    // more as not compatible.
    GLView* view = Director::getInstance()->getOpenGLView();
    return view ? view->getFrameSize().width : 0.f;
}

}  // namespace

Scene* ShopScene::createScene() {
    ShopScene* layer = create();
    if (!layer) return nullptr;
    Scene* scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

ShopScene* ShopScene::create() {
    return createWith<ShopScene>();
}

// Only the flag is shared with callbacks, not the scene, so it can still be read after the members
// are gone.
ShopScene::~ShopScene() {
    *_alive = false;
}

bool ShopScene::init() {
    if (!LayerColor::initWithColor(kBackground)) return false;

    // Downloaded icons and banners are looked up by name while the screen runs.
    FileUtils::getInstance()->addSearchPath(FileUtils::getInstance()->getWritablePath(), true);

    NavigationBar nb = NavigationBar::create(
        MyResources::getInstance()->getString("shop"), [this](Ref* s) { menuBackCallback(s); },
        "button_setting.png", [this](Ref* s) { menuShowSettingsCallback(s); });
    _bar = nb.bar;
    if (_bar) addChild(_bar, 3);

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) {
        if (code == EventKeyboard::KeyCode::KEY_BACK) menuBackCallback(nullptr);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    nb.fitToScreen(this);
    return true;
}

void ShopScene::onEnter() {
    LayerColor::onEnter();
    GoogleAnalytics::getInstance()->setScreenName("/shop");
}

void ShopScene::onEnterTransitionDidFinish() {
    LayerColor::onEnterTransitionDidFinish();
    // Once the scene runs: an overlay put on a scene that is still entering or sliding in would
    // be shown only after the load had tried to hide it, and then stay up.
    if (!_resourcesPrepared) {
        // A finished transition is also reported when an item's page closes and the shop comes
        // back. Without this flag the load would run again and add a second banner and list over
        // the first.
        _resourcesPrepared = true;
        prepareResources();
    }
    if (!_showDownloadedPopup) return;
    // onPageMessage raises the flag while the item's page covers the shop. Clearing it before the
    // popup is queued makes the message appear once for each request.
    _showDownloadedPopup = false;
    // The task captures nothing from the scene, so it can run even if the shop has been left by
    // then.
    MessageQueue::getInstance()->runOnMainThread([] {
        MyResources* res = MyResources::getInstance();
        if (Popup* popup = Popup::createWithText(res->getString("downloaded_desc"),
                                                 res->getString("downloaded"), PopupButtons::OK))
            popup->show(nullptr);
    });
}

void ShopScene::onExit() {
    LayerColor::onExit();
    FileUtils* fu = FileUtils::getInstance();
    std::vector<std::string> paths = fu->getSearchPaths();
    // Undoes what init did: the writable path was put at the front, and it is taken out only if it
    // still stands there. If another path has moved ahead of it, the list stays as it is.
    if (!paths.empty() && paths.front() == fu->getWritablePath()) {
        paths.erase(paths.begin());
        fu->setSearchPaths(paths);
    }
}

void ShopScene::prepareResources() {
    // Shared by the overlay's callback, the download callback and finish. It turns true only when
    // the overlay is closed with ok false; from then on no list is built and the overlay is not
    // hidden a second time.
    auto cancelled = std::make_shared<bool>(false);
    std::shared_ptr<bool> alive = _alive;
    LoadingOverlay* busy = LoadingOverlay::createWithoutBg(true);
    if (busy) {
        // Kept alive until finish releases it, because the download can end after the overlay has
        // left the screen.
        busy->retain();
        busy->onHidden = [this, alive, cancelled](bool ok) {
            if (ok || *cancelled) return;
            *cancelled = true;
            if (*alive) menuBackCallback(nullptr);
        };
        busy->show(getParent());
    }
    // Hides the overlay unless the player closed it already, and lets it go.
    auto finish = [busy, cancelled]() {
        // Must run once on each path out of the load, since it holds the release that matches the
        // retain above. Both the early return and the end of parseItems lead here.
        if (!busy) return;
        if (!*cancelled) busy->hide(true, false);
        busy->release();
    };
    // The callback ignores the download result on purpose of the flow: after a failure parseItems
    // still runs and uses a catalogue stored earlier, if there is one.
    Downloader::getInstance()->download(
        Downloader::getServerUrl() + "/pulo/" + Catalogue::kFileName,
        [this, alive, cancelled, finish](bool, const std::shared_ptr<Downloader::Response>&) {
            if (*cancelled || !*alive) {
                finish();
                return;
            }
            // The flags are tested again in this callback, because the player can close the
            // overlay or leave while the pictures are still loading.
            parseItems([this, alive, cancelled, finish]() {
                if (!*cancelled && *alive) createItemsView();
                finish();
            });
        });
}

void ShopScene::parseItems(std::function<void()> done) {
    FileUtils* fu = FileUtils::getInstance();
    // Stays without a value when no catalogue is stored, which lets the parser tell a missing file
    // from an empty one.
    std::optional<std::string> text;
    if (fu->isFileExist(Catalogue::kFileName)) text = fu->getStringFromFile(Catalogue::kFileName);

    MyResources* res = MyResources::getInstance();
    Catalogue::Options options;
    options.locale = res->getLocaleCode();
    // Reads the key that onPageMessage writes: item "abc" is looked up as "abc_visited", and a key
    // that was never set counts as not visited.
    options.isVisited = [](const std::string& id) {
        return UserDefault::getInstance()->getBoolForKey(id + "_visited", false);
    };
    options.getString = [res](const std::string& key) { return res->getString(key); };
    options.isAssetName = isAssetName;
    Catalogue::Parsed parsed = Catalogue::parseItems(text, options);
    _items = std::move(parsed.items);
    _itemInfos = std::move(parsed.infos);
    // Has to come before the downloads below start, or a banner fetched by them could be deleted
    // again.
    if (parsed.removeStoredBanners) removeStoredBanners();

    // With nothing to fetch, done runs before this method returns. Otherwise it runs from the
    // callback of the last download.
    if (parsed.downloads.empty()) {
        if (done) done();
        return;
    }
    // Set to the full number before the first download starts, so an early answer cannot bring it
    // to zero too soon. With three pictures it goes 3, 2, 1, 0 and done runs on the third answer.
    // It is a plain int, so the callbacks must all arrive on one thread.
    auto countdown = std::make_shared<int>(static_cast<int>(parsed.downloads.size()));
    auto finished = std::make_shared<std::function<void()>>(std::move(done));
    for (const std::string& url : parsed.downloads) {
        Downloader::getInstance()->download(
            url, [countdown, finished](bool ok, const std::shared_ptr<Downloader::Response>& response) {
                // A failed picture is logged and still counted, otherwise done would never run and
                // the overlay would stay. buildCell shows the missing picture for an icon that did
                // not arrive.
                if (!ok) log("Download failed: %s", response ? response->path.c_str() : "");
                if (--*countdown == 0 && *finished) (*finished)();
            });
    }
}

Node* ShopScene::buildCell(const Item& item, float w) {
    MyResources* res = MyResources::getInstance();
    // Used for an item without info, which then gets blank texts. It must live as long as the
    // reference below, that is to the end of this method.
    const ItemInfo empty;
    const ItemInfo& info = item.info ? *item.info : empty;
    Node* cell = Node::create();
    // The width leaves 116 free, which createItemsView splits into 58 on each side. The height is
    // the content plate of 136 plus the title plate of 58.
    cell->setContentSize(Size(w - 116, 194));

    if (item.isNew) {
        if (Sprite* tag = Sprite::createWithSpriteFrameName("tag_new.png")) {
            tag->setAnchorPoint(Vec2(0, 0));
            tag->setPosition(Vec2(22, 180));
            cell->addChild(tag, 2);
        }
    }
    if (item.sale) {
        if (Sprite* tag = Sprite::createWithSpriteFrameName("tag_sale.png")) {
            tag->setAnchorPoint(Vec2(0, 0));
            // The sale tag moves right to 142 when the new tag already stands at 22, so both can
            // be seen.
            tag->setPosition(Vec2(item.isNew ? 142 : 22, 180));
            cell->addChild(tag, 2);
        }
    }

    const bool highlighted = item.isNew || item.sale;
    if (Scale9Sprite* plate = res->createScale9Sprite(
            highlighted ? "shop_item_title_orange.png" : "shop_item_title_blue.png", Size(w - 116, 58))) {
        plate->setAnchorPoint(Vec2(0, 0));
        plate->setPosition(Vec2(0, 136));
        if (Label* title = textLabel(info.title, 30, Label::HAlign::LEFT)) {
            title->setAnchorPoint(Vec2(0, 0.5f));
            title->setPosition(Vec2(30, 29));
            plate->addChild(title);
        }
        cell->addChild(plate);
    }

    if (Scale9Sprite* content = res->createScale9Sprite("shop_item_content.png", Size(w - 116, 136))) {
        content->setAnchorPoint(Vec2(0, 0));
        content->setPosition(Vec2(0, 0));
        // A minRes below 1 means no limit. An item that asks for 720 on a frame 640 pixels wide
        // shows the incompatible text in place of its status. Only the text changes: the touch
        // code does not look at minRes.
        const bool tooSmall = item.minRes >= 1 && item.minRes > deviceWidthInPixels();
        const std::string status = tooSmall ? res->getString("device_not_compatible") : info.statusText;
        if (Label* label = textLabel(status, 30, Label::HAlign::LEFT)) {
            label->setVerticalAlignment(Label::VAlign::TOP);
            label->setAnchorPoint(Vec2(0, 1));
            label->setPosition(Vec2(30, 119));
            label->setColor(Color3B(30, 125, 188));
            content->addChild(label);
        }
        if (Label* desc = textLabel(info.description, 22, Label::HAlign::LEFT, 400)) {
            desc->setVerticalAlignment(Label::VAlign::TOP);
            desc->setAnchorPoint(Vec2(0, 1));
            desc->setPosition(Vec2(30, 77));
            desc->setColor(Color3B(70, 92, 114));
            content->addChild(desc);
        }
        cell->addChild(content);
    }

    if (Sprite* box =
            Sprite::createWithSpriteFrameName(item.hardBg ? "box_bg_hard.png" : "box_bg_easy.png")) {
        box->setAnchorPoint(Vec2(1, 0.5f));
        // Anchored at its right edge, 12 inside the cell's own edge at w - 116, and at half the
        // cell height of 194.
        box->setPosition(Vec2(w - 128, 97));
        FileUtils* fu = FileUtils::getInstance();
        const std::string iconFile = fu->isFileExist(item.icon) ? item.icon : "img_missing.png";
        Sprite* icon = Sprite::create(iconFile);
        // The first choice covers an icon file that is not there, this one a file that exists but
        // cannot be loaded. If the missing picture itself has failed, it is not tried again and
        // the box stays empty.
        if (!icon && iconFile != "img_missing.png") icon = Sprite::create("img_missing.png");
        if (icon) {
            icon->setPosition(Vec2(box->getContentSize().width / 2, box->getContentSize().height / 2));
            box->addChild(icon);
        }
        cell->addChild(box);
    }
    return cell;
}

// Needs _items to be filled. It adds its nodes without removing earlier ones, so it is meant to
// run once for a scene.
void ShopScene::createItemsView() {
    const Size vs = Director::getInstance()->getVisibleSize();
    const float w = vs.width;
    const float h = vs.height;
    const std::string locale = MyResources::getInstance()->getLocaleCode();
    FileUtils* fu = FileUtils::getInstance();

    float bannerHeight = 0;
    // Tries the banner of the locale first and falls back to the English one, also when the first
    // file exists but cannot be loaded or has no width. The width test also keeps the division
    // below away from zero.
    for (const std::string& name : {"banner_" + locale + ".png", std::string("banner_en.png")}) {
        if (!fu->isFileExist(name)) continue;
        _banner = Sprite::create(name);
        if (!_banner || _banner->getContentSize().width <= 0) {
            _banner = nullptr;
            continue;
        }
        _banner->setAnchorPoint(Vec2(0, 1));
        _banner->setPosition(Vec2(0, h - kBarHeight));
        const float scale = w / _banner->getContentSize().width;
        _banner->setScale(scale);
        addChild(_banner, 2);
        // The banner fills the screen width and its height follows. On a width of 750, a banner of
        // 1500 by 400 gets scale 0.5 and takes 200 plus a gap of 10, so 210. Without a banner the
        // value stays 0.
        bannerHeight = scale * _banner->getContentSize().height + 10;
        break;
    }

    // Lies above the list at order 0 and below the banner at 2 and the bar at 3. Since the scroll
    // view does not clip, this layer is what covers cells that scroll up past the view.
    LayerColor* backdrop = LayerColor::create(kBackground, w, bannerHeight + kBarHeight);
    // Positioned by its top edge, which only holds when the layer applies its anchor.
    backdrop->setIgnoreAnchorPointForPosition(false);
    backdrop->setAnchorPoint(Vec2(0, 1));
    backdrop->setPosition(Vec2(0, h));
    addChild(backdrop, 1);
    _topBackdrop = backdrop;

    _scrollView = ScrollView::create(Size(w, h - kBarHeight - bannerHeight));
    _scrollView->setDirection(ScrollView::Direction::VERTICAL);
    _scrollView->setAnchorPoint(Vec2(0, 0));
    _scrollView->setPosition(Vec2(0, 0));
    _scrollView->setClippingToBounds(false);
    addChild(_scrollView, 0);

    // Hidden entries are left out of the count, and the loop below takes the first n items. That
    // relies on hidden entries standing behind the visible ones in _items.
    const int n =
        static_cast<int>(std::count_if(_items.begin(), _items.end(), [](const Item& i) { return !i.hide; }));
    _cells.clear();
    for (int i = 0; i < n; ++i) {
        // Heights are counted from the bottom, so item 0 gets the highest place. With three items
        // the values are 504, 252 and 0, and the cells stand 29 above them.
        const float y = (n - 1 - i) * kCellPitch;
        Node* cell = buildCell(_items[i], w);
        cell->setPosition(Vec2(58, y + 29));
        cell->setTag(i);
        _scrollView->addChild(cell);
        _cells.push_back(cell);
    }
    _scrollView->setContentSize(Size(w, n * kCellPitch + 8));
    // The smallest offset shows the upper end of the content, where item 0 stands.
    _scrollView->setContentOffset(_scrollView->minContainerOffset(), false);

    auto* touches = EventListenerTouchOneByOne::create();
    // Touches are passed on, so the scroll view can still drag the list when the finger goes down
    // on a cell.
    touches->setSwallowTouches(false);
    touches->onTouchBegan = [this](Touch* t, Event* e) { return onScrollViweTouchBegan(t, e); };
    touches->onTouchMoved = [this](Touch* t, Event* e) { onScrollViweTouchMoved(t, e); };
    touches->onTouchEnded = [this](Touch* t, Event* e) { onScrollViweTouchEnded(t, e); };
    touches->onTouchCancelled = [this](Touch* t, Event* e) { onScrollViweTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, _scrollView);
    _touchedIndex = -1;

    const ScreenStyle style = UIHelper::GetScreenStyle();
    if (style != ScreenStyle::NORMAL && _banner) UIHelper::SetAnchor(_banner, ScreenAnchor::TOP);
    if (style == ScreenStyle::NOTCHED) {
        // The backdrop grows by the margin and the view loses the same height. The content grows
        // by it too and the cells move up by it, so the added room is under the last cell: with a
        // margin of 60 that cell goes from 29 to 89. The offset is set again because it depends on
        // both sizes.
        const float m = UIHelper::GetMarginIPhoneX();
        backdrop->setContentSize(Size(w, bannerHeight + kBarHeight + m));
        const Size view = _scrollView->getViewSize();
        _scrollView->setViewSize(Size(view.width, view.height - m));
        const Size content = _scrollView->getContentSize();
        _scrollView->setContentSize(Size(content.width, content.height + m));
        _scrollView->setContentOffset(_scrollView->minContainerOffset(), false);
        for (Node* cell : _cells) cell->setPosition(cell->getPosition() + Vec2(0, m));
    }
}

void ShopScene::darkenCell(Node* cell) {
    // Holds plain pointers, so the cell's nodes must stay in place until restoreCell has run.
    _tintedColors.clear();
    std::function<void(Node*)> tint = [this, &tint](Node* node) {
        // A plate keeps its own colour, but its children are still visited. Other nodes are saved
        // before their children and set to half: (30, 125, 188) becomes (15, 62, 94).
        if (!dynamic_cast<Scale9Sprite*>(node)) {
            const Color3B c = node->getColor();
            _tintedColors.emplace_back(node, c);
            node->setColor(Color3B(static_cast<uint8_t>(c.r * 0.5f), static_cast<uint8_t>(c.g * 0.5f),
                                   static_cast<uint8_t>(c.b * 0.5f)));
        }
        // A label's letters take its colour already; tinting them again would halve them twice.
        const auto* label = dynamic_cast<Label*>(node);
        for (Node* child : node->getChildren()) {
            bool letter = false;
            for (int i = 0; label && !letter && i < label->getStringLength(); ++i)
                letter = label->getLetter(i) == child;
            if (!letter) tint(child);
        }
    };
    tint(cell);
}

void ShopScene::restoreCell() {
    // Children first: a label's own colour also sets its letters'.
    for (auto it = _tintedColors.rbegin(); it != _tintedColors.rend(); ++it) it->first->setColor(it->second);
    _tintedColors.clear();
}

bool ShopScene::onScrollViweTouchBegan(Touch* touch, Event*) {
    // A second finger is refused while a cell is pressed, so there is one set of saved colours at
    // a time.
    if (_touchedIndex != -1 || !_scrollView) return false;
    // Cells can lie outside the view, under the banner or the bar, because the view does not clip.
    // A touch there must not press them.
    if (!_scrollView->getViewRect().containsPoint(touch->getLocation())) return false;
    for (Node* cell : _cells) {
        const Vec2 local = cell->convertToNodeSpace(touch->getLocation());
        const Size size = cell->getContentSize();
        if (!Rect(0, 0, size.width, size.height).containsPoint(local)) continue;
        darkenCell(cell);
        _touchedIndex = cell->getTag();
        // A new tracker for each press, so movement from an earlier touch does not count. It is
        // given the y value alone because the list scrolls vertically.
        _touchMoved = TapTracker::byTravel(kTapSlop);
        _touchMoved.began(touch->getLocation().y);
        return true;
    }
    return false;
}

void ShopScene::onScrollViweTouchMoved(Touch* touch, Event*) {
    _touchMoved.moved(touch->getLocation().y);
}

void ShopScene::onScrollViweTouchEnded(Touch* touch, Event* event) {
    if (_touchedIndex >= 0 && _touchedIndex < static_cast<int>(_items.size()) && _touchMoved.isTap()) {
        const Item& item = _items[_touchedIndex];
        // The English name is wanted for the log line alone; an item without one is logged with an
        // empty name.
        auto english = item.name.find("en");
        log("itemIndex: %d id: %s", _touchedIndex, english == item.name.end() ? "" : english->second.c_str());
        // The catalogue comes from outside: only web pages open, never files or other schemes.
        UrlOrigin origin;
        if (!UrlOrigin::parse(item.url, origin) || !origin.isHttp()) {
            log("item page refused: %s", item.url.c_str());
        } else {
            std::shared_ptr<bool> alive = _alive;
            // Copied because the page can send its message long after this reference into _items
            // has ended.
            const std::string id = item.id;
            if (Scene* page = WebViewScene::createScene(
                    item.url, [this, alive, id](WebViewScene* p, const std::string& m) {
                        if (*alive) onPageMessage(p, id, m);
                    }))
                Director::getInstance()->pushScene(TransitionSlideInR::create(0.2f, page));
        }
    }
    // Also runs after a tap that opened a page or was refused, so the colours come back and the
    // next press is accepted.
    onScrollViweTouchCancelled(touch, event);
}

void ShopScene::onScrollViweTouchCancelled(Touch*, Event*) {
    if (_touchedIndex == -1) return;
    restoreCell();
    _touchedIndex = -1;
}

void ShopScene::onPageMessage(WebViewScene* page, const std::string& itemId, const std::string& message) {
    // Compares the first eight characters: "download" and "download:1" match, while "down" is
    // ignored and leaves the page open.
    if (message.compare(0, 8, "download") != 0) return;
    UserDefault* store = UserDefault::getInstance();
    const std::string key = itemId + "_visited";
    // The flag, the popup request and the package reload happen on the first message for an item.
    // A repeated message only closes the page.
    if (!store->getBoolForKey(key, false)) {
        store->setBoolForKey(key, true);
        store->flush();
        _showDownloadedPopup = true;
        UserData::getInstance()->loadPkgs();
    }
    if (page) page->close();
}

// The shop is entered by replacing the title scene, so there is nothing beneath it to return to
// and a new title scene is made. If that fails, the shop stays.
void ShopScene::menuBackCallback(Ref*) {
    if (Scene* title = TitleScene::createScene())
        Director::getInstance()->replaceScene(TransitionSlideInL::create(0.2f, title));
}

void ShopScene::menuShowSettingsCallback(Ref*) {
    if (SettingsPopup* popup = SettingsPopup::create(SettingsPopup::Mode::GENERAL)) popup->show(nullptr);
}
