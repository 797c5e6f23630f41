#include "desktop/webkit/WebKitWebView.h"

#include <SDL_syswm.h>
#include <fontconfig/fontconfig.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "platform/WebView.h"

namespace desktop {

namespace {

// What the GTK side shares; touched on the GTK thread only, except where noted.
struct Host {
    std::thread::id thread;
    SDL_Window* window = nullptr;
    Window parent = 0;  // the SDL window's X11 id; 0 when the pages cannot be shown
    bool installed = false;
    // The page that took the keyboard, if any; a click into the game takes it back.
    GtkWidget* keyboardOwner = nullptr;
    // What the generic families stand for in the player's language (see concreteFamily).
    std::string sansSerif, serif, monospace;
};

Host& host() {
    static Host h;
    return h;
}

bool onGtkThread() {
    return std::this_thread::get_id() == host().thread;
}

// Runs `fn` on the GTK thread: at once when already there, else at the next pump.
void runOnGtkThread(std::function<void()> fn) {
    if (onGtkThread()) {
        fn();
        return;
    }
    auto* heap = new std::function<void()>(std::move(fn));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// The font family fontconfig gives a generic family ("sans-serif", ...) in the environment's
// language, by its English name when it has one; "" when there is none. WebKit lays out text of a
// generic family that fontconfig resolves to a Japanese font with no line height and no average
// width (a text field becomes a dot), while the same font named outright is fine; so pages get
// the generic families by name.
std::string concreteFamily(const char* generic) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(generic));
    if (!pattern) return "";
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return "";
    std::string family, english;
    FcChar8* name = nullptr;
    FcChar8* lang = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (i == 0) family = reinterpret_cast<const char*>(name);
        if (FcPatternGetString(match, FC_FAMILYLANG, i, &lang) == FcResultMatch &&
            std::string(reinterpret_cast<const char*>(lang)) == "en") {
            english = reinterpret_cast<const char*>(name);
            break;
        }
    }
    FcPatternDestroy(match);
    return english.empty() ? family : english;
}

// The same for GTK's own font, which WebKit gives the form fields ("Sans 10" by default).
void useConcreteSystemFont() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings || host().sansSerif.empty()) return;
    gchar* current = nullptr;
    g_object_get(settings, "gtk-font-name", &current, nullptr);
    PangoFontDescription* font = pango_font_description_from_string(current ? current : "Sans 10");
    g_free(current);
    gchar* family = g_ascii_strdown(
        pango_font_description_get_family(font) ? pango_font_description_get_family(font) : "sans", -1);
    const std::string generic = family;
    g_free(family);
    if (generic == "sans" || generic == "sans-serif" || generic == "system-ui") {
        pango_font_description_set_family(font, host().sansSerif.c_str());
        gchar* text = pango_font_description_to_string(font);
        g_object_set(settings, "gtk-font-name", text, nullptr);
        g_free(text);
    }
    pango_font_description_free(font);
}

bool hasScheme(const std::string& url, const std::string& scheme) {
    if (scheme.empty() || url.size() <= scheme.size() || url[scheme.size()] != ':') return false;
    return g_ascii_strncasecmp(url.c_str(), scheme.c_str(), scheme.size()) == 0;
}

// One page: its GTK widgets and what the notifications need. Kept alive by the backend and by
// calls queued from other threads; the widgets go on the GTK thread with the last reference.
class Page {
public:
    explicit Page(platform::WebView* view) : _view(view) {}
    ~Page() { destroyWidgets(); }

