#include "Classes/ScreenHooks.h"

#include "Classes/GameScene.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace screenHooks {

struct Busy {
    bool shown = false;
};

void showTextPopup(const std::string& text, const std::string& title, Buttons /*buttons*/,
                   std::function<void(bool ok)> onHidden) {
    engine::log("popup: %s: %s", title.c_str(), text.c_str());
    if (onHidden) onHidden(true);
}

void showImagePopup(const std::string& image, const std::string& text, const std::string& /*title*/,
                    Buttons /*buttons*/, std::function<void(bool ok)> onHidden) {
    engine::log("popup: %s %s", image.c_str(), text.c_str());
    if (onHidden) onHidden(false);
}

std::shared_ptr<Busy> showBusy(engine::Node* /*parent*/) {
    auto busy = std::make_shared<Busy>();
    busy->shown = true;
    return busy;
}

void hideBusy(const std::shared_ptr<Busy>& busy) {
    if (busy) busy->shown = false;
}

engine::Scene* createGameScene(const std::string& pkg, const std::string& key,
                               const std::string& title, engine::Image* image) {
    engine::log("open puzzle: %s %s", pkg.c_str(), key.c_str());
    return GameScene::createScene(pkg, key, title, image);
}

engine::Scene* createUserPuzzlesScene() { return nullptr; }
engine::Scene* createShopScene() { return nullptr; }
engine::Scene* createWebViewScene(const std::string& /*url*/) { return nullptr; }

bool showHelpOverlay(std::function<void(bool ok)> /*onHidden*/) { return false; }
void showSettings() {}

void loadPackageList() {}

void tryAutomaticSignIn() {}
bool isSignedIn() { return false; }
void signIn() {}
void signOut() {}
void showAchievements() {}

void touchAdSettings() {}

bool rewardedGate(int /*boardSide*/, engine::Node* /*screen*/, std::function<void()> /*open*/) {
    return false;
}

}  // namespace screenHooks
