#include "desktop/WebKitLoader.h"

#include <dlfcn.h>

#include <memory>

#include "engine/base/Log.h"
#include "platform/WebView.h"

namespace desktop {

namespace {

using InstallFn = bool (*)(SDL_Window*);
using PumpFn = void (*)();

PumpFn s_pump = nullptr;

// The module's install, which replaces the factory with WebKit's; false (logged) when the
// module or GTK cannot start.
bool loadModule(SDL_Window* window) {
    void* module = dlopen(PULO_WEBKIT_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        engine::log("web view: cannot load %s (%s); pages are not shown", PULO_WEBKIT_MODULE, dlerror());
        return false;
    }
    auto install = reinterpret_cast<InstallFn>(dlsym(module, "puloWebKitInstall"));
    auto pump = reinterpret_cast<PumpFn>(dlsym(module, "puloWebKitPump"));
    if (!install || !pump) {
        engine::log("web view: %s has no entry points; pages are not shown", PULO_WEBKIT_MODULE);
        return false;
    }
    if (!install(window)) return false;
    s_pump = pump;
    return true;
}

}  // namespace

void WebKitLoader::install(SDL_Window* window) {
    platform::WebView::setBackendFactory(
        [window](platform::WebView* view) -> std::unique_ptr<platform::WebViewBackend> {
            if (!loadModule(window)) {
                // Tried once: from now on the views keep the recording backend.
                platform::WebView::setBackendFactory(nullptr);
                return std::make_unique<platform::RecordingWebViewBackend>(view);
            }
            platform::WebView::BackendFactory webkit = platform::WebView::getBackendFactory();
            return webkit ? webkit(view) : std::make_unique<platform::RecordingWebViewBackend>(view);
        });
}

void WebKitLoader::pump() {
    if (s_pump) s_pump();
}

}  // namespace desktop