    // GTK thread.
    void create() {
        _web = WEBKIT_WEB_VIEW(webkit_web_view_new());
        g_object_ref_sink(_web);
        WebKitSettings* settings = webkit_web_view_get_settings(_web);
        webkit_settings_set_enable_javascript(settings, TRUE);
        // The asset pages (the solver) are local files that may reach their own folder.
        webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
        if (!host().sansSerif.empty()) {
            webkit_settings_set_default_font_family(settings, host().sansSerif.c_str());
            webkit_settings_set_sans_serif_font_family(settings, host().sansSerif.c_str());
        }
        if (!host().serif.empty()) webkit_settings_set_serif_font_family(settings, host().serif.c_str());
        if (!host().monospace.empty())
            webkit_settings_set_monospace_font_family(settings, host().monospace.c_str());
        g_signal_connect(_web, "decide-policy", G_CALLBACK(&Page::onDecidePolicy), this);
        g_signal_connect(_web, "load-changed", G_CALLBACK(&Page::onLoadChanged), this);
        g_signal_connect(_web, "load-failed", G_CALLBACK(&Page::onLoadFailed), this);

        if (host().parent != 0) {
            _top = gtk_plug_new(host().parent);
            g_object_ref_sink(_top);
            gtk_container_add(GTK_CONTAINER(_top), GTK_WIDGET(_web));
            gtk_widget_show(GTK_WIDGET(_web));
            g_signal_connect(_top, "button-press-event", G_CALLBACK(&Page::onButtonPress), this);
            g_signal_connect(_top, "key-press-event", G_CALLBACK(&Page::onKey), this);
            g_signal_connect(_top, "key-release-event", G_CALLBACK(&Page::onKey), this);
        }
    }

    // Any thread.
    void detach() {
        std::lock_guard<std::mutex> lock(_viewMutex);
        _view = nullptr;
    }
    bool canGoBack() const { return _canGoBack.load(); }

    // GTK thread from here on.
    WebKitWebView* web() const { return _web; }
    void setScheme(const std::string& scheme) { _scheme = scheme; }

    void load(const std::string& uri) {
        if (_web) webkit_web_view_load_uri(_web, uri.c_str());
    }

    void place(const engine::Rect& frame) {
        if (!_top) return;
        if (frame.size.width < 1.f || frame.size.height < 1.f) {
            if (_shown) {
                // An embedded window is mapped by its embedder, here this code.
                if (GdkWindow* gdk = gtk_widget_get_window(_top)) gdk_window_hide(gdk);
                gtk_widget_hide(_top);
                _shown = false;
                if (host().keyboardOwner == _top) giveKeyboardBack();
            }
            return;
        }
        // Frame pixels to window points (they differ on high-density screens).
        int ww = 1, wh = 1, pw = 1, ph = 1;
        SDL_GetWindowSize(host().window, &ww, &wh);
        SDL_GL_GetDrawableSize(host().window, &pw, &ph);
        const float sx = pw > 0 ? static_cast<float>(ww) / static_cast<float>(pw) : 1.f;
        const float sy = ph > 0 ? static_cast<float>(wh) / static_cast<float>(ph) : 1.f;
        const int x = static_cast<int>(std::lround(frame.origin.x * sx));
        const int y = static_cast<int>(std::lround(frame.origin.y * sy));
        const int w = std::max(1, static_cast<int>(std::lround(frame.size.width * sx)));
        const int h = std::max(1, static_cast<int>(std::lround(frame.size.height * sy)));
        if (_shown && x == _x && y == _y && w == _w && h == _h) return;
        _x = x;
        _y = y;
        _w = w;
        _h = h;
        gtk_window_resize(GTK_WINDOW(_top), w, h);
        if (!_shown) {
            gtk_widget_show(_top);
            _shown = true;
        }
        if (GdkWindow* gdk = gtk_widget_get_window(_top)) {
            gdk_window_move_resize(gdk, x, y, w, h);
            gdk_window_show(gdk);
        }
    }

    void destroyWidgets() {
        if (host().keyboardOwner == _top && _top) giveKeyboardBack();
        if (_web) {
            g_signal_handlers_disconnect_by_data(_web, this);
            webkit_web_view_stop_loading(_web);
        }
        if (_top) {
            g_signal_handlers_disconnect_by_data(_top, this);
            gtk_widget_destroy(_top);
            g_object_unref(_top);
            _top = nullptr;
        }
        if (_web) {
            g_object_unref(_web);
            _web = nullptr;
        }
    }

