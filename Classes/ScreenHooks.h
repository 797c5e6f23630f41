#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Image;
class Node;
class Ref;
class Scene;
}  // namespace engine

// The title screen's and the package browser's calls into popups, screens and services that are
// built later, and the popups they use. Each later one has exactly one call site in
// TitleScene.cpp / PackageScene.cpp; the owner of the named class fills its body in.
namespace screenHooks {

enum class Buttons { OK, OK_CANCEL };

// Popup::createWithText(text, title, buttons), onHidden = onHidden, show(nullptr).
void showTextPopup(const std::string& text, const std::string& title, Buttons buttons,
                   std::function<void(bool ok)> onHidden);
// Popup::createWithImageAndText(image, text, title, buttons) (createWithImage when text and
// title are empty), onHidden, show(nullptr).
void showImagePopup(const std::string& image, const std::string& text, const std::string& title,
                    Buttons buttons, std::function<void(bool ok)> onHidden);

// The busy overlay: LoadingOverlay::create(false), show(parent) (the running scene when null),
// the caller's reference kept in the handle; hideBusy -> hide(true, false) and release. A handle
// may be hidden once; later calls do nothing.
struct Busy;
std::shared_ptr<Busy> showBusy(engine::Node* parent);
void hideBusy(const std::shared_ptr<Busy>& busy);

// GameScene::createScene(pkg, key, title, image).
engine::Scene* createGameScene(const std::string& pkg, const std::string& key,
                               const std::string& title, engine::Image* image);
// -> UserPuzzlesScene::createScene() / ShopScene::createScene() /
// WebViewScene::createScene(url, ignore-messages); null until they exist.
engine::Scene* createUserPuzzlesScene();
engine::Scene* createShopScene();
engine::Scene* createWebViewScene(const std::string& url);

// -> a HelpOverlay created, its onHidden set, show(nullptr); false when it cannot be created.
bool showHelpOverlay(std::function<void(bool ok)> onHidden);
// -> SettingsPopup::create(SettingsPopup::Mode::GENERAL)->show(nullptr).
void showSettings();

// -> UserData::getInstance()->loadPkgs().
void loadPackageList();

// Game service: -> GooglePlayGame::getInstance() tryToSignIn(), _gpg && _gpg->IsAuthorized(),
// signIn(), signOut(), showAchievements().
void tryAutomaticSignIn();
bool isSignedIn();
void signIn();
void signOut();
void showAchievements();

// -> AdProbs::getInstance() (its first call starts the ad-settings download).
void touchAdSettings();

// The rewarded-video gate before large puzzles (AdProbs and GooglePlayAds): true when it took
// over and will call `open` itself after an earned reward. Until the ad services exist: false.
bool rewardedGate(int boardSide, engine::Node* screen, std::function<void()> open);

}  // namespace screenHooks
