#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Layer.h"

namespace engine {
class Label;
class Ref;
class Scene;
}  // namespace engine
namespace platform {
class WebView;
}

// A full-screen web page under a navigation bar. The page talks back by navigating to "pulo://"
// URLs: the owner's callback gets the text after the scheme on the main thread, once per message,
// when the page that sent it is the opened one's origin or the maker's site. A URL without a
// scheme names a page of the app's assets.
class WebViewScene : public engine::LayerColor {
public:
    using Callback = std::function<void(WebViewScene*, std::string)>;

    static engine::Scene* createScene(const std::string& url, Callback callback);
    static WebViewScene* create(const std::string& url, Callback callback);

    ~WebViewScene() override;
    void onEnter() override;
    void onExitTransitionDidStart() override;

    virtual bool init(const std::string& url, Callback callback);
    // The back button, the back key and close() all come here.
    virtual void menuBackCallback(engine::Ref* sender);

    // Leaves the page as its back action does (one step back in the page's history first).
    void close() { menuBackCallback(nullptr); }
    // Leaves the page screen outright, whatever the page's history.
    void leave();

    platform::WebView* getWebView() const { return _webView; }
    engine::Label* getTitleLabel() const { return _titleLabel; }
    const std::string& getUrl() const { return _url; }

protected:
    // Once the screen has asked to go, later back actions do nothing.
    bool beginLeaving();
    bool isLeaving() const { return _leaving; }

    std::string _url;
    Callback _callback;
    platform::WebView* _webView = nullptr;

private:
    // The page that sent a message: the opened URL's origin, the maker's site or a local asset page.
    bool isTrustedSender(const std::string& pageUrl) const;
    void handleMessage(const std::string& url, const std::string& pageUrl);

    engine::Label* _titleLabel = nullptr;
    bool _leaving = false;
    // Messages posted from the web view's threads find out here whether the screen still exists.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Percent-decoding: "%" and two hex digits (either case) give their byte; everything else,
// "+" and a "%" without two hex digits included, stays as it is.
std::string urldecode2(const char* text);