    static void giveKeyboardBack() {
        host().keyboardOwner = nullptr;
        if (host().window) SDL_SetWindowInputFocus(host().window);
    }

private:
    template <class Fn>
    void withView(Fn fn) {
        std::lock_guard<std::mutex> lock(_viewMutex);
        if (_view) fn(_view);
    }

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
        auto* self = static_cast<Page*>(data);
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            return FALSE;
        }
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const std::string url = uri ? uri : "";
        if (hasScheme(url, self->_scheme)) {
            webkit_policy_decision_ignore(decision);
            const std::string page = self->_committed;
            self->withView([&](platform::WebView* v) { v->notifyJSCallback(url, page); });
            return TRUE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            // The game has one page at a time; pages asking for another window get none.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }

    static void onLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<Page*>(data);
        switch (event) {
            case WEBKIT_LOAD_STARTED:
                self->_failed = false;
                break;
            case WEBKIT_LOAD_COMMITTED: {
                const char* uri = webkit_web_view_get_uri(web);
                self->_committed = uri ? uri : "";
                break;
            }
            case WEBKIT_LOAD_FINISHED: {
                self->_canGoBack = webkit_web_view_can_go_back(web) != FALSE;
                // WebKit finishes failed loads too; those were reported as failures.
                if (self->_failed) break;
                const char* uri = webkit_web_view_get_uri(web);
                const std::string url = uri ? uri : "";
                self->withView([&](platform::WebView* v) { v->notifyDidFinishLoading(url); });
                break;
            }
            default:
                break;
        }
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failingUri, GError* error,
                                 gpointer data) {
        auto* self = static_cast<Page*>(data);
        self->_failed = true;
        // A load stopped or replaced by another is not a failure of the page.
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return FALSE;
        const std::string url = failingUri ? failingUri : "";
        engine::log("web view: cannot load %s (%s)", url.c_str(), error ? error->message : "");
        self->withView([&](platform::WebView* v) { v->notifyDidFailLoading(url); });
        return FALSE;  // WebKit shows its error page
    }

    // A click into the page gives it the keyboard.
    static gboolean onButtonPress(GtkWidget* top, GdkEventButton*, gpointer data) {
        auto* self = static_cast<Page*>(data);
        GdkWindow* gdk = gtk_widget_get_window(top);
        if (gdk && host().keyboardOwner != top) {
            XSetInputFocus(GDK_WINDOW_XDISPLAY(gdk), GDK_WINDOW_XID(gdk), RevertToParent, CurrentTime);
            host().keyboardOwner = top;
        }
        if (self->_web) gtk_widget_grab_focus(GTK_WIDGET(self->_web));
        return FALSE;
    }

    // Escape is the device's back key, also while the page has the keyboard.
    static gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer) {
        if (event->keyval != GDK_KEY_Escape) return FALSE;
        auto* director = engine::Director::getInstance();
        engine::GLView* glView = director ? director->getOpenGLView() : nullptr;
        if (!glView) return TRUE;
        if (event->type == GDK_KEY_PRESS) {
            glView->handleKeyPress(engine::EventKeyboard::KeyCode::KEY_BACK);
        } else {
            glView->handleKeyRelease(engine::EventKeyboard::KeyCode::KEY_BACK);
        }
        return TRUE;
    }

    std::mutex _viewMutex;
    platform::WebView* _view;
    WebKitWebView* _web = nullptr;
    GtkWidget* _top = nullptr;
    std::string _scheme;
    std::string _committed;  // the main frame's page: the sender of its messages
    bool _failed = false;
    std::atomic<bool> _canGoBack{false};
    bool _shown = false;
    int _x = 0, _y = 0, _w = 0, _h = 0;
};

class WebKitBackend : public platform::WebViewBackend {
public:
    explicit WebKitBackend(platform::WebView* view) : _page(std::make_shared<Page>(view)) {
        call([](Page& p) { p.create(); });
    }

    ~WebKitBackend() override {
        _page->detach();
        // The widgets must go on the GTK thread; a queued call may still hold the page.
        std::shared_ptr<Page> page = std::move(_page);
        runOnGtkThread([page]() mutable { page.reset(); });
    }

