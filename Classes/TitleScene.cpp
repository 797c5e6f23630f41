/*
 * Builds the title screen and decides which game, package or page is opened from it. init lays out
 * the menus, the play buttons and the strip of packages; once the entry transition has finished, a
 * missing catalogue and missing package archives are downloaded and initPkgs builds the strip
 * anew. _packages and _pkgButtons have the same order, so the index of a pressed button selects
 * its package. _currentTitleScene names the scene that may be rebuilt, and late callbacks also
 * test a shared _alive flag. Closures queued through runOnTitleScene are run by update.
 */
#include "Classes/TitleScene.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "BuildSettings.h"
#include "Classes/AdProbs.h"
#include "Classes/Downloader.h"
#include "Classes/GameScene.h"
#include "Classes/GoogleAnalytics.h"
#include "Classes/GooglePlayGame.h"
#include "Classes/HelpOverlay.h"
#include "Classes/LoadingOverlay.h"
#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "Classes/PackageScene.h"
#include "Classes/Popup.h"
#include "Classes/SettingsPopup.h"
#include "Classes/ShopScene.h"
#include "Classes/UIHelper.h"
#include "Classes/UserData.h"
#include "Classes/UserPuzzlesScene.h"
#include "Classes/WebViewScene.h"
#include "Classes/logic/Catalogue.h"
#include "Classes/logic/PackageList.h"
#include "Classes/logic/PackageStrip.h"
#include "Classes/logic/PuzzleFacts.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/Touch.h"
#include "engine/Transition.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "platform/JavaSide.h"

using namespace engine;

// Outlives the scene, so a title screen made later shows the strip where the player left it.
// Written when a scene starts to leave, read at the end of initPkgs.
float TitleScene::_scrollViewOffset = 0.f;
TitleScene* TitleScene::_currentTitleScene = nullptr;
float TitleScene::_bgSquareTimer = 0.f;
// Belongs to the class and not to one scene: work queued while no title screen is running waits
// for the next one that updates.
std::vector<std::function<void(TitleScene*)>> TitleScene::_pendingClosures;
std::mutex TitleScene::_pendingClosuresMutex;

namespace {

const char* const kFendalAppId = "com.corvu.fendal";

// The product's social page: $PULO_SOCIAL_URL when set (the desktop's run script names the site
// stand-in's page), else the built-in one.
std::string socialPageUrl() {
    const char* env = std::getenv("PULO_SOCIAL_URL");
    // A variable that is set but empty counts as not set.
    return (env && *env) ? env : PULO_SOCIAL_URL_DEFAULT;
}

MenuItemSprite* spriteItem(const std::string& normal, const std::string& selected,
                           MenuItem::Callback callback) {
    Sprite* n = Sprite::createWithSpriteFrameName(normal);
    Sprite* s = Sprite::createWithSpriteFrameName(selected);
    // Without the normal picture there is no item, and callers must allow for null. A missing
    // pressed picture is passed on as null and does not stop the item.
    if (!n) return nullptr;
    return MenuItemSprite::create(n, s, std::move(callback));
}

Label* textLabel(const std::string& text, int size) {
    return Label::createWithTTF(MyResources::getInstance()->getFont(size), text, Label::HAlign::CENTER);
}

bool isKoreanLocale() {
    const char* code = MyResources::getInstance()->getLocaleCode();
    // Looks at the first two letters, so "ko" and "ko_KR" both match. For an empty code the first
    // test fails and the second character is not read.
    return code && code[0] == 'k' && code[1] == 'o';
}

double rand01() {
    // The divisor is 2 to the power of 31, one more than a RAND_MAX of 2147483647, so the result
    // can be 0 but stays below 1. update relies on that when it picks a position on the screen.
    return std::rand() / 2147483648.0;
}

void replaceWithSlide(Scene* scene, bool fromRight) {
    if (!scene) return;
    Director* d = Director::getInstance();
    if (fromRight) {
        d->replaceScene(TransitionSlideInR::create(0.2f, scene));
    } else {
        d->replaceScene(TransitionSlideInL::create(0.2f, scene));
    }
}

// Shows a popup on the running scene; one that cannot be made is logged and left out.
void showPopup(Popup* popup, std::function<void(bool)> onHidden) {
    // In this case onHidden is dropped without being called, so work placed in it does not happen.
    if (!popup) {
        log("popup cannot be made");
        return;
    }
    // Set before the popup is shown, so an answer cannot come before its handler.
    popup->onHidden = std::move(onHidden);
    popup->show(nullptr);
}

// The busy overlay, retained until hideBusy; null when it cannot be made.
LoadingOverlay* showBusy(Node* parent) {
    LoadingOverlay* busy = LoadingOverlay::create(false);
    if (busy) {
        busy->retain();
        busy->show(parent);
    }
    return busy;
}

// Each overlay from showBusy needs exactly one call here, which gives back the retain. The pointer
// must not be used afterwards. Null is accepted, so callers need not check what showBusy returned.
void hideBusy(LoadingOverlay* busy) {
    if (!busy) return;
    busy->hide(true, false);
    busy->release();
}

void showFailurePopup(std::function<void(bool)> onHidden) {
    MyResources* res = MyResources::getInstance();
    showPopup(Popup::createWithText(res->getString("cannot_show_puzzle"), res->getString("error"),
                                    PopupButtons::OK),
              std::move(onHidden));
}

}  // namespace

