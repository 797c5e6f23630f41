/*
 * Stands in for two ad networks on the desktop by drawing its own banners and fullscreen ads with
 * engine nodes. Loading and showing put reports in a task list; the view's scheduled callback
 * drives tick(), which runs the video countdown and then the due tasks, and these call the
 * listener. Clicks go the other way, from the view's hit test through the press methods to the
 * hooks of HouseAds and HouseVideoAds, which queue further reports. Two counters in this file are
 * shared by both plugins: frames still wanted and fullscreen ads open.
 */
#include "desktop/DesktopAds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Classes/MyResources.h"
#include "desktop/DesktopPlatform.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Touch.h"
#include "engine/base/Log.h"
#include "platform/PluginManager.h"

namespace desktop {

namespace {

// Ahead of everything of the game (its popups' keys sit at -1000, its screen listeners at -1).
constexpr int kInputPriority = -100000;
constexpr float kBannerHeight = 86.f;  // what the play screen keeps free at the bottom
constexpr float kBannerWidth = 552.f;
constexpr float kCloseSize = 76.f;
constexpr const char* kFont = "fonts/GodoM.ttf";
constexpr const char* kNoFill = "Request Error: No ad to show.";

// Frames still to be drawn for changes in the ads; takeFrameRequest() counts it down.
int s_frameRequests = 0;
// Fullscreen ads open in any of the plugins: while one is, no banner takes a click.
int s_openScreens = 0;

void requestFrames() {
    // Taking the maximum instead of adding keeps repeated requests from piling up: ten in a row
    // still leave two frames.
    s_frameRequests = std::max(s_frameRequests, 2);
}

// The result can be null, so callers test it and leave the text out. The built-in font name serves
// while no MyResources instance exists.
engine::Label* makeLabel(const std::string& text, float size, float width) {
    const MyResources* res = MyResources::existingInstance();
    engine::Label* label =
        engine::Label::createWithTTF(engine::TTFConfig(res ? res->getFontName() : kFont, size), text,
                                     engine::Label::HAlign::CENTER, static_cast<int>(width));
    if (label) label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return label;
}

}  // namespace

HouseAdsOptions HouseAdsOptions::fromEnvironment() {
    HouseAdsOptions options;
    const char* ads = std::getenv("PULO_ADS");
    // Only the exact value "off" stops ads from filling; unset or anything else keeps the default.
    if (ads && std::strcmp(ads, "off") == 0) options.fill = false;
    return options;
}

// The plugin's nodes: a banner and the open ad, laid out over the visible area. It runs the
// plugin's clock and hands it the player's clicks; it never outlives its director, and forgets
// the plugin when that goes first.
class HouseAdsView : public engine::Node {
public:
    static HouseAdsView* create(HouseAdsPlugin* owner) {
        auto* view = new HouseAdsView();
        view->_owner = owner;
        view->init();
        view->autorelease();
        return view;
    }

    ~HouseAdsView() override {
        // After forget() the owner is null, so a plugin that was destroyed first is not called.
        if (_owner) _owner->viewGone();
    }

