#include "Classes/ScreenHooks.h"

#include "Classes/GameScene.h"
#include "Classes/LoadingOverlay.h"
#include "Classes/Popup.h"
#include "Classes/UserData.h"
#include "Classes/UserPuzzlesScene.h"
#include "Classes/WebViewScene.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace screenHooks {

struct Busy {
    LoadingOverlay* overlay = nullptr;  // retained until hidden
};

namespace {
PopupButtons popupButtons(Buttons buttons) {
    return buttons == Buttons::OK ? PopupButtons::OK : PopupButtons::OK_CANCEL;
}
}  // namespace

void showTextPopup(const std::string& text, const std::string& title, Buttons buttons,
                   std::function<void(bool ok)> onHidden) {
    Popup* popup = Popup::createWithText(text, title, popupButtons(buttons));
    if (!popup) {
        engine::log("popup: %s: %s", title.c_str(), text.c_str());
        return;
    }
    popup->onHidden = std::move(onHidden);
    popup->show(nullptr);
}

void showImagePopup(const std::string& image, const std::string& text, const std::string& title,
                    Buttons buttons, std::function<void(bool ok)> onHidden) {
    Popup* popup = text.empty() && title.empty()
                       ? Popup::createWithImage(image, popupButtons(buttons))
                       : Popup::createWithImageAndText(image, text, title, popupButtons(buttons));
    if (!popup) {
        engine::log("popup: %s %s", image.c_str(), text.c_str());
        return;
    }
    popup->onHidden = std::move(onHidden);
    popup->show(nullptr);
}

std::shared_ptr<Busy> showBusy(engine::Node* parent) {
    auto busy = std::make_shared<Busy>();
    busy->overlay = LoadingOverlay::create(false);
    if (busy->overlay) {
        busy->overlay->retain();
        busy->overlay->show(parent);
    }
    return busy;
}

void hideBusy(const std::shared_ptr<Busy>& busy) {
    if (!busy || !busy->overlay) return;
    LoadingOverlay* overlay = busy->overlay;
    busy->overlay = nullptr;
    overlay->hide(true, false);
    overlay->release();
}

engine::Scene* createGameScene(const std::string& pkg, const std::string& key,
                               const std::string& title, engine::Image* image) {
    engine::log("open puzzle: %s %s", pkg.c_str(), key.c_str());
    return GameScene::createScene(pkg, key, title, image);
}

engine::Scene* createUserPuzzlesScene() { return UserPuzzlesScene::createScene(); }
engine::Scene* createShopScene() { return nullptr; }
engine::Scene* createWebViewScene(const std::string& url) { return WebViewScene::createScene(url, nullptr); }

bool showHelpOverlay(std::function<void(bool ok)> /*onHidden*/) { return false; }
void showSettings() {}

void loadPackageList() { UserData::getInstance()->loadPkgs(); }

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