bool app_installed(const char* packageId) {
    // A null id counts as not installed and does not reach the platform side.
    return packageId && platform::JavaSide::isAppInstalled(packageId);
}

void install_app(const char* packageId) {
    if (packageId) platform::JavaSide::installApp(packageId);
}

extern "C" bool fendal_installed() {
    return app_installed(kFendalAppId);
}

extern "C" void install_fendal() {
    install_app(kFendalAppId);
}

// --- creation and lifecycle ---

TitleScene* TitleScene::create() {
    auto* scene = new (std::nothrow) TitleScene();
    if (!scene) return nullptr;
    TitleScene* previous = _currentTitleScene;
    // Set before init, because buildStrip runs initPkgs there and that refuses to work for a scene
    // that is not current.
    _currentTitleScene = scene;
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    // A failed title scene must not stay current: the one before it still is.
    _currentTitleScene = previous;
    delete scene;
    return nullptr;
}

Scene* TitleScene::createScene() {
    Scene* scene = Scene::create();
    TitleScene* layer = TitleScene::create();
    if (scene && layer) scene->addChild(layer);
    return scene;
}

TitleScene::~TitleScene() {
    *_alive = false;
    // A newer title scene may have taken the place already; clearing the pointer without this test
    // would cut that one off from its updates.
    if (_currentTitleScene == this) _currentTitleScene = nullptr;
}

bool TitleScene::init() {
    if (!LayerColor::initWithColor(Color4B(28, 33, 39, 255))) return false;
    Size visible = Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;

    buildMenus(w, h);
    buildPlayButtons(w, h);
    buildStrip(w, h);

    scheduleUpdate();
    auto* keys = EventListenerKeyboard::create();
    // The back key does not leave at once: it asks first, and showExitPopup ends the program only
    // after an OK.
    keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) {
        if (code == EventKeyboard::KeyCode::KEY_BACK) showExitPopup();
    };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(keys, this);

    UserData* ud = UserData::getInstance();
    ud->setBgm(ud->_bgm);
    return true;
}

void TitleScene::buildMenus(float w, float h) {
    UserData* ud = UserData::getInstance();
    Menu* top = Menu::create();
    top->setPosition(Vec2::kZero);
    addChild(top, 1);
    // Skips an item that could not be made, so one missing picture costs one button and not the
    // whole menu.
    auto add = [top](MenuItem* item, const Vec2& at) {
        if (!item) return;
        item->setPosition(at);
        top->addChild(item);
    };
    add(spriteItem("button_help.png", "button_help_pressed.png", [this](Ref* s) { menuShowHelpCallback(s); }),
        Vec2(56, h - 53));
    // Kept in a member because its visibility changes later through setVisibleGpgMedalButton. It
    // starts visible only when the player is signed in.
    _gpgMedalButton =
        spriteItem("gpg_medal.png", "gpg_medal_pressed.png", [this](Ref* s) { menuShowAchievements(s); });
    add(_gpgMedalButton, Vec2(w - 239, h - 53));
    if (_gpgMedalButton) {
        _gpgMedalButton->setName("gpg_medal");
        _gpgMedalButton->setVisible(GooglePlayGame::getInstance()->isSignedIn());
    }
    add(spriteItem("gpg_pad.png", "gpg_pad_pressed.png", [this](Ref* s) { menuGooglePlayGame(s); }),
        Vec2(w - 155, h - 53));
    add(spriteItem("button_setting.png", "button_setting_pressed.png",
                   [this](Ref* s) { menuShowSettingsCallback(s); }),
        Vec2(w - 56, h - 53));

    // The two faces have no callback of their own, since the toggle reports the change. Each shows
    // the other's picture while pressed, so the finger already sees the state that will follow.
    MenuItem* on = spriteItem("button_savebtr_on.png", "button_savebtr_off.png", nullptr);
    MenuItem* off = spriteItem("button_savebtr_off.png", "button_savebtr_on.png", nullptr);
    if (on && off) {
        _batteryToggle = MenuItemToggle::createWithCallback([this](Ref*) { onBatteryToggled(); }, on, off);
        // Index 0 stands for saving on and index 1 for off. onBatteryToggled and the settings
        // callback rely on the same order.
        if (!ud->_batterySaving) _batteryToggle->setSelectedIndex(1);
        add(_batteryToggle, Vec2(w - 51, h - 140));
    }
    add(spriteItem("button_thumb.png", "button_thumb_pressed.png", [this](Ref*) { onSocialButton(); }),
        Vec2(152, h - 51));

    if (Sprite* logo = Sprite::createWithSpriteFrameName("logo_pulo.png")) {
        logo->setPosition(Vec2(w / 2, h - 230));
        addChild(logo, 1);
        if (UIHelper::GetScreenStyle() != ScreenStyle::NORMAL)
            UIHelper::SetAnchor(logo, ScreenAnchor::CENTER);
    }
    if (UIHelper::GetScreenStyle() != ScreenStyle::NORMAL) UIHelper::SetAnchor(top, ScreenAnchor::TOP);
}