    void loadURL(const std::string& url) override {
        call([url](Page& p) { p.load(url); });
    }

    // A local page is one of the app's assets: a relative name is taken from the asset root, never
    // through the search paths, where a downloaded file of the same name could stand first.
    void loadFile(const std::string& path) override {
        if (path.empty() || ("/" + path + "/").find("/../") != std::string::npos) {
            engine::log("web view: no local page %s", path.c_str());
            return;
        }
        const std::string full =
            path[0] == '/' ? path : engine::FileUtils::getInstance()->getAssetRoot() + path;
        gchar* uri = g_filename_to_uri(full.c_str(), nullptr, nullptr);
        if (!uri) {
            engine::log("web view: no local page %s", path.c_str());
            return;
        }
        std::string u = uri;
        g_free(uri);
        call([u](Page& p) { p.load(u); });
    }

    void setJavascriptInterfaceScheme(const std::string& scheme) override {
        call([scheme](Page& p) { p.setScheme(scheme); });
    }

    void evaluateJS(const std::string& js) override {
        call([js](Page& p) {
            if (p.web()) {
                webkit_web_view_evaluate_javascript(p.web(), js.c_str(), -1, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr);
            }
        });
    }

    bool canGoBack() override {
        if (onGtkThread() && _page->web()) return webkit_web_view_can_go_back(_page->web()) != FALSE;
        return _page->canGoBack();
    }

    void goBack() override {
        call([](Page& p) {
            if (p.web()) webkit_web_view_go_back(p.web());
        });
    }

    void stopLoading() override {
        call([](Page& p) {
            if (p.web()) webkit_web_view_stop_loading(p.web());
        });
    }

    void setScreenRect(const engine::Rect& framePixels) override {
        call([framePixels](Page& p) { p.place(framePixels); });
    }

private:
    // In order with every other call, on the GTK thread.
    void call(std::function<void(Page&)> fn) {
        std::shared_ptr<Page> page = _page;
        runOnGtkThread([page, fn = std::move(fn)]() { fn(*page); });
    }

    std::shared_ptr<Page> _page;
};

// A click into the game takes the keyboard back from a page.
int watchSdlEvents(void*, SDL_Event* event) {
    if (event->type == SDL_MOUSEBUTTONDOWN && host().keyboardOwner) Page::giveKeyboardBack();
    return 0;
}

}  // namespace

bool WebKitWebViews::install(SDL_Window* window) {
    Host& h = host();
    if (h.installed) return true;
    h.thread = std::this_thread::get_id();
    h.window = window;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const bool x11 = window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
    // The pages live inside the SDL window, so GTK must speak to the same X server.
    if (x11) gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
        engine::log("web view: GTK cannot start; pages are not shown");
        return false;
    }
    h.sansSerif = concreteFamily("sans-serif");
    h.serif = concreteFamily("serif");
    h.monospace = concreteFamily("monospace");
    useConcreteSystemFont();
    h.parent = x11 ? static_cast<Window>(info.info.x11.window) : 0;
    if (!x11) engine::log("web view: the game window is not an X11 window; pages load but are not shown");
    if (window) SDL_AddEventWatch(&watchSdlEvents, nullptr);
    platform::WebView::setBackendFactory(
        [](platform::WebView* view) -> std::unique_ptr<platform::WebViewBackend> {
            return std::make_unique<WebKitBackend>(view);
        });
    h.installed = true;
    return true;
}

bool WebKitWebViews::isInstalled() {
    return host().installed;
}

void WebKitWebViews::pump() {
    if (!host().installed) return;
    // Bounded, so a busy page cannot hold up the game's frame.
    for (int i = 0; i < 200 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

void WebKitWebViews::uninstall() {
    Host& h = host();
    if (!h.installed) return;
    platform::WebView::setBackendFactory(nullptr);
    if (h.window) SDL_DelEventWatch(&watchSdlEvents, nullptr);
    h.installed = false;
}

}  // namespace desktop
