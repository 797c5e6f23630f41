/*
 * Sets up the desktop game service: it works out the directories and the player name, and supplies
 * two SDL message boxes as the service's user interface. installGameService puts these into a
 * config, creates one service from it and installs a factory through which client setups reach
 * that service. The boxes are modal, so the calling thread waits until the player answers.
 */
#include "desktop/DesktopGameService.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/gpg/DesktopService.h"

namespace desktop {

namespace {

bool confirmSignIn(const std::string& playerName) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Sign in"},
    };
    // Kept in a named local because the box holds just a pointer to its characters.
    const std::string text = "Sign in to the game service as " + playerName + "?";
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = "Game service";
    box.message = text.c_str();
    box.numbuttons = SDL_arraysize(buttons);
    box.buttons = buttons;
    int pressed = 0;
    // A box that cannot be shown counts as cancelled, as a dismissed sign-in does.
    return SDL_ShowMessageBox(&box, &pressed) == 0 && pressed == 1;
}

void showAchievements(const std::vector<gpg::Achievement>& achievements) {
    std::string text;
    for (const auto& a : achievements)
        text += a.Name() + ": " + std::to_string(a.CurrentSteps()) +
                (a.CurrentSteps() == 1 ? " step\n" : " steps\n");
    if (text.empty()) text = "No achievements yet.";
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Achievements", text.c_str(), nullptr);
}

}  // namespace

std::string cloudDirFor(const std::string& writableDir) {
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("PULO_CLOUD_DIR"); dir && *dir) {
        std::string path = dir;
        if (path.back() != '/') path += '/';
        return path;
    }
    // Trailing slashes go first, or the last one would be taken for the parent's and the result
    // would land inside the writable directory. "/home/a/game/" becomes "/home/a/game", then
    // "/home/a/", giving "/home/a/pulo-cloud/"; a bare "game/" has no parent part and gives
    // "pulo-cloud/".
    std::string base = writableDir;
    while (!base.empty() && base.back() == '/') base.pop_back();
    size_t slash = base.rfind('/');
    base = slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
    return base + "pulo-cloud/";
}

void installGameService(const std::string& writableDir) {
    gpg::DesktopService::Config config;
    config.cloudDir = cloudDirFor(writableDir);
    config.deviceDir = writableDir + "gpg/";
    config.playerName = gpg::DesktopService::defaultPlayerName();
    config.confirmSignIn = confirmSignIn;
    config.showAchievements = showAchievements;
    auto service = gpg::DesktopService::create(config);
    // The lambda keeps the service, so repeated setups connect to the same one.
    gpg::InstallServiceFactory([service](const gpg::ClientSetup& setup) { return service->connect(setup); });
}

}  // namespace desktop
