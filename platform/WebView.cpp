/*
 * Shows a web page as a node of the scene and carries the page's events back to the game. Calls
 * pass straight to a backend chosen in init(), while the backend's notifications go through
 * report(), which close() can shut off and wait for. With every draw the node tells the backend
 * its rectangle, or an empty one while something drawn later lies over it. The recording backend
 * at the end answers the same calls from a history stack and reports before the call returns, on
 * the caller's thread.
 */
#include "platform/WebView.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Layer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace platform {

namespace {

// Built at first use, so it is ready even when a static initializer elsewhere installs a factory.
std::mutex& factoryMutex() {
    static std::mutex m;
    return m;
}

WebView::BackendFactory& backendFactory() {
    static WebView::BackendFactory f;
    return f;
}

// A node's rectangle in the GL view's frame pixels (origin top left).
engine::Rect frameRectOf(const engine::Node* node, engine::GLView* glView) {
    const engine::Size size = node->getContentSize();
    engine::Vec2 a = glView->designToFrame(node->convertToWorldSpace(engine::Vec2(0.f, 0.f)));
    engine::Vec2 b = glView->designToFrame(node->convertToWorldSpace(engine::Vec2(size.width, size.height)));
    // The two corners may come out in either order, as the frame's y runs downwards. Corners (10,
    // 90) and (60, 30) give x 10, y 30, width 50 and height 60.
    const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return engine::Rect(x, y, std::max(a.x, b.x) - x, std::max(a.y, b.y) - y);
}

// Nodes that put pixels on the screen; the others only hold them.
bool drawsPixels(engine::Node* node) {
    return node->getOpacity() > 0 &&
           (dynamic_cast<engine::Sprite*>(node) || dynamic_cast<engine::LayerColor*>(node) ||
            dynamic_cast<engine::Scale9Sprite*>(node));
}

// A node keeps its own visible flag when a parent is hidden, so the whole chain up to the root has
// to be asked.
bool shownWithItsParents(const engine::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// More than a hairline in common: the page bar only meets the page's edge.
bool overlap(const engine::Rect& a, const engine::Rect& b) {
    // The common width turns negative when the rectangles lie apart. Spans 0 to 100 and 100 to 150
    // share 0 and don't count; 0 to 100 and 99 to 150 share 1 and do, if the heights also meet.
    const float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return w > 0.5f && h > 0.5f;
}

}  // namespace

WebView* WebView::create() {
    return engine::createWith<WebView>();
}

bool WebView::init() {
    if (!Node::init()) return false;
    BackendFactory factory;
    {
        // Only the copy is made under the lock, so a factory may itself call the factory setter or
        // getter without a deadlock.
        std::lock_guard<std::mutex> lock(factoryMutex());
        factory = backendFactory();
    }
    // The recording backend stands in only when no factory is set. A factory that returns null
    // makes init() fail.
    _backend = factory ? factory(this) : std::make_unique<RecordingWebViewBackend>(this);
    return _backend != nullptr;
}

// Closing comes first, so a notification set off by stopLoading() finds no callback. The backend
// is null here if init() failed.
WebView::~WebView() {
    close();
    if (_backend) _backend->stopLoading();
}

void WebView::close() {
    {
        // The flag is set before the wait, so a report that gets its turn later sees it and
        // returns. This lock must be released before _reportMutex is taken: report() takes the two
        // in the other order, and nesting them here could deadlock.
        std::lock_guard<std::mutex> lock(_mutex);
        _closed = true;
        _callbacks = Callbacks();
    }
    // A handler running on another thread may still use this view.
    std::lock_guard<std::recursive_mutex> wait(_reportMutex);
}

// Views already initialised keep their backend; only a later init() sees the new factory.
void WebView::setBackendFactory(BackendFactory factory) {
    std::lock_guard<std::mutex> lock(factoryMutex());
    backendFactory() = std::move(factory);
}

WebView::BackendFactory WebView::getBackendFactory() {
    std::lock_guard<std::mutex> lock(factoryMutex());
    return backendFactory();
}

// Closing is final: callbacks set after this are dropped.
void WebView::cleanup() {
    hide();
    if (_backend) _backend->stopLoading();
    close();
    Node::cleanup();
}

// This and the forwards below use the backend unchecked, so they need a successful init().
void WebView::loadURL(const std::string& url) {
    _backend->loadURL(url);
}

// The backend resolves the name (see the header); the recording one keeps it as given.
void WebView::loadFile(const std::string& name) {
    _backend->loadFile(name);
}

void WebView::setJavascriptInterfaceScheme(const std::string& scheme) {
    _backend->setJavascriptInterfaceScheme(scheme);
}

void WebView::evaluateJS(const std::string& js) {
    _backend->evaluateJS(js);
}

bool WebView::canGoBack() {
    return _backend->canGoBack();
}

void WebView::goBack() {
    _backend->goBack();
}

void WebView::stopLoading() {
    _backend->stopLoading();
}

void WebView::setOnDidFinishLoading(Callback cb) {
    std::lock_guard<std::mutex> lock(_mutex);
    // A closed view takes no new callback, so it doesn't hold on to what the function captured.
    // Replacing one while it runs is harmless to that run, which uses a copy.
    if (!_closed) _callbacks.finished = std::move(cb);
}

void WebView::setOnDidFailLoading(Callback cb) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_closed) _callbacks.failed = std::move(cb);
}