void TitleScene::buildPlayButtons(float w, float h) {
    MyResources* res = MyResources::getInstance();
    UserData* ud = UserData::getInstance();
    // Without the plate there is no face at all; without the icon the plate is used bare. The icon
    // sits at 130, the middle of the 260 square.
    auto face = [res](const char* plate, const char* icon) -> Node* {
        Node* n = res->createScale9Sprite(plate, Size(260, 260));
        if (!n) return nullptr;
        if (Sprite* s = Sprite::createWithSpriteFrameName(icon)) {
            s->setPosition(Vec2(130, 130));
            n->addChild(s, 1);
        }
        return n;
    };
    Node* normal = face("button_play.png", "button_play_game.png");
    Node* selected = face("button_play_pressed.png", "button_play_game_pressed.png");

    std::string boardPath;
    // The button shows a saved board only if both the package and the picture of the last game are
    // known and the board file still exists. In all other cases the path ends up empty and
    // _startKey keeps its former value.
    if (!ud->_lastPkg.empty() && !ud->_lastImg.empty()) {
        boardPath = ud->getSavedBoardPath(ud->_lastPkg, ud->_lastImg);
        if (!FileUtils::getInstance()->isFileExist(boardPath)) boardPath.clear();
    }
    if (!boardPath.empty()) {
        // The key chooses the label of the green button, the description under it and, for
        // Japanese, the button's width.
        _startKey = "continue";
        struct Look {
            Node* face;
            Color4B frame;
            Color3B tint;
        };
        // The board is built twice because a node can have only one parent. The normal face gets a
        // dark frame and tint, the pressed face a light one.
        for (const Look& look : {Look{normal, Color4B(56, 56, 56, 255), Color3B(34, 34, 34)},
                                 Look{selected, Color4B(202, 202, 202, 255), Color3B(222, 222, 222)}}) {
            if (!look.face) continue;
            LayerColor* frame = LayerColor::create(look.frame, 210, 210);
            // A colour layer is otherwise placed by its lower left corner; here its centre has to
            // land on the centre of the plate.
            frame->setIgnoreAnchorPointForPosition(false);
            frame->setAnchorPoint(Vec2(0.5f, 0.5f));
            frame->setPosition(Vec2(130, 130));
            look.face->addChild(frame, 0);
            if (Sprite* board = Sprite::create(boardPath)) {
                // Switches off smoothing, so the cells of a small board keep sharp edges when it
                // is enlarged.
                board->getTexture()->setAliasTexParameters();
                board->setGLProgram(res->getInvertShader());
                board->setColor(look.tint);
                // Only the width decides the scale: a board 15 pixels wide is drawn 14 times as
                // large to fill the frame of 210.
                board->setScale(210.f / board->getContentSize().width);
                board->setPosition(Vec2(105, 105));
                frame->addChild(board);
            }
        }
    }

    Menu* menu = Menu::create();
    menu->setPosition(Vec2::kZero);
    if (normal) {
        auto* play =
            MenuItemSprite::create(normal, selected, [this](Ref* s) { menuContinueGameCallback(s); });
        play->setPosition(Vec2(w / 2, h - 523));
        play->setName("play");
        menu->addChild(play);
    }
    // The Japanese text for continuing gets 320 instead of 250. The code has to be exactly "ja"
    // for this.
    const float gw = (_startKey == "continue" && std::string(res->getLocaleCode()) == "ja") ? 320.f : 250.f;
    // Makes a plate with its own label on each call, since the normal and the pressed face cannot
    // share a node. It returns null when the plate is missing, and then a missing normal face
    // leaves the whole button out.
    auto green = [&](const char* plate, const Color4B& color) -> Node* {
        Node* n = res->createScale9Sprite(plate, Size(gw, 70));
        if (!n) return nullptr;
        if (Label* l = textLabel(res->getString(_startKey), 40)) {
            l->setTextColor(color);
            l->setPosition(Vec2(gw / 2, 35));
            n->addChild(l);
        }
        return n;
    };
    if (Node* gn = green("button_green.png", Color4B(255, 255, 255, 255))) {
        auto* item = MenuItemSprite::create(gn, green("button_green_pressed.png", Color4B(28, 33, 39, 255)),
                                            [this](Ref* s) { menuContinueGameCallback(s); });
        item->setPosition(Vec2(w / 2, h - 703));
        item->setName("start");
        menu->addChild(item);
    }
    addChild(menu, 1);

    Label* desc = textLabel(res->getString(_startKey + "_desc"), 24);
    if (desc) {
        desc->setPosition(Vec2(w / 2, h - 763));
        addChild(desc, 1);
    }
    LayerColor* stripBack = LayerColor::create(Color4B(40, 44, 55, 191), w, kStripHeight);
    // The same place and height that buildStrip gives the scroll view. Both have order 1, so this
    // layer has to be added first to lie behind the packages.
    stripBack->setPosition(Vec2(0, h - 1157));
    addChild(stripBack, 1);
    if (UIHelper::GetScreenStyle() != ScreenStyle::NORMAL) {
        UIHelper::SetAnchor(menu, ScreenAnchor::CENTER);
        if (desc) UIHelper::SetAnchor(desc, ScreenAnchor::CENTER);
        UIHelper::SetAnchor(stripBack, ScreenAnchor::CENTER);
    }
}

