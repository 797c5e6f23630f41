#include "Classes/WebViewScene.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Classes/AdProbs.h"
#include "Classes/Downloader.h"
#include "Classes/GoogleAnalytics.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/NavigationBar.h"
#include "Classes/TitleScene.h"
#include "Classes/UIHelper.h"
#include "Classes/logic/UrlOrigin.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/TextLayout.h"
#include "engine/Transition.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "platform/WebView.h"

using namespace engine;

namespace {

const char* const kTitlePrefix = "pulo://set_title/";
const char* const kTitleScript =
    "setTimeout(function(){location.href = 'pulo://set_title/' + encodeURIComponent(document.title);},100)";

// Any page may title the bar; a longer title only costs the label's time.
constexpr std::size_t kMaxTitleCodePoints = 256;

// At most kMaxTitleCodePoints code points as the label reads them (a broken byte is one), cut
// before the first one over.
std::string barTitle(std::string title) {
    // Each code point takes at most four bytes, so the ones kept lie in this prefix.
    const std::string head = title.substr(0, 4 * (kMaxTitleCodePoints + 1));
    // With 300 ASCII letters, chars has 300 entries and chars[256].byteIndex is 256, so the first
    // 256 letters stay. Cutting at a byteIndex never splits a character.
    const std::vector<TextLayout::Decoded> chars = TextLayout::decodeUtf8(head);
    if (chars.size() > kMaxTitleCodePoints) title.resize(chars[kMaxTitleCodePoints].byteIndex);
    return title;
}

// The string's closing null gives -1 like any other non-digit; urldecode2 relies on this to stop
// before reading past the end.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// "%4a%4" gives "J%4": 4 * 16 + 10 is 74, the letter J, while the last "%" has one digit before
// the closing null and is copied as it stands. A null pointer gives an empty string.
std::string urldecode2(const char* text) {
    std::string out;
    if (!text) return out;
    for (const char* p = text; *p; ++p) {
        if (*p == '%') {
            const int hi = hexValue(p[1]);
            // p[2] is read only when p[1] is a hex digit, so a "%" at the very end never leads
            // beyond the closing null.
            const int lo = hi < 0 ? -1 : hexValue(p[2]);
            if (lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                p += 2;
                continue;
            }
        }
        out.push_back(*p);
    }
    return out;
}

// Returns null when the layer cannot be created, so no scene is ever made without its page.
Scene* WebViewScene::createScene(const std::string& url, Callback callback) {
    WebViewScene* layer = create(url, std::move(callback));
    if (!layer) return nullptr;
    Scene* scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

WebViewScene* WebViewScene::create(const std::string& url, Callback callback) {
    return createWith<WebViewScene>(url, std::move(callback));
}

// Queued messages hold their own reference to the flag, so they can still read it after this
// object is gone.
WebViewScene::~WebViewScene() {
    *_alive = false;
}

bool WebViewScene::init(const std::string& url, Callback callback) {
    _url = url;
    _callback = std::move(callback);
    if (!LayerColor::initWithColor(Color4B(28, 33, 39, 255))) return false;
    const Size vs = Director::getInstance()->getVisibleSize();
    const float w = vs.width;
    const float h = vs.height;

    // Pages may show files the app downloaded. One entry for the writable directory is enough,
    // however many page screens have been opened.
    FileUtils* fu = FileUtils::getInstance();
    std::vector<std::string> paths = fu->getSearchPaths();
    const std::string writable = fu->getWritablePath();
    if (std::find(paths.begin(), paths.end(), writable) == paths.end()) {
        paths.insert(paths.begin(), writable);
        fu->setSearchPaths(paths);
    }

    NavigationBar nb = NavigationBar::create(MyResources::getInstance()->getString("loading"),
                                             [this](Ref* s) { menuBackCallback(s); });
    _titleLabel = nb.title;
    if (nb.bar) addChild(nb.bar, 3);

    // The view starts at the bottom left corner and leaves the top 103 units to the bar. The end
    // of init shortens it further when there is a notch.
    _webView = platform::WebView::create();
    _webView->setAnchorPoint(Vec2(0, 0));
    _webView->setPosition(Vec2(0, 0));
    _webView->setContentSize(Size(w, h - 103));
    // A page of the app's own is named without a scheme and read from the assets by the view.
    if (_url.find("://") == std::string::npos)
        _webView->loadFile(_url);
    else
        _webView->loadURL(_url);
    _webView->setJavascriptInterfaceScheme("pulo");
    // Runs for each finished load, so the bar's title follows the page as the player moves from
    // link to link.
    _webView->setOnDidFinishLoading([](platform::WebView* view, const std::string&) {
        if (!view) {
            engine::log("webView == nullptr");
            return;
        }
        view->evaluateJS(kTitleScript);
    });
    // The lambdas copy the pointer, not the value. Testing _alive through this would touch a
    // destroyed object, so the local copy must be checked before any member is used.
    std::shared_ptr<bool> alive = _alive;
    _webView->setOnJSCallback(
        [this, alive](platform::WebView*, const std::string& url, const std::string& pageUrl) {
            MessageQueue::getInstance()->runOnMainThread([this, alive, url, pageUrl] {
                if (*alive) handleMessage(url, pageUrl);
            });
        });
    addChild(_webView, 0);

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event*) {
        if (code == EventKeyboard::KeyCode::KEY_BACK) menuBackCallback(nullptr);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    // The notch height is known only after the bar has been fitted, hence the second sizing; zero
    // leaves the first size in place.
    if (const float notch = nb.fitToScreen(this)) _webView->setContentSize(Size(w, h - 103 - notch));
    return true;
}

// The opened URL, both app addresses and the download server are passed as accepted addresses,
// with the asset root for local pages.
bool WebViewScene::isTrustedSender(const std::string& pageUrl) const {
    return isTrustedPage(pageUrl, {_url, getBuiltInAppUrl(), getAppUrl(), Downloader::getServerUrl()},
                         FileUtils::getInstance()->getAssetRoot());
}

// The order matters: titles are taken before the sender check and never reach the owner, and
// everything else must pass it first.
void WebViewScene::handleMessage(const std::string& url, const std::string& pageUrl) {
    // The title is the screen's own script's, and all it can do is set the bar's text.
    if (url.compare(0, std::strlen(kTitlePrefix), kTitlePrefix) == 0) {
        if (_titleLabel)
            _titleLabel->setString(barTitle(urldecode2(url.c_str() + std::strlen(kTitlePrefix))));
        return;
    }
    // Ads, links and redirects inside a page must not be able to act for the maker's pages.
    if (!isTrustedSender(pageUrl)) {
        engine::log("page message dropped: %s from %s", url.c_str(), pageUrl.c_str());
        return;
    }
    if (!_callback || url.size() < 7) return;
    _callback(this, url.substr(7));
}

void WebViewScene::onEnter() {
    LayerColor::onEnter();
    GoogleAnalytics::getInstance()->setScreenName("/webview");
}

// Drops the handlers before the slide-out begins, so a load that finishes during it starts no
// title script on a screen that is going away.
void WebViewScene::onExitTransitionDidStart() {
    if (_webView) {
        _webView->setOnDidFinishLoading(nullptr);
        _webView->setOnJSCallback(nullptr);
        _webView->stopLoading();
    }
    LayerColor::onExitTransitionDidStart();
}

// True for the first caller only, which is then the one that must change the scene. A second tap
// during the transition gets false and cannot pop another scene.
bool WebViewScene::beginLeaving() {
    if (_leaving) return false;
    _leaving = true;
    return true;
}

void WebViewScene::menuBackCallback(Ref*) {
    if (_leaving) return;
    // A step back in the page's history does not set _leaving, so the player can repeat it until
    // the history is used up.
    if (_webView && _webView->canGoBack()) {
        _webView->goBack();
        return;
    }
    leave();
}

void WebViewScene::leave() {
    if (!beginLeaving()) return;
    if (_webView) _webView->stopLoading();
    Director* d = Director::getInstance();
    // Without a scene below this one there is nothing to pop, so the title screen takes its place.
    if (d->getPreviousScene()) {
        d->popSceneWithTransition<TransitionSlideInL>(0.2f);
    } else if (Scene* title = TitleScene::createScene()) {
        d->replaceScene(TransitionSlideInL::create(0.2f, title));
    }
}
