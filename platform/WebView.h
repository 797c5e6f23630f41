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
};

// The web-view component as a node. At a content size of 0 x 0 it shows nothing but still loads
// pages and runs scripts. A navigation to "<scheme>:..." is not loaded but reported with the whole
// URL through the JS callback. Notifications may come on any thread and more than once; none comes
// after cleanup or destruction.
class WebView : public engine::Node {
public:
    using Callback = std::function<void(WebView* sender, const std::string& url)>;
    using BackendFactory = std::function<std::unique_ptr<WebViewBackend>(WebView* view)>;

    static WebView* create();
    bool init() override;
    ~WebView() override;

    // The platform's backend; without one a RecordingWebViewBackend is used.
    static void setBackendFactory(BackendFactory factory);

    void loadURL(const std::string& url);
    void loadFile(const std::string& name);
    void setJavascriptInterfaceScheme(const std::string& scheme);
    void evaluateJS(const std::string& js);
    bool canGoBack();
    void goBack();
    void stopLoading();

    // An empty function clears the callback.
    void setOnDidFinishLoading(Callback cb);
    void setOnDidFailLoading(Callback cb);
    void setOnJSCallback(Callback cb);

    // Backends call these, from any thread.
    void notifyDidFinishLoading(const std::string& url);
    void notifyDidFailLoading(const std::string& url);
    void notifyJSCallback(const std::string& url);

    WebViewBackend* getBackend() const { return _backend.get(); }
    void cleanup() override;

private:
    struct Callbacks {
        Callback finished;
        Callback failed;
        Callback js;
    };
    void notify(Callback Callbacks::*which, const std::string& url);
    // Closes the view to reports and waits for those already running on other threads.
    void close();

    std::mutex _mutex;
    // Held while a report runs; recursive so a handler may close its own view.
    std::recursive_mutex _reportMutex;
    Callbacks _callbacks;
    bool _closed = false;
    std::unique_ptr<WebViewBackend> _backend;
};

// A backend without a browser: keeps a history stack and records every call. The desktop uses it
// until a real browser backend exists; tests drive it and fire notifications from any thread.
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

    // What a page does: navigating to a URL of the scheme reports it, others load.
    void navigate(const std::string& url);

    std::vector<std::string> calls() const;  // "loadURL <url>", "evaluateJS <js>", ...
    std::vector<std::string> history() const;
    std::string scheme() const;

private:
    void record(const std::string& call);

    WebView* _view;
    mutable std::mutex _mutex;
    std::vector<std::string> _calls;
    std::vector<std::string> _history;
    std::string _scheme;
};

}  // namespace platform