void TitleScene::buildStrip(float w, float h) {
    TitleScene* self = this;
    // Kept as a closure so that the strip can be built again with the same sizes after a download
    // or through updatePackages.
    initPkgs = [self, w, h]() {
        // Refuses to build for a scene that is leaving or has been replaced. Up to this point the
        // pointer is compared and not followed.
        if (!self || self != _currentTitleScene) {
            log("initPkgs can run on TitleScene only.");
            return;
        }
        UserData* ud = UserData::getInstance();
        // Spares a rebuild when the shown packages are already the wanted ones. updatePackages
        // empties _pkgIds beforehand to get past this test, for example to refresh the counts.
        if (PackageStrip::showsSameSet(ud->_pkgs, self->_pkgIds)) {
            log("ignore initPkgs()");
            return;
        }
        if (self->_scrollView) {
            // Comes first because it reaches the button through _pkgButtons. Then the lists are
            // emptied, and last the view is removed together with the buttons those lists pointed
            // to.
            self->releasePressedButton();
            self->_packages.clear();
            self->_pkgButtons.clear();
            self->_scrollView->removeFromParent();
            self->_scrollView = nullptr;
        }
        ScrollView* view = ScrollView::create(Size(w, kStripHeight));
        view->setPosition(Vec2(0, h - 1157));
        view->setDirection(ScrollView::Direction::HORIZONTAL);
        view->setClippingToBounds(false);
        self->addChild(view, 1);
        if (UIHelper::GetScreenStyle() != ScreenStyle::NORMAL)
            UIHelper::SetAnchor(view, ScreenAnchor::CENTER);

        self->_pkgIds.clear();
        // The three lists run side by side: index i means the same package in each. A package that
        // fails to load is added to none of them, so they stay in step.
        std::vector<std::shared_ptr<Package>> loaded;
        std::vector<std::string> names;
        std::vector<bool> first;
        for (const std::string& name : ud->_pkgs) {
            auto pkg = std::make_shared<Package>(name, true);
            if (!pkg->isLoaded()) {
                log("pkg load failed: %s", name.c_str());
                continue;
            }
            first.push_back(PackageStrip::comesFirst(name == PuzzleFacts::kUserPuzzlesPackage,
                                                     pkg->_clearedCount, pkg->_puzzleCount));
            loaded.push_back(pkg);
            names.push_back(name);
        }
        // The order is given as indexes into the loaded list. An answer of 2, 0, 1 would put the
        // third package at the left end, then the first and the second.
        for (std::size_t i : PackageStrip::order(first)) {
            self->_packages.push_back(loaded[i]);
            self->_pkgIds.push_back(names[i]);
        }

        for (std::size_t k = 0; k < self->_packages.size(); ++k) {
            const Package& pkg = *self->_packages[k];
            // Centre of button k: the first one starts one gap from the left edge, and each
            // further one stands one pitch to the right.
            const float x = kButtonGap + kButtonSize / 2 + kButtonPitch * k;
            Layer* button = Layer::create();
            button->setContentSize(Size(kButtonSize, kButtonSize));
            button->setIgnoreAnchorPointForPosition(false);
            button->setAnchorPoint(Vec2(0.5f, 0.5f));
            button->setPosition(Vec2(x, 178));
            button->setTag(static_cast<int>(k));
            view->addChild(button);
            // Both pictures lie on top of each other, the normal one with tag 0 and the pressed
            // one with tag 1. The touch code shows one and hides the other by these tags. A
            // missing picture is left out, which is why that code checks for null.
            for (bool pressed : {false, true}) {
                std::string icon = pkg.getIconPath(pressed);
                Sprite* s = FileUtils::getInstance()->isFileExist(icon) ? Sprite::create(icon) : nullptr;
                if (!s) continue;
                s->setScale(kButtonSize / 256.f);
                s->setPosition(Vec2(90, 90));
                s->setVisible(!pressed);
                button->addChild(s, 0, pressed ? 1 : 0);
            }
            if (Label* title = textLabel(pkg._title, 28)) {
                title->setPosition(Vec2(x, 60));
                view->addChild(title);
            }
            // A package without puzzles gets no count line. openPackage sends the player to the
            // shop for such a package, unless it is the one for user puzzles.
            if (pkg._puzzleCount > 0) {
                // Large enough for any pair of int values: two numbers of at most 11 characters,
                // three signs and the closing zero make 26.
                char text[32];
                std::snprintf(text, sizeof text, "(%d/%d)", pkg._clearedCount, pkg._puzzleCount);
                if (Label* count = textLabel(text, 21)) {
                    count->setTextColor(Color4B(187, 187, 187, 255));
                    count->setPosition(Vec2(x, 28));
                    view->addChild(count);
                }
            }
            self->_pkgButtons.push_back(button);
        }
        const float n = static_cast<float>(self->_packages.size());
        view->setContentSize(Size(n * kButtonPitch + kButtonGap, kStripHeight));
        // Has to follow the content size, as the offset is a place within that content.
        view->setContentOffset(Vec2(_scrollViewOffset, 0), false);

        self->_pressedPkgIndex = -1;
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [self](Touch* t, Event* e) { return self->onScrollViweTouchBegan(t, e); };
        listener->onTouchMoved = [self](Touch* t, Event* e) { self->onScrollViweTouchMoved(t, e); };
        listener->onTouchEnded = [self](Touch* t, Event* e) { self->onScrollViweTouchEnded(t, e); };
        listener->onTouchCancelled = [self](Touch* t, Event* e) { self->onScrollViweTouchCancelled(t, e); };
        // Tied to the view and not to the scene, so the listener goes when a rebuild removes the
        // view and listeners do not pile up.
        self->_eventDispatcher->addEventListenerWithSceneGraphPriority(listener, view);
        self->_scrollView = view;
    };
    initPkgs();

    if (Sprite* maker = Sprite::createWithSpriteFrameName("logo_tarvo.png")) {
        maker->setPosition(Vec2(w / 2, h - 1251.5f));
        addChild(maker, 1);
        if (UIHelper::GetScreenStyle() != ScreenStyle::NORMAL)
            UIHelper::SetAnchor(maker, ScreenAnchor::BOTTOM);
    }
}

