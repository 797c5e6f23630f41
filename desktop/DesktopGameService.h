#pragma once

#include <functional>
#include <string>
#include <vector>

struct SDL_Window;

namespace desktop {

// The game service of the desktop app: the player named by PULO_PLAYER (else the login name), the
// cloud directory PULO_CLOUD_DIR (else "pulo-cloud" beside the writable directory), this device's
// own state in <writable>/gpg/. Sign-in asks in a message box; the achievements are listed in one,
// by their packages' titles. The boxes wait for the frame that is being built to be drawn, stand
// over `window`, speak the player's language, and what was clicked or typed while one was open
// never reaches the game. Call before appInit builds the client.
void installGameService(const std::string& writableDir, SDL_Window* window = nullptr);

// PULO_CLOUD_DIR, ending with "/", else the sibling "pulo-cloud/" of the writable directory.
std::string cloudDirFor(const std::string& writableDir);

// One message box: its title, text and buttons; the last button is the default.
struct MessageBox {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
};
// Shows the boxes asked for since the last call, one after the other: the frame loop calls it
// between frames, so the screen behind a box has been drawn. Main thread.
void showPendingBoxes();
// How a box is shown: SDL's message box over the window unless set (the tests' recorder); the
// result is the index of the button pressed, -1 when none was.
void setMessageBoxShower(std::function<int(const MessageBox& box)> show);

}  // namespace desktop