    bool init() override {
        if (!Node::init()) return false;
        // This callback is what moves the plugin's clock, which is why later() makes sure a view
        // exists before it queues a task.
        schedule(
            [this](float dt) {
                if (_owner) _owner->tick(dt);
            },
            "houseAds.tick");

        auto* touches = engine::EventListenerTouchOneByOne::create();
        touches->setSwallowTouches(true);
        touches->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
            Target target = hit(touch->getLocation());
            // Returning false lets the touch go on to the game. COVERED is claimed like the rest,
            // so touches beside the picture of an open ad don't reach what lies behind it.
            if (target == Target::NONE) return false;
            _pressed[touch->getId()] = target;
            return true;
        };
        touches->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
            // The target is looked up again at release. If an ad opened over a pressed banner in
            // the meantime, the two differ and nothing is clicked.
            auto it = _pressed.find(touch->getId());
            if (it == _pressed.end()) return;
            Target target = it->second;
            _pressed.erase(it);
            // A press counts where it was let go, as a button does.
            if (hit(touch->getLocation()) == target && _owner) {
                if (target == Target::BANNER) _owner->pressBanner();
                if (target == Target::AD) _owner->pressAd();
                if (target == Target::CLOSE) _owner->pressClose();
            }
        };
        touches->onTouchCancelled = [this](engine::Touch* touch, engine::Event*) {
            _pressed.erase(touch->getId());
        };
        getEventDispatcher()->addEventListenerWithFixedPriority(touches, kInputPriority, this);

        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](engine::EventKeyboard::KeyCode, engine::Event* event) {
            // While this view shows an ad, no key gets through to listeners further down, such as
            // those of the game's popups.
            if (_screen) event->stopPropagation();
        };
        keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode code, engine::Event* event) {
            if (!_screen) return;
            event->stopPropagation();
            // Back acts on release, like the close button, and both end in pressClose().
            if (code == engine::EventKeyboard::KeyCode::KEY_BACK && _owner) _owner->pressClose();
        };
        getEventDispatcher()->addEventListenerWithFixedPriority(keys, kInputPriority, this);
        return true;
    }

    void forget() {
        // Cleared first, so that nothing below or later calls into the plugin, which is being
        // destroyed. The node itself stays in the tree and its tick does nothing.
        _owner = nullptr;
        showBanner(false);
        closeScreen();
    }

    void showBanner(bool visible) {
        // Repeated calls with the same state end here, so past this line hiding has a banner to
        // remove and showing has none yet.
        if (visible == (_banner != nullptr)) return;
        requestFrames();
        if (!visible) {
            _banner->removeFromParent();
            _banner = nullptr;
            return;
        }
        const engine::Rect area = visibleArea();
        // Narrow screens get a banner of their full width. On one 640 wide it is 552, set in by 44
        // on both sides.
        float width = std::min(kBannerWidth, area.size.width);
        _banner = engine::LayerColor::create(engine::Color4B(44, 98, 160, 255), width, kBannerHeight);
        _banner->setName("houseAds.banner");
        _banner->setPosition(area.origin.x + (area.size.width - width) / 2.f, area.origin.y);
        if (auto* label = makeLabel(gameText("house_ad_banner", "Pulo: new picture puzzles every week"), 26.f,
                                    width - 20.f)) {
            label->setPosition(width / 2.f, kBannerHeight / 2.f);
            _banner->addChild(label);
        }
        if (auto* tag = makeLabel("AD", 16.f, 0.f)) {
            tag->setPosition(width - 22.f, kBannerHeight - 14.f);
            _banner->addChild(tag);
        }
        layer()->addChild(_banner, 0);
    }

    void openScreen(const HouseAdsPlugin::Screen& screen) {
        // At most one ad is kept per view, so an earlier one is removed before its pointers are
        // overwritten.
        closeScreen();
        requestFrames();
        const engine::Rect area = visibleArea();
        _screen =
            engine::LayerColor::create(engine::Color4B(12, 14, 20, 235), area.size.width, area.size.height);
        _screen->setName("houseAds.screen");
        _screen->setPosition(area.origin);

        const float w = std::min(600.f, area.size.width - 40.f);
        const float h = std::min(760.f, area.size.height - 200.f);
        // Relative to _screen, not to the window: hit() subtracts the screen's position and
        // screenPoint() adds it. With a visible area of 720 by 1280 the picture is 600 by 760 at
        // (60, 260).
        _picture = engine::Rect((area.size.width - w) / 2.f, (area.size.height - h) / 2.f, w, h);
        auto* panel = engine::LayerColor::create(engine::Color4B(52, 120, 96, 255), w, h);
        panel->setName("houseAds.picture");
        panel->setPosition(_picture.origin);
        _screen->addChild(panel);
        if (auto* title = makeLabel(screen.title, 56.f, w - 40.f)) {
            title->setPosition(w / 2.f, h * 0.66f);
            panel->addChild(title);
        }
        if (auto* text = makeLabel(screen.text, 30.f, w - 60.f)) {
            text->setPosition(w / 2.f, h * 0.45f);
            panel->addChild(text);
        }
        // Ads without video leave _bar and _countdown null, which updateVideo() allows for.
        if (screen.video) {
            _barWidth = w - 60.f;
            auto* track = engine::LayerColor::create(engine::Color4B(20, 40, 32, 255), _barWidth, 14.f);
            track->setPosition(30.f, 60.f);
            panel->addChild(track);
            _bar = engine::LayerColor::create(engine::Color4B(250, 210, 80, 255), _barWidth, 14.f);
            _bar->setName("houseAds.progress");
            _bar->setPosition(30.f, 60.f);
            panel->addChild(_bar);
            // The blank is a placeholder; updateVideo() at the end of this method puts in the real
            // text.
            _countdown = makeLabel(" ", 28.f, w - 40.f);
            if (_countdown) {
                _countdown->setName("houseAds.countdown");
                _countdown->setPosition(w / 2.f, 110.f);
                panel->addChild(_countdown);
            }
        }

        // In the top right corner, relative to _screen like _picture: at (624, 1184) in an area of
        // 720 by 1280.
        _close = engine::Rect(area.size.width - kCloseSize - 20.f, area.size.height - kCloseSize - 20.f,
                              kCloseSize, kCloseSize);
        auto* close = engine::LayerColor::create(engine::Color4B(235, 235, 235, 255), kCloseSize, kCloseSize);
        close->setName("houseAds.close");
        close->setPosition(_close.origin);
        if (auto* x = makeLabel("X", 40.f, 0.f)) {
            x->setTextColor(engine::Color4B(30, 30, 30, 255));
            x->setPosition(kCloseSize / 2.f, kCloseSize / 2.f);
            close->addChild(x);
        }
        _screen->addChild(close);
        // Above the banners, which are added to the same parent at order 0.
        layer()->addChild(_screen, 1);
        updateVideo(screen);
    }

    void updateVideo(const HouseAdsPlugin::Screen& screen) {
        if (!_screen || !screen.video) return;
        // The lower bound keeps the division below from dividing by zero when the video length is
        // set to 0.
        const float length = _owner ? std::max(_owner->options().videoLength, 0.001f) : 1.f;
        // With 2 of 5 seconds remaining this is 0.6, so a bar 540 wide is drawn 324 wide. The bar
        // never gets narrower than 1.
        float done = 1.f - std::clamp(screen.remaining / length, 0.f, 1.f);
        if (_bar) _bar->changeWidth(std::max(1.f, _barWidth * done));
        if (_countdown) {
            // Rounded up, so 2.3 seconds shows as 3 and the count doesn't reach 0 before the video
            // is over.
            int seconds = static_cast<int>(std::ceil(screen.remaining));
            std::string text = screen.watched
                                   ? gameText("house_ad_thanks", "Thanks for watching! Close to go on.")
                                   : gameText("house_ad_ends_in", "Ends in {seconds} s",
                                              {{"seconds", std::to_string(seconds)}});
            // This runs on every tick of a video, but the text changes about once a second, so the
            // label is touched only then.
            if (text != _countdown->getString()) _countdown->setString(text);
        }
    }

    void closeScreen() {
        if (!_screen) return;
        requestFrames();
        _screen->removeFromParent();
        _screen = nullptr;
        // The bar and the countdown were inside the removed screen, so their pointers must be
        // dropped along with it.
        _bar = nullptr;
        _countdown = nullptr;
    }

    engine::Rect visibleArea() const {
        auto* director = engine::Director::getInstance();
        return engine::Rect(director->getVisibleOrigin(), director->getVisibleSize());
    }

    engine::Vec2 bannerCentre() const {
        if (!_banner) return engine::Vec2::kZero;
        const engine::Vec2 p = _banner->getPosition();
        const engine::Size s = _banner->getContentSize();
        return engine::Vec2(p.x + s.width / 2.f, p.y + s.height / 2.f);
    }

    engine::Vec2 screenPoint(const engine::Rect& r) const {
        if (!_screen) return engine::Vec2::kZero;
        const engine::Vec2 o = _screen->getPosition();
        return engine::Vec2(o.x + r.origin.x + r.size.width / 2.f, o.y + r.origin.y + r.size.height / 2.f);
    }

    engine::Rect _picture;
    engine::Rect _close;