void TitleScene::onEnter() {
    LayerColor::onEnter();
    // Needed again here because onExitTransitionDidStart clears it. When a pushed scene closes,
    // this same title scene comes back and must be current once more.
    _currentTitleScene = this;
    GooglePlayGame::getInstance()->tryToSignIn();
}

void TitleScene::onEnterTransitionDidFinish() {
    LayerColor::onEnterTransitionDidFinish();
    // Without a stored catalogue that is fetched first, and the packages follow from its callback.
    // Otherwise the check for missing packages starts at once.
    if (!FileUtils::getInstance()->isFileExist(FileUtils::getInstance()->getWritablePath() +
                                               Catalogue::kFileName)) {
        // Run as an action, so the download and its overlay start from the action update and not
        // from inside this callback.
        runAction(CallFunc::create([this] { fetchCatalogue(); }));
    } else {
        downloadPkgsAndInit();
    }
    AdProbs::getInstance();
    GoogleAnalytics::getInstance()->setScreenName("/title");
}

void TitleScene::onExitTransitionDidStart() {
    LayerColor::onExitTransitionDidStart();
    // The strip still exists at this point, so its position can be kept for the next title scene.
    if (_scrollView) _scrollViewOffset = _scrollView->getContentOffset().x;
    // From here on initPkgs refuses to run, so a download that ends during the slide does not
    // rebuild a strip that is on its way out.
    _currentTitleScene = nullptr;
}

void TitleScene::update(float dt) {
    _bgSquareTimer -= dt;
    if (_bgSquareTimer <= 0.f) {
        // The next square follows after a random wait of less than 0.05 seconds.
        _bgSquareTimer = static_cast<float>(rand01() * 0.05);
        Size visible = Director::getInstance()->getVisibleSize();
        const int grid = static_cast<int>(kBgSquareGrid);
        // The whole-number division moves the point down to a multiple of the grid. With a grid of
        // 20, for example, 137 becomes 6 times 20, which is 120.
        int x = static_cast<int>(rand01() * visible.width) / grid * grid;
        int y = static_cast<int>(rand01() * visible.height) / grid * grid;
        // Starts as a single unit and grows to the size of one grid cell, so the scale is also the
        // final size. It fades over the same two seconds and then removes itself, which keeps the
        // number of squares limited.
        LayerColor* square = LayerColor::create(Color4B(67, 93, 116, 255), 1, 1);
        square->setPosition(Vec2(static_cast<float>(x), static_cast<float>(y)));
        addChild(square, 0);
        square->runAction(Sequence::create(
            Spawn::create(EaseIn::create(ScaleTo::create(2.f, kBgSquareGrid), 2.f), FadeOut::create(2.f)),
            RemoveSelf::create(true)));
    }

    // Held while the closures run, and this mutex cannot be locked twice by one thread. A closure
    // must therefore not call runOnTitleScene itself.
    std::lock_guard<std::mutex> lock(_pendingClosuresMutex);
    for (auto& fn : _pendingClosures) {
        if (fn) fn(this);
    }
    // Emptied in the same locked section, so each closure runs once and none queued meanwhile is
    // lost.
    _pendingClosures.clear();
}

void TitleScene::runOnTitleScene(std::function<void(TitleScene*)> fn) {
    // The lock lets other threads queue work here. The closure gets the title scene that runs it,
    // so it need not keep a pointer of its own.
    std::lock_guard<std::mutex> lock(_pendingClosuresMutex);
    _pendingClosures.push_back(std::move(fn));
}

void TitleScene::setVisibleGpgMedalButton(bool visible) {
    if (_gpgMedalButton) _gpgMedalButton->setVisible(visible);
}

void TitleScene::runScene(Scene* scene, bool push) {
    // A page that could not be made leaves the title screen as it is. With push the title scene
    // waits underneath; without it the title scene is replaced.
    if (!scene) return;
    if (push) {
        Director::getInstance()->pushScene(TransitionSlideInR::create(0.2f, scene));
    } else {
        replaceWithSlide(scene, true);
    }
}

// --- menu handlers ---

void TitleScene::menuShowHelpCallback(Ref*) {
    GoogleAnalytics::getInstance()->setScreenName("/help");
    std::shared_ptr<bool> alive = _alive;
    HelpOverlay* overlay = HelpOverlay::create();
    if (!overlay) return;
    overlay->onHidden = [this, alive](bool ok) {
        // Stored however the overlay was closed, and even if the title scene has gone. Only
        // starting the game needs both an OK and a living scene.
        UserDefault::getInstance()->setBoolForKey("help_visited", true);
        UserDefault::getInstance()->flush();
        GoogleAnalytics::getInstance()->setScreenName("/title");
        if (ok && *alive) menuContinueGameCallback(nullptr);
    };
    overlay->show(nullptr);
}

