#pragma once

#include <SDL.h>

namespace desktop {

// The desktop's web-view component: WebKitGTK pages inside the game window. GTK runs on the
// thread that called install (the desktop loop's) and only while pump() runs, so the game needs no
// second UI thread. On X11 each page is a child window of the SDL window, placed over the
// rectangle its node covers: it moves with the game window, takes the mouse where it lies and the
// keyboard once clicked (Escape still reaches the game as the back key). Without an X11 window
// the pages load and run their scripts but are not shown.
class WebKitWebViews {
public:
    // Starts GTK and makes every web view created from now on a WebKit one. False (with a log)
    // when GTK cannot start; the recording backend then stays.
    static bool install(SDL_Window* window);
    static bool isInstalled();
    // Runs what GTK has pending without blocking. Once per frame, before the game's frame.
    static void pump();
    // Sets the recording backend again; web views still alive keep theirs.
    static void uninstall();
};

}  // namespace desktop