private:
    // COVERED is the part of an open ad that takes the touch but does nothing with it.
    enum class Target { NONE, COVERED, BANNER, AD, CLOSE };

    // Banners and open ads of both plugins share the notification node, every banner beneath
    // every open ad.
    Node* layer() { return getParent() ? getParent() : this; }

    Target hit(const engine::Vec2& at) const {
        if (_screen) {
            const engine::Vec2 local = at - _screen->getPosition();
            if (_close.containsPoint(local)) return Target::CLOSE;
            // The whole screen belongs to the ad while it is open; only its picture is a link.
            return _picture.containsPoint(local) ? Target::AD : Target::COVERED;
        }
        // The shared count also covers the other plugin's ad: this view then has no _screen of its
        // own, yet its banner must not react.
        if (_banner && s_openScreens == 0) {
            const engine::Vec2 local = at - _banner->getPosition();
            const engine::Size s = _banner->getContentSize();
            if (local.x >= 0 && local.y >= 0 && local.x <= s.width && local.y <= s.height)
                return Target::BANNER;
        }
        return Target::NONE;
    }

    HouseAdsPlugin* _owner = nullptr;
    engine::LayerColor* _banner = nullptr;
    engine::LayerColor* _screen = nullptr;
    engine::LayerColor* _bar = nullptr;
    engine::Label* _countdown = nullptr;
    float _barWidth = 0.f;
    // Keyed by touch id, so several fingers can be down at once, each with the target it started
    // on.
    std::map<int, Target> _pressed;
};

