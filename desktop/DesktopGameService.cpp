/*
 * Connects the game service to the game's popups and directories. installGameService fills a
 * config with paths and callbacks, creates one service from it and installs a factory that
 * connects clients to it. The callbacks that show something queue their popup on the main thread,
 * and the sign-in answer travels with the popup until it is given.
 */
#include "desktop/DesktopGameService.h"

#include <cstdlib>
#include <memory>

#include "Classes/GooglePlayGame.h"
#include "Classes/MessageQueue.h"
#include "Classes/Package.h"
#include "Classes/Popup.h"
#include "desktop/DesktopPlatform.h"
#include "desktop/DesktopService.h"

namespace desktop {

namespace {

// The answer of a sign-in popup: given once; a popup that goes without one (its screen was
// replaced) counts as cancelled, as a dismissed sign-in does.
class SignInAnswer {
public:
    explicit SignInAnswer(std::function<void(bool)> answer) : _answer(std::move(answer)) {}
    SignInAnswer(const SignInAnswer&) = delete;
    SignInAnswer& operator=(const SignInAnswer&) = delete;
    ~SignInAnswer() { give(false); }
    // The callback is moved out and cleared before it runs, so a second give, a nested one or the
    // destructor finds nothing left to call.
    void give(bool accepted) {
        if (!_answer) return;
        auto answer = std::move(_answer);
        _answer = nullptr;
        answer(accepted);
    }

private:
    std::function<void(bool)> _answer;
};

// Popups go up on the next frame: the sign-in of a title screen that is being entered finds that
// screen running and drawn under them.
void showLater(std::function<void()> show) {
    MessageQueue::getInstance()->runOnMainThread(std::move(show));
}

void askSignIn(const std::string& playerName, std::function<void(bool)> answer) {
    // Shared because std::function must be copyable and SignInAnswer is not. The queued task and
    // the popup's callback hold it together; when the last copy goes unanswered, its destructor
    // reports false.
    auto held = std::make_shared<SignInAnswer>(std::move(answer));
    showLater([playerName, held] {
        const std::string text =
            gameText("gpg_signin_ask", "Sign in to the game service as {player}?", {{"player", playerName}});
        Popup* popup = Popup::createWithText(text, gameText("gpg", "Game service"), PopupButtons::OK_CANCEL);
        if (!popup) return;  // `held` goes: cancelled
        popup->onHidden = [held](bool ok) { held->give(ok); };
        popup->show(nullptr);
    });
}

// The text is put together now, since the list is only borrowed and may be gone when the popup is
// shown. With 3 of 10 steps a line ends in "3 / 10"; with a total of 0 it shows just the current
// steps.
void showAchievements(const std::vector<gpg::Achievement>& achievements) {
    std::string text;
    for (const auto& a : achievements) {
        if (!text.empty()) text += "\n";
        const std::string steps = std::to_string(a.CurrentSteps());
        text +=
            a.TotalSteps() > 0
                ? gameText("gpg_steps", "{name}: {steps} / {total}",
                           {{"name", a.Name()}, {"steps", steps}, {"total", std::to_string(a.TotalSteps())}})
                : a.Name() + ": " + steps;
    }
    showLater([text] {
        const std::string shown =
            text.empty() ? gameText("gpg_no_achievements", "No achievements yet.") : text;
        if (Popup* popup =
                Popup::createWithText(shown, gameText("gpg_achievements", "Achievements"), PopupButtons::OK))
            popup->show(nullptr);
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

std::string cloudDirFor(const std::string& writableDir) {
    // An empty variable counts as unset, which also keeps back() valid below.
    if (const char* dir = std::getenv("PULO_CLOUD_DIR"); dir && *dir) {
        std::string path = dir;
        if (path.back() != '/') path += '/';
        return path;
    }
    std::string base = writableDir;
    while (!base.empty() && base.back() == '/') base.pop_back();
    // Trailing slashes had to go first, or the last "/" found would be the closing one and the
    // result would lie inside the directory. "/home/a/pulo/" becomes "/home/a/pulo-cloud/"; a bare
    // "pulo" has no parent part and gives "pulo-cloud/".
    size_t slash = base.rfind('/');
    base = slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
    return base + "pulo-cloud/";
}

void installGameService(const std::string& writableDir) {
    gpg::DesktopService::Config config;
    config.cloudDir = cloudDirFor(writableDir);
    // Unlike cloudDirFor, this needs `writableDir` to end with "/".
    config.deviceDir = writableDir + "gpg/";
    config.playerName = gpg::DesktopService::defaultPlayerName();
    config.askSignIn = askSignIn;
    config.showAchievements = showAchievements;
    config.describeAchievement = describeAchievement;
    auto service = gpg::DesktopService::create(config);
    // The lambda keeps its own copy of `service`, so clients set up later still connect to this
    // same one.
    gpg::InstallServiceFactory([service](const gpg::ClientSetup& setup) { return service->connect(setup); });
}

}  // namespace desktop