void WebView::setOnJSCallback(MessageCallback cb) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_closed) _callbacks.js = std::move(cb);
}

void WebView::notifyDidFinishLoading(const std::string& url) {
    report(&Callbacks::finished, url);
}

void WebView::notifyDidFailLoading(const std::string& url) {
    report(&Callbacks::failed, url);
}

void WebView::notifyJSCallback(const std::string& url, const std::string& pageUrl) {
    report(&Callbacks::js, url, pageUrl);
}

engine::Rect WebView::screenRect() const {
    auto* director = engine::Director::getInstance();
    engine::GLView* glView = director ? director->getOpenGLView() : nullptr;
    if (!glView) return engine::Rect();
    return frameRectOf(this, glView);
}

// Flattens both trees into one list in which later means drawn on top, then looks only behind this
// node. A view found in neither tree counts as uncovered.
bool WebView::isCovered() const {
    auto* director = engine::Director::getInstance();
    engine::GLView* glView = director ? director->getOpenGLView() : nullptr;
    if (!glView) return false;
    std::vector<engine::Node*> order;
    if (engine::Scene* scene = director->getRunningScene()) scene->collectInDrawOrder(order);
    if (engine::Node* top = director->getNotificationNode()) top->collectInDrawOrder(order);
    auto self = std::find(order.begin(), order.end(), this);
    if (self == order.end()) return false;
    const engine::Rect page = frameRectOf(this, glView);
    for (auto it = self + 1; it != order.end(); ++it) {
        // The flag tests come first, so rectangles are worked out only for nodes that can really
        // hide something.
        if (drawsPixels(*it) && shownWithItsParents(*it) && overlap(page, frameRectOf(*it, glView)))
            return true;
    }
    return false;
}

// The page is a native window above the game's drawing: while the game draws anything over its
// rectangle (a popup, the busy overlay, an ad) the page steps aside, or it would hide that.
void WebView::draw(engine::Renderer*, const engine::Mat4&, uint32_t) {
    if (_backend) _backend->setScreenRect(isCovered() ? engine::Rect() : screenRect());
}

// Needed wherever drawing stops: without a further draw() the backend would keep the last
// rectangle and leave the page on screen. Showing again needs no counterpart, since the next
// draw() sends the rectangle.
void WebView::hide() {
    if (_backend) _backend->setScreenRect(engine::Rect());
}

void WebView::setVisible(bool visible) {
    Node::setVisible(visible);
    if (!visible) hide();
}

void WebView::onExit() {
    hide();
    Node::onExit();
}

// Takes the non-recursive _mutex itself, so callers must not hold it; they record first and lock
// afterwards.
void RecordingWebViewBackend::record(const std::string& call) {
    std::lock_guard<std::mutex> lock(_mutex);
    _calls.push_back(call);
}

void RecordingWebViewBackend::loadURL(const std::string& url) {
    record("loadURL " + url);
    navigate(url);
}

void RecordingWebViewBackend::loadFile(const std::string& path) {
    record("loadFile " + path);
    navigate(path);
}

void RecordingWebViewBackend::setJavascriptInterfaceScheme(const std::string& scheme) {
    record("setJavascriptInterfaceScheme " + scheme);
    std::lock_guard<std::mutex> lock(_mutex);
    _scheme = scheme;
}

void RecordingWebViewBackend::evaluateJS(const std::string& js) {
    record("evaluateJS " + js);
}

bool RecordingWebViewBackend::canGoBack() {
    std::lock_guard<std::mutex> lock(_mutex);
    // The last entry is the current page, so going back takes at least two.
    return _history.size() > 1;
}

void RecordingWebViewBackend::goBack() {
    record("goBack");
    std::string url;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // With one page or none the call is recorded, but nothing changes and nothing is reported.
        if (_history.size() < 2) return;
        _history.pop_back();
        // From a history of A, B the pop leaves A, which is reported as loaded.
        url = _history.back();
    }
    // Reported with the lock released, because a handler may call back into this backend, for
    // example canGoBack().
    _view->notifyDidFinishLoading(url);
}

void RecordingWebViewBackend::stopLoading() {
    record("stopLoading");
}

void RecordingWebViewBackend::setScreenRect(const engine::Rect& framePixels) {
    std::lock_guard<std::mutex> lock(_mutex);
    _screenRect = framePixels;
}

engine::Rect RecordingWebViewBackend::screenRect() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _screenRect;
}

void RecordingWebViewBackend::navigate(const std::string& url) {
    bool scheme;
    std::string page;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The colon is part of the match: with scheme "app", "app:close" matches on its first four
        // characters, while "apple:x" gives "appl" and loads as a page. An empty scheme turns the
        // matching off.
        scheme = !_scheme.empty() && url.compare(0, _scheme.size() + 1, _scheme + ":") == 0;
        // A scheme URL leaves the history alone, so the page that sent it stays the current one.
        if (!scheme) _history.push_back(url);
        if (scheme && !_history.empty()) page = _history.back();
    }
    if (scheme) {
        _view->notifyJSCallback(url, page);
    } else {
        _view->notifyDidFinishLoading(url);
    }
}

// The getters return copies, so a reader is not disturbed by calls recorded meanwhile on other
// threads.
std::vector<std::string> RecordingWebViewBackend::calls() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _calls;
}

std::vector<std::string> RecordingWebViewBackend::history() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _history;
}

std::string RecordingWebViewBackend::scheme() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _scheme;
}

}  // namespace platform