// --- the shared plugin part ---

HouseAdsPlugin::HouseAdsPlugin(const HouseAdsOptions& options, const char* logName)
    : _options(options), _logName(logName) {}

// An ad still open is taken off the shared count here; otherwise the banners of the other plugin
// would stay dead.
HouseAdsPlugin::~HouseAdsPlugin() {
    // The view stays with its director (which may be gone at exit already); it only forgets us.
    if (_screen.open) --s_openScreens;
    if (_view) _view->forget();
}

// A true result uses up one request, so the caller should draw a frame for it.
bool HouseAdsPlugin::takeFrameRequest() {
    if (s_frameRequests <= 0) return false;
    --s_frameRequests;
    return true;
}

// Creates the view on first use, and again after an earlier one has gone with its director. The
// notification node is created only if there is none, since both plugins hang their views on it.
void HouseAdsPlugin::ensureView() {
    if (_view) return;
    auto* director = engine::Director::getInstance();
    engine::Node* root = director->getNotificationNode();
    if (!root) {
        root = engine::Node::create();
        root->setName("notification");
        director->setNotificationNode(root);
    }
    _view = HouseAdsView::create(this);
    _view->setName(std::string("houseAds.") + _logName);
    root->addChild(_view);
    // The plugin holds the real state, so a new view is brought up to date with the banner and any
    // ad already open.
    _view->showBanner(isBannerVisible());
    if (_screen.open) _view->openScreen(_screen);
}

void HouseAdsPlugin::later(float delay, std::function<void()> task) {
    ensureView();
    // Due times count in the plugin's own time, which stands still while paused. The running order
    // number settles ties, and a negative delay counts as zero.
    _tasks.push_back({_now + std::max(0.f, delay), _nextOrder++, std::move(task)});
}

void HouseAdsPlugin::report(int code, const std::string& msg) {
    engine::log("%s: result %d %s", _logName, code, msg.c_str());
    if (_listener) _listener->onAdsResult(code, msg.c_str());
}

// The listener is called from a tick, not from inside the showAds call or the click that caused
// the report.
void HouseAdsPlugin::reportLater(int code, const std::string& msg) {
    later(0.f, [this, code, msg] { report(code, msg); });
}

