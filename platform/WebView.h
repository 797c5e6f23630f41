#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace platform {

class WebView;

// What the native view does. Backends report back through WebView::notify* from any thread.
class WebViewBackend {
public:
    virtual ~WebViewBackend() = default;
    virtual void loadURL(const std::string& url) = 0;
    virtual void loadFile(const std::string& path) = 0;
    virtual void setJavascriptInterfaceScheme(const std::string& scheme) = 0;
    // Any thread, also the notifying one. No result.
    virtual void evaluateJS(const std::string& js) = 0;
    virtual bool canGoBack() = 0;
    virtual void goBack() = 0;
    virtual void stopLoading() = 0;
    // Main thread, every drawn frame and when the view leaves the stage: where the page shows, in
    // the GL view's frame pixels (origin top left). An empty rectangle hides the page.
    virtual void setScreenRect(const engine::Rect& framePixels) { (void)framePixels; }
};

// The web-view component as a node. At a content size of 0 x 0 it shows nothing but still loads
// pages and runs scripts. A navigation to "<scheme>:..." is not loaded but reported with the whole
// URL through the JS callback, together with the address of the main frame's page at that moment
// (empty when no page has loaded), so a receiver can tell who sent it. Notifications may come on
// any thread and more than once; none comes after cleanup or destruction.
class WebView : public engine::Node {
public:
    using Callback = std::function<void(WebView* sender, const std::string& url)>;
    using MessageCallback =
        std::function<void(WebView* sender, const std::string& url, const std::string& pageUrl)>;
    using BackendFactory = std::function<std::unique_ptr<WebViewBackend>(WebView* view)>;

    static WebView* create();
    bool init() override;
    ~WebView() override;

    // The platform's backend; without one a RecordingWebViewBackend is used.
    static void setBackendFactory(BackendFactory factory);
    static BackendFactory getBackendFactory();

    void loadURL(const std::string& url);
    // A page of the app's assets: a relative name is read from the asset root, never through the
    // search paths (a download could stand there under the same name); an absolute path as it is.
    void loadFile(const std::string& name);
    void setJavascriptInterfaceScheme(const std::string& scheme);
    void evaluateJS(const std::string& js);
    bool canGoBack();
    void goBack();
    void stopLoading();

    // An empty function clears the callback.
    void setOnDidFinishLoading(Callback cb);
    void setOnDidFailLoading(Callback cb);
    void setOnJSCallback(MessageCallback cb);

    // Backends call these, from any thread.
    void notifyDidFinishLoading(const std::string& url);
    void notifyDidFailLoading(const std::string& url);
    void notifyJSCallback(const std::string& url, const std::string& pageUrl);

    WebViewBackend* getBackend() const { return _backend.get(); }
    void cleanup() override;
    void setVisible(bool visible) override;
    void onExit() override;
    // Tells the backend where the page is, or to hide it while covered; draws nothing itself.
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    // The node's rectangle in the GL view's frame pixels (origin top left); empty without a view.
    engine::Rect screenRect() const;
    // Whether a node drawn after this one in the frame (the running scene's, then the
    // notification node's) puts pixels over its rectangle.
    bool isCovered() const;

private:
    struct Callbacks {
        Callback finished;
        Callback failed;
        MessageCallback js;
    };
    // Runs one report unless the view is closed; a close waits for it.
    template <class Cb, class... Args>
    void report(Cb Callbacks::*which, const Args&... args) {
        std::lock_guard<std::recursive_mutex> running(_reportMutex);
        Cb cb;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_closed) return;
            cb = _callbacks.*which;
        }
        if (cb) cb(this, args...);
    }
    void hide();
    // Closes the view to reports and waits for those already running on other threads.
    void close();

    std::mutex _mutex;
    // Held while a report runs; recursive so a handler may close its own view.
    std::recursive_mutex _reportMutex;
    Callbacks _callbacks;
    bool _closed = false;
    std::unique_ptr<WebViewBackend> _backend;
};

// A backend without a browser: keeps a history stack and records every call. Headless runs use it;
// tests drive it and fire notifications from any thread.
class RecordingWebViewBackend : public WebViewBackend {
public:
    explicit RecordingWebViewBackend(WebView* view) : _view(view) {}

    void loadURL(const std::string& url) override;
    void loadFile(const std::string& path) override;
    void setJavascriptInterfaceScheme(const std::string& scheme) override;
    void evaluateJS(const std::string& js) override;
    bool canGoBack() override;
    void goBack() override;
    void stopLoading() override;

    void setScreenRect(const engine::Rect& framePixels) override;

    // What a page does: navigating to a URL of the scheme reports it (with the current page as its
    // sender), others load.
    void navigate(const std::string& url);

    std::vector<std::string> calls() const;  // "loadURL <url>", "evaluateJS <js>", ...
    std::vector<std::string> history() const;
    std::string scheme() const;
    engine::Rect screenRect() const;

private:
    void record(const std::string& call);

    WebView* _view;
    mutable std::mutex _mutex;
    std::vector<std::string> _calls;
    std::vector<std::string> _history;
    std::string _scheme;
    engine::Rect _screenRect;
};

}  // namespace platform