void TitleScene::menuShowAchievements(Ref*) {
    GooglePlayGame::getInstance()->showAchievements();
}

void TitleScene::menuGooglePlayGame(Ref*) {
    // One button serves both ways: signed out it starts the sign-in at once, signed in it asks
    // before signing out.
    if (!GooglePlayGame::getInstance()->isSignedIn()) {
        GooglePlayGame::getInstance()->signIn();
        return;
    }
    MyResources* res = MyResources::getInstance();
    showPopup(
        Popup::createWithText(res->getString("gpg_signout"), res->getString("gpg"), PopupButtons::OK_CANCEL),
        [](bool ok) {
            if (ok) GooglePlayGame::getInstance()->signOut();
        });
}

void TitleScene::menuShowSettingsCallback(Ref*) {
    SettingsPopup* popup = SettingsPopup::create(SettingsPopup::Mode::GENERAL);
    if (!popup) return;
    // The battery row of the dialog and this screen's battery button are one setting.
    std::shared_ptr<bool> alive = _alive;
    popup->onHidden = [this, alive](bool) {
        // The toggle is set from the stored value because the dialog may have changed it while it
        // was open.
        if (*alive && _batteryToggle)
            _batteryToggle->setSelectedIndex(UserData::getInstance()->_batterySaving ? 0 : 1);
    };
    popup->show(nullptr);
}

void TitleScene::onBatteryToggled() {
    if (!_batteryToggle) return;
    // The toggle has already switched when this runs, so its index tells what the player asks for
    // and not the former state.
    const bool request = _batteryToggle->getSelectedIndex() == 0;
    const bool inForce = UserData::getInstance()->setBatterySaving(request);
    // The setter reports what is really in force. If a request for on is not granted, the button
    // goes back to off and no explanation is shown.
    if (inForce != request) _batteryToggle->setSelectedIndex(inForce ? 0 : 1);
    if (inForce) {
        MyResources* res = MyResources::getInstance();
        showPopup(Popup::createWithText(res->getString("battery_saving_desc"),
                                        res->getString("battery_saving_title"), PopupButtons::OK),
                  nullptr);
    }
}

void TitleScene::onSocialButton() {
    // This button's own record; a monotonic clock so a change of the wall clock cannot block it.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    // The first tap always passes, since there is no earlier time to compare with.
    if (_lastSocialTap &&
        std::chrono::duration<double>(now - *_lastSocialTap).count() <= kSocialDebounceSeconds)
        return;
    // Only accepted taps are recorded, so quick repeated tapping does not keep extending the wait.
    _lastSocialTap = now;
    // The platform side gets the first try. Only if it reports false does the page open in the web
    // view, where its messages are ignored.
    if (platform::JavaSide::openFacebookPage()) return;
    runScene(WebViewScene::createScene(socialPageUrl(), [](WebViewScene*, const std::string&) {}), true);
}

void TitleScene::menuGoShopCallback(Ref*) {
    // Replaces the title scene instead of covering it, because the shop makes a new title scene on
    // its way back.
    runScene(ShopScene::createScene(), false);
}

void TitleScene::menuCloseCallback(Ref*) {
    Director::getInstance()->end();
}

void TitleScene::showExitPopup() {
    MyResources* res = MyResources::getInstance();
    std::shared_ptr<bool> alive = _alive;
    showPopup(
        Popup::createWithText(res->getString("exit_msg"), res->getString("exit"), PopupButtons::OK_CANCEL),
        [this, alive](bool ok) {
            if (ok && *alive) menuCloseCallback(nullptr);
        });
}

void TitleScene::menuContinueGameCallback(Ref*) {
    // Looks for a target in a fixed order: the last user puzzle or its page, then the last picture
    // of a loaded package, then that package itself, then the first package with open puzzles. If
    // nothing is left to solve, the title screen simply stays.
    log("Continue Game");
    UserData* ud = UserData::getInstance();
    const std::string lastPkg = ud->_lastPkg;
    const std::string lastImg = ud->_lastImg;
    std::shared_ptr<bool> alive = _alive;

    if (lastPkg == PuzzleFacts::kUserPuzzlesPackage) {
        // May run at once or when the failure popup closes, so it checks for itself whether the
        // scene still exists.
        auto openPage = [this, alive]() {
            if (*alive) runScene(UserPuzzlesScene::createScene(), true);
        };
        if (!lastImg.empty()) {
            if (Scene* game = GameScene::createScene(PuzzleFacts::kUserPuzzlesPackage, lastImg,
                                                     ud->_lastImgName, nullptr)) {
                replaceWithSlide(game, true);
                return;
            }
            // The player sees the failure first; the page opens when it closes.
            showFailurePopup([openPage](bool) { openPage(); });
            return;
        }
        openPage();
        return;
    }

    if (!lastPkg.empty()) {
        // If the last package is not among the loaded ones, the loop ends without a match and the
        // search for an unfinished package below takes over.
        for (const auto& pkg : _packages) {
            if (pkg->_name != lastPkg) continue;
            if (!lastImg.empty()) {
                Package::Puzzle* puzzle = pkg->loadImage(lastImg);
                // A picture that cannot be loaded leads to the package without a message. The
                // failure popup is for the case where the picture is there but the game scene
                // cannot be made.
                if (puzzle && puzzle->image) {
                    if (Scene* game =
                            GameScene::createScene(lastPkg, lastImg, puzzle->title, puzzle->image)) {
                        replaceWithSlide(game, true);
                        return;
                    }
                    // The loop variable refers into _packages, which a rebuild may empty while the
                    // popup is open. The copy keeps the package alive until the answer comes.
                    std::shared_ptr<Package> keep = pkg;
                    showFailurePopup([this, alive, keep](bool) {
                        if (*alive) openPackage(keep);
                    });
                    return;
                }
            }
            openPackage(pkg);
            return;
        }
    }

    for (const auto& pkg : _packages) {
        // A package at 12 of 20 is chosen and one at 20 of 20 is passed over. One with no puzzles
        // is passed over as well, since 0 is not below 0.
        if (pkg->_clearedCount < pkg->_puzzleCount) {
            openPackage(pkg);
            return;
        }
    }
}