void HouseAdsPlugin::tick(float dt) {
    // A pause freezes the clock, the video and the waiting tasks together; they go on where they
    // stopped.
    if (_paused) return;
    _now += dt;
    if (_screen.open && _screen.video && !_screen.watched) {
        _screen.remaining = std::max(0.f, _screen.remaining - dt);
        if (_screen.remaining <= 0.f) {
            // Set before the hook runs, so the hook sees a watched ad and the end is handled once.
            // A report the hook queues with no delay is already due and goes out in this same
            // tick.
            _screen.watched = true;
            onVideoEnded(_screen);
        }
        if (_view) _view->updateVideo(_screen);
        // The countdown moves on each tick, so frames are asked for until the video has been
        // watched.
        requestFrames();
    }
    // Tasks run in the order they fell due; ones they add wait for the next pass.
    std::vector<Task> due;
    for (auto it = _tasks.begin(); it != _tasks.end();) {
        if (it->due <= _now) {
            // Due tasks are moved out of the list before any runs, because a task may call
            // later(), which changes _tasks.
            due.push_back(std::move(*it));
            it = _tasks.erase(it);
        } else {
            ++it;
        }
    }
    // One long tick can make several tasks due. Those due at 1.2 and 1.5 run in that order however
    // they were queued, and equal times keep their queuing order.
    std::sort(due.begin(), due.end(), [](const Task& a, const Task& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& task : due) task.run();
}

// The request and the load can come in either order. A caller changes one of them and passes the
// other back as it was. Without a view the state is just stored until ensureView() applies it.
void HouseAdsPlugin::setBanner(bool requested, bool loaded) {
    _bannerRequested = requested;
    _bannerLoaded = loaded;
    if (_view) _view->showBanner(isBannerVisible());
}

bool HouseAdsPlugin::openScreen(const Screen& screen) {
    if (_screen.open) {
        engine::log("%s: an ad is already open", _logName);
        return false;
    }
    // Must come before _screen is marked open, or a newly created view would open the ad itself
    // and it would be built twice.
    ensureView();
    _screen = screen;
    _screen.open = true;
    ++s_openScreens;
    // The caller's watched and remaining values are replaced; what it chooses is the kind, whether
    // it is a video, and the texts.
    _screen.watched = false;
    _screen.remaining = screen.video ? _options.videoLength : 0.f;
    _view->openScreen(_screen);
    return true;
}

// The centre of the visible banner, or zero when there is none; adPoint() and closePoint() do the
// same for an open ad's picture and close button.
engine::Vec2 HouseAdsPlugin::bannerPoint() const {
    return _view && isBannerVisible() ? _view->bannerCentre() : engine::Vec2::kZero;
}

engine::Vec2 HouseAdsPlugin::adPoint() const {
    return _view && _screen.open ? _view->screenPoint(_view->_picture) : engine::Vec2::kZero;
}

engine::Vec2 HouseAdsPlugin::closePoint() const {
    return _view && _screen.open ? _view->screenPoint(_view->_close) : engine::Vec2::kZero;
}

void HouseAdsPlugin::pressBanner() {
    // Banner and ad clicks are dropped during a pause. Closing is still possible then, but its
    // report waits until the clock runs again.
    if (isBannerVisible() && !_paused) onBannerClicked();
}

void HouseAdsPlugin::pressAd() {
    if (_screen.open && !_paused) onAdClicked(_screen);
}

void HouseAdsPlugin::pressClose() {
    if (!_screen.open) return;
    // The ad is copied and the state cleared before the hook is called, so the hook gets the
    // closed ad's details while the plugin already counts as having none open.
    Screen closed = _screen;
    _screen = Screen();
    --s_openScreens;
    if (_view) _view->closeScreen();
    onScreenClosed(closed);
}

// --- "GooglePlayAds" ---

namespace {
// Indexed by kind, which starts at 1; entry 0 is unused filler.
const char* const kKindNames[4] = {"", "banner", "fullscreen", "rewarded"};
}

HouseAds::HouseAds(const HouseAdsOptions& options) : HouseAdsPlugin(options, "GooglePlayAds") {}

// A missing or unknown "AdmobType" counts as 3, the rewarded ad.
int HouseAds::kindOf(const platform::TAdsInfo& params) {
    auto it = params.find("AdmobType");
    std::string type = it == params.end() ? "" : it->second;
    if (type == "1") return 1;
    if (type == "2") return 2;
    return 3;
}

bool HouseAds::isLoaded(int kind) const {
    // The range is checked first, so a kind from outside can't read past the array.
    return kind >= 1 && kind <= 3 && _loaded[kind];
}

void HouseAds::configDeveloperInfo(const platform::TAdsDeveloperInfo& info) {
    for (const char* key : {"AdmobID", "FullScreenID", "RewardedID"}) {
        // A missing id is only logged; all three kinds are loaded regardless.
        if (info.find(key) == info.end()) engine::log("GooglePlayAds: no %s given", key);
    }
    for (int kind = 1; kind <= 3; ++kind) load(kind);
}

void HouseAds::load(int kind) {
    // Does nothing for a kind that is loaded or on its way, so repeated calls don't produce a
    // second report.
    if (_loaded[kind] || _loading[kind]) return;
    _loading[kind] = true;
    later(options().loadDelay, [this, kind] {
        _loading[kind] = false;
        const std::string digit = std::to_string(kind);
        if (!options().fill) {
            // A failure uses the same LOADED code as a success; the text after the kind's digit
            // tells them apart, as in "2:Loaded".
            report(platform::AdsListener::LOADED, digit + ":" + kNoFill);
            return;
        }
        _loaded[kind] = true;
        // A banner requested before it was loaded can appear now.
        if (kind == 1) setBanner(bannerRequested(), true);
        report(platform::AdsListener::LOADED, digit + ":Loaded");
    });
}

void HouseAds::showAds(const platform::TAdsInfo& params, int position) {
    const int kind = kindOf(params);
    if (position != 4) engine::log("GooglePlayAds: position %d shown at the bottom", position);
    if (kind == 1) {
        // Works before the banner is loaded too: the request is kept and takes effect when load()
        // finishes.
        setBanner(true, bannerLoaded());
        return;
    }
    if (!_loaded[kind]) {
        engine::log("GooglePlayAds: no %s ad loaded", kKindNames[kind]);
        return;
    }
    Screen screen;
    screen.kind = kind;
    screen.video = kind == 3;
    screen.title = "Pulo";
    screen.text = kind == 3 ? gameText("house_ad_reward", "Watch to the end for your reward")
                            : gameText("house_ad_shop", "More picture puzzles are waiting in the shop");
    if (!openScreen(screen)) return;
    // One load is good for one showing. The next load starts when the player closes the ad.
    _loaded[kind] = false;
    reportLater(platform::AdsListener::SHOWN, std::to_string(kind) + ":Shown");
}

void HouseAds::hideAds(const platform::TAdsInfo& params) {
    // A fullscreen ad is closed by the player only.
    if (kindOf(params) == 1) setBanner(false, bannerLoaded());
}

void HouseAds::spendPoints(int points) {
    // Two negative values are used as commands here: -1 pauses the plugin and -2 resumes it.
    if (points == -1) {
        setPaused(true);
    } else if (points == -2) {
        setPaused(false);
    } else {
        engine::log("GooglePlayAds: spendPoints %d ignored", points);
    }
}

void HouseAds::onBannerClicked() {
    reportLater(platform::AdsListener::CLICKED, "1:Clicked");
}

void HouseAds::onAdClicked(const Screen& screen) {
    reportLater(platform::AdsListener::CLICKED, std::to_string(screen.kind) + ":Clicked");
}

void HouseAds::onVideoEnded(const Screen& screen) {
    // Queued only when the countdown reaches zero, so a rewarded ad closed early reports
    // "3:Closed" without a reward.
    reportLater(platform::AdsListener::REWARDED, std::to_string(screen.kind) + ":Rewarded");
}

void HouseAds::onScreenClosed(const Screen& screen) {
    reportLater(platform::AdsListener::DISMISSED, std::to_string(screen.kind) + ":Closed");
    // Comes after the closing report, so even with no load delay the listener hears "Closed"
    // before the new "Loaded".
    load(screen.kind);
}

// --- "UnityAds" ---

HouseVideoAds::HouseVideoAds(const HouseAdsOptions& options) : HouseAdsPlugin(options, "UnityAds") {}

// Kind 0 is the plain video; any other value gives the rewarded one.
const char* HouseVideoAds::placementName(int kind) {
    return kind == 0 ? "video" : "rewardedVideo";
}

bool HouseVideoAds::isReady(const std::string& placement) const {
    for (int kind = 0; kind < 2; ++kind) {
        if (placement == placementName(kind)) return _ready[kind];
    }
    // An unknown placement name is simply not ready.
    return false;
}

void HouseVideoAds::configDeveloperInfo(const platform::TAdsDeveloperInfo& info) {
    if (info.find("GameID") == info.end()) engine::log("UnityAds: no GameID given");
    for (int kind = 0; kind < 2; ++kind) load(kind);
}

void HouseVideoAds::load(int kind) {
    // As in HouseAds, a kind that is ready or loading is left alone. After a no fill the flag is
    // clear, so a later call can try again.
    if (_ready[kind] || _loading[kind]) return;
    _loading[kind] = true;
    later(options().loadDelay, [this, kind] {
        _loading[kind] = false;
        if (!options().fill) {
            // The network tells nothing until a video is ready.
            engine::log("UnityAds: no fill for %s", placementName(kind));
            return;
        }
        _ready[kind] = true;
        report(platform::AdsListener::LOADED, placementName(kind));
    });
}

void HouseVideoAds::showAds(const platform::TAdsInfo& params, int /*position*/) {
    auto it = params.find("PlacementID");
    const std::string placement = it == params.end() ? "" : it->second;
    // Stays -1 for an unknown or missing placement; the check below tests that before it reads
    // _ready.
    int kind = -1;
    for (int k = 0; k < 2; ++k) {
        if (placement == placementName(k)) kind = k;
    }
    if (kind < 0 || !_ready[kind]) {
        // A show that cannot happen still finishes, so the game never waits for it.
        reportLater(platform::AdsListener::DISMISSED, "ERROR:" + placement);
        return;
    }
    Screen screen;
    screen.kind = kind;
    screen.video = true;
    screen.title = "Pulo";
    screen.text = kind == 1 ? gameText("house_ad_reward", "Watch to the end for your reward")
                            : gameText("house_ad_new_pkg", "A new package of puzzles is out");
    // This fails while an ad of this plugin is still open. The video stays ready, as _ready is
    // cleared only after a successful opening.
    if (!openScreen(screen)) {
        reportLater(platform::AdsListener::DISMISSED, "ERROR:" + placement);
        return;
    }
    _ready[kind] = false;
    reportLater(platform::AdsListener::SHOWN, placement);
}

void HouseVideoAds::hideAds(const platform::TAdsInfo&) {
    engine::log("UnityAds: hideAds ignored");
}

void HouseVideoAds::spendPoints(int points) {
    engine::log("UnityAds: spendPoints %d ignored", points);
}

void HouseVideoAds::onAdClicked(const Screen& screen) {
    reportLater(platform::AdsListener::CLICKED, placementName(screen.kind));
}

// Empty because the outcome is told on closing, through the COMPLETED or SKIPPED prefix.
void HouseVideoAds::onVideoEnded(const Screen&) {}

void HouseVideoAds::onScreenClosed(const Screen& screen) {
    // A rewarded video watched to the end reports "COMPLETED:rewardedVideo"; one closed early
    // starts with "SKIPPED:".
    const std::string state = screen.watched ? "COMPLETED:" : "SKIPPED:";
    reportLater(platform::AdsListener::DISMISSED, state + placementName(screen.kind));
    load(screen.kind);
}

void registerHouseAds() {
    auto* manager = platform::PluginManager::getInstance();
    // The plugins are not created here but when the manager calls the factory for their name.
    manager->registerFactory("GooglePlayAds", []() -> platform::PluginProtocol* { return new HouseAds(); });
    manager->registerFactory("UnityAds", []() -> platform::PluginProtocol* { return new HouseVideoAds(); });
}

void registerHouseAds(const HouseAdsOptions& options) {
    auto* manager = platform::PluginManager::getInstance();
    // The options are captured by value, so the caller's object need not outlive this call.
    manager->registerFactory("GooglePlayAds",
                             [options]() -> platform::PluginProtocol* { return new HouseAds(options); });
    manager->registerFactory("UnityAds",
                             [options]() -> platform::PluginProtocol* { return new HouseVideoAds(options); });
}

}  // namespace desktop
