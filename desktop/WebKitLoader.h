#pragma once

#include <SDL.h>

namespace desktop {

// The desktop app's web views without WebKit at start-up: WebKitGTK and GTK weigh more than the
// rest of the app together, and most sessions open no page. install() makes the first web view
// load the web view's module (WebKitWebViews in a library of its own) and start GTK there; until
// then, and when the module or GTK cannot start, nothing else changes.
class WebKitLoader {
public:
    // The window the pages will live in; on the desktop loop's thread, which also creates the
    // web views and pumps.
    static void install(SDL_Window* window);
    // WebKitWebViews::pump once the module is loaded; nothing before.
    static void pump();
};

}  // namespace desktop