// --- the package strip ---

void TitleScene::updatePackages() {
    if (!initPkgs) return;
    // With the list of shown ids empty, the comparison in initPkgs no longer takes the strip for
    // up to date.
    _pkgIds.clear();
    initPkgs();
}

void TitleScene::releasePressedButton() {
    // Calling this with nothing pressed has no effect, so rebuild, tap and cancel can all use it.
    // The range check covers an index that no longer fits the buttons.
    if (_pressedPkgIndex < 0) return;
    if (_pressedPkgIndex < static_cast<int>(_pkgButtons.size())) {
        Node* button = _pkgButtons[_pressedPkgIndex];
        if (Node* n = button->getChildByTag(0)) n->setVisible(true);
        if (Node* p = button->getChildByTag(1)) p->setVisible(false);
    }
    _pressedPkgIndex = -1;
}

bool TitleScene::onScrollViweTouchBegan(Touch* touch, Event*) {
    // Only one button can be pressed at a time; a second finger is refused until the first is
    // lifted.
    if (_pressedPkgIndex >= 0) return false;
    for (std::size_t i = 0; i < _pkgButtons.size(); ++i) {
        Node* button = _pkgButtons[i];
        // Converting into the button's own space takes the scroll position into account, so the
        // test against its size works wherever the strip stands.
        Vec2 local = button->convertToNodeSpace(touch->getLocation());
        Rect r(0, 0, button->getContentSize().width, button->getContentSize().height);
        if (!r.containsPoint(local)) continue;
        if (Node* n = button->getChildByTag(0)) n->setVisible(false);
        if (Node* p = button->getChildByTag(1)) p->setVisible(true);
        _pressedPkgIndex = static_cast<int>(i);
        _touchMoveDistance = TapTracker::byTravel(kTapSlop);
        // Follows x because the strip scrolls sideways. A finger that drags the strip is then not
        // taken for a tap.
        _touchMoveDistance.began(touch->getLocation().x);
        return true;
    }
    return false;
}

void TitleScene::onScrollViweTouchMoved(Touch* touch, Event*) {
    _touchMoveDistance.moved(touch->getLocation().x);
}

void TitleScene::onScrollViweTouchEnded(Touch* touch, Event* event) {
    if (_touchMoveDistance.isTap() && _pressedPkgIndex >= 0 &&
        _pressedPkgIndex < static_cast<int>(_packages.size())) {
        // Opening may rebuild the strip (through a popup's answer), so keep the package.
        std::shared_ptr<Package> pkg = _packages[_pressedPkgIndex];
        // Done before opening, because openPackage may change the scene or show a popup, and the
        // button should not stay pressed.
        releasePressedButton();
        openPackage(pkg);
        return;
    }
    onScrollViweTouchCancelled(touch, event);
}

void TitleScene::onScrollViweTouchCancelled(Touch*, Event*) {
    releasePressedButton();
}

void TitleScene::fetchCatalogue() {
    LoadingOverlay* busy = showBusy(getParent());
    std::shared_ptr<bool> alive = _alive;
    TitleScene* self = this;
    Downloader::getInstance()->download(Downloader::getServerUrl() + "/pulo/" + Catalogue::kFileName,
                                        [busy, alive, self](bool ok, const auto&) {
                                            // Runs before the scene is checked, since the
                                            // overlay's retain must be given back even if the
                                            // title scene has gone.
                                            hideBusy(busy);
                                            if (ok) UserData::getInstance()->loadPkgs();
                                            // Goes on after a failed download too: packages that
                                            // UserData already knows may still lack their
                                            // archives.
                                            if (*alive && self == _currentTitleScene)
                                                self->downloadPkgsAndInit();
                                        });
}

