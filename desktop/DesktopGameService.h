#pragma once

#include <string>

namespace desktop {

// The game service of the desktop app: the player named by PULO_PLAYER (else the login name), the
// cloud directory PULO_CLOUD_DIR (else "pulo-cloud" beside the writable directory), this device's
// own state in <writable>/gpg/. Sign-in asks in a popup of the game, the achievements are listed in
// one, by their packages' titles: drawn over the screen that is shown, in the player's language,
// and holding the input while they are open. Call before appInit builds the client.
void installGameService(const std::string& writableDir);

// PULO_CLOUD_DIR, ending with "/", else the sibling "pulo-cloud/" of the writable directory.
std::string cloudDirFor(const std::string& writableDir);

}  // namespace desktop
