// The entry points of the web view's module, which the desktop app loads when it opens its first
// page (see desktop/WebKitLoader.h): WebKit and GTK are not loaded at start-up.
#include "desktop/webkit/WebKitWebView.h"

extern "C" {

__attribute__((visibility("default"))) bool puloWebKitInstall(SDL_Window* window) {
    return desktop::WebKitWebViews::install(window);
}

__attribute__((visibility("default"))) void puloWebKitPump() {
    desktop::WebKitWebViews::pump();
}
}