void TitleScene::downloadPkgsAndInit() {
    // Keeps a second run from starting while one is under way, which would fetch the same archives
    // twice.
    if (_downloadingPkgs) return;
    _downloadingPkgs = true;
    auto pending = std::make_shared<int>(0);
    UserData* ud = UserData::getInstance();
    FileUtils* fu = FileUtils::getInstance();
    std::vector<std::string> urls;
    for (const std::string& name : ud->_pkgs) {
        // Leaves a name out if it is not a catalogue package, if its archive is already stored, or
        // if no address is known for it. Of five names with one of each kind, two remain to be
        // fetched, and the counter starts at 2.
        if (!PackageList::isCataloguePackageId(name)) continue;
        if (fu->isFileExist(Package::archivePath(name))) continue;
        auto it = ud->_pkgUrls.find(name);
        if (it == ud->_pkgUrls.end()) {
            log("cannot found download url: %s", name.c_str());
            continue;
        }
        urls.push_back(it->second);
    }
    *pending = static_cast<int>(urls.size());
    if (urls.empty()) {
        // Even with nothing to download the package list may have changed since init, so the strip
        // gets its chance to be rebuilt.
        if (initPkgs) initPkgs();
        _downloadingPkgs = false;
        return;
    }
    LoadingOverlay* busy = showBusy(nullptr);
    std::shared_ptr<bool> alive = _alive;
    TitleScene* self = this;
    for (const std::string& url : urls) {
        Downloader::getInstance()->download(
            url,
            [pending, busy, alive, self](bool ok, const std::shared_ptr<Downloader::Response>& response) {
                if (!ok) log("download failed: %s", response ? response->path.c_str() : "");
                // Failures count as well, so the last answer always gets past this line. With two
                // archives the first answer leaves 1 and returns, and the second reaches 0 and
                // finishes the work.
                if (--*pending > 0) return;
                // The strip is built once, after all archives have been answered, and only for the
                // scene that is still shown. Archives that failed are simply absent from it.
                if (*alive && self == _currentTitleScene && self->initPkgs) self->initPkgs();
                hideBusy(busy);
                // The flag lives in the scene, so it may be written only while the scene exists.
                // The overlay above is given back in either case.
                if (*alive) self->_downloadingPkgs = false;
            });
    }
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): callers hand over their share of the package
void TitleScene::openPackage(std::shared_ptr<Package> pkg) {
    if (!pkg) return;
    if (pkg->_name == PuzzleFacts::kUserPuzzlesPackage) {
        runScene(UserPuzzlesScene::createScene(), true);
        return;
    }
    // A package without puzzles has nothing to browse and leads to the shop instead.
    if (pkg->_puzzleCount == 0) {
        menuGoShopCallback(nullptr);
        return;
    }
    MyResources* res = MyResources::getInstance();
    UserDefault* store = UserDefault::getInstance();
    std::shared_ptr<bool> alive = _alive;
    if (isKoreanLocale()) {
        bool offer = false;
        // One partner that was neither visited nor cancelled is enough for the offer, and the loop
        // stops there. The shop writes the same "_visited" key for an item with that id.
        for (int n = 1; n <= PackageList::kPartnerCount && !offer; ++n) {
            std::string prefix = "quillfen_" + std::to_string(n);
            offer =
                !store->getBoolForKey(prefix + "_visited") && !store->getBoolForKey(prefix + "_cancelled");
        }
        if (offer) {
            // The frames are needed only for this popup: loaded before it is made and removed when
            // it closes.
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile("pulo2.plist");
            showPopup(
                Popup::createWithImageAndText("quillfen_1.png", res->getString("quillfen_desc"),
                                              res->getString("quillfen_title"), PopupButtons::OK_CANCEL),
                [this, alive, pkg](bool ok) {
                    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("pulo2.plist");
                    // Comes after the frames are removed, as that has to happen even if the title
                    // scene has gone.
                    if (!*alive) return;
                    if (ok) {
                        menuGoShopCallback(nullptr);
                        return;
                    }
                    UserDefault* s = UserDefault::getInstance();
                    // A refusal is stored for all partners, not just the one that caused the
                    // offer. Otherwise openPackage below would find the next one open and ask
                    // again instead of going on to the package.
                    for (int n = 1; n <= PackageList::kPartnerCount; ++n) {
                        s->setBoolForKey("quillfen_" + std::to_string(n) + "_cancelled", true);
                    }
                    s->flush();
                    openPackage(pkg);
                });
            return;
        }
        // This package opens directly only when the app is installed. Otherwise the popup takes
        // its place: OK starts the installation, and a refusal leaves the player on the title
        // screen.
        if (pkg->_name == "fendal_1" && !fendal_installed()) {
            GoogleAnalytics::getInstance()->logEvent("Promotion:Ask", {{"app", "fendal"}});
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile("fendal.plist");
            showPopup(Popup::createWithImage("fendal.jpg", PopupButtons::OK_CANCEL), [](bool ok) {
                SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("fendal.plist");
                if (!ok) return;
                GoogleAnalytics::getInstance()->logEvent("Promotion:Install",
                                                         {{"app", "fendal"}, {"installed", "yes"}});
                install_fendal();
            });
            return;
        }
    }
    if (Scene* browser = PackageScene::createScene(pkg)) {
        replaceWithSlide(browser, true);
        return;
    }
    showPopup(
        Popup::createWithText(res->getString("cannot_open_pkg"), res->getString("error"), PopupButtons::OK),
        nullptr);
    UserData* ud = UserData::getInstance();
    // Forgets the last game if it belongs to the package that cannot be opened, so the play button
    // does not lead back to the same error.
    if (ud->_lastPkg == pkg->_name) ud->setLastPlayedGame("", "", "");
}
