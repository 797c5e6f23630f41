#include "desktop/DesktopGameService.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "Classes/GooglePlayGame.h"
#include "Classes/Package.h"
#include "desktop/DesktopPlatform.h"
#include "platform/gpg/DesktopService.h"

namespace desktop {

namespace {

SDL_Window* s_window = nullptr;
std::function<int(const MessageBox&)> s_shower;
std::vector<std::function<void()>> s_pending;

int showWithSdl(const MessageBox& box) {
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        Uint32 flags = i + 1 == box.buttons.size() ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({flags, static_cast<int>(i), box.buttons[i].c_str()});
    }
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = s_window;
    data.title = box.title.c_str();
    data.message = box.text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    return SDL_ShowMessageBox(&data, &pressed) == 0 ? pressed : -1;
}

int show(const MessageBox& box) {
    const int pressed = s_shower ? s_shower(box) : showWithSdl(box);
    // The box was modal: clicks and keys that came to the window meanwhile are not the game's.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MULTIGESTURE);
    return pressed;
}

void askSignIn(const std::string& playerName, std::function<void(bool)> answer) {
    s_pending.push_back([playerName, answer = std::move(answer)] {
        MessageBox box;
        box.title = gameText("gpg", "Game service");
        box.text =
            gameText("gpg_signin_ask", "Sign in to the game service as {player}?", {{"player", playerName}});
        box.buttons = {gameText("gpg_cancel", "Cancel"), gameText("gpg_signin", "Sign in")};
        // A box that cannot be shown counts as cancelled, as a dismissed sign-in does.
        answer(show(box) == 1);
    });
}

void showAchievements(const std::vector<gpg::Achievement>& achievements) {
    s_pending.push_back([achievements] {
        std::string text;
        for (const auto& a : achievements) {
            const std::string steps = std::to_string(a.CurrentSteps());
            text +=
                a.TotalSteps() > 0
                    ? gameText(
                          "gpg_steps", "{name}: {steps} / {total}",
                          {{"name", a.Name()}, {"steps", steps}, {"total", std::to_string(a.TotalSteps())}})
                    : a.Name() + ": " + steps;
            text += "\n";
        }
        if (text.empty()) text = gameText("gpg_no_achievements", "No achievements yet.");
        MessageBox box;
        box.title = gameText("gpg_achievements", "Achievements");
        box.text = text;
        box.buttons = {gameText("gpg_close", "Close")};
        show(box);
    });
}

// An achievement is its package's: the package's title, its puzzles the steps.
bool describeAchievement(const std::string& id, gpg::DesktopService::AchievementInfo* info) {
    for (const auto& entry : GooglePlayGame::getAchievements()) {
        if (entry.second != id) continue;
        Package package(entry.first, true);
        if (!package.isLoaded() || package._title.empty()) return false;
        info->name = package._title;
        info->totalSteps = static_cast<uint32_t>(package._puzzleCount);
        return true;
    }
    return false;
}

}  // namespace

void showPendingBoxes() {
    while (!s_pending.empty()) {
        auto next = std::move(s_pending.front());
        s_pending.erase(s_pending.begin());
        next();
    }
}

void setMessageBoxShower(std::function<int(const MessageBox& box)> shower) {
    s_shower = std::move(shower);
}

std::string cloudDirFor(const std::string& writableDir) {
    if (const char* dir = std::getenv("PULO_CLOUD_DIR"); dir && *dir) {
        std::string path = dir;
        if (path.back() != '/') path += '/';
        return path;
    }
    std::string base = writableDir;
    while (!base.empty() && base.back() == '/') base.pop_back();
    size_t slash = base.rfind('/');
    base = slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
    return base + "pulo-cloud/";
}

void installGameService(const std::string& writableDir, SDL_Window* window) {
    s_window = window;
    gpg::DesktopService::Config config;
    config.cloudDir = cloudDirFor(writableDir);
    config.deviceDir = writableDir + "gpg/";
    config.playerName = gpg::DesktopService::defaultPlayerName();
    config.askSignIn = askSignIn;
    config.showAchievements = showAchievements;
    config.describeAchievement = describeAchievement;
    auto service = gpg::DesktopService::create(config);
    gpg::InstallServiceFactory([service](const gpg::ClientSetup& setup) { return service->connect(setup); });
}

}  // namespace desktop
