#pragma once

#include <functional>
#include <string>

namespace engine {
class Node;
class Scene;
}  // namespace engine

// The screens' calls into popups, screens and services that are built later. The owner of the
// named class fills the body in; once it exists, its callers call it directly and the hook goes.
namespace screenHooks {

// -> UserPuzzlesScene::createScene() / ShopScene::createScene() /
// WebViewScene::createScene(url, ignore-messages); null until they exist.
engine::Scene* createUserPuzzlesScene();
engine::Scene* createShopScene();
engine::Scene* createWebViewScene(const std::string& url);

// -> a HelpOverlay created, its onHidden set, show(nullptr); false when it cannot be created.
bool showHelpOverlay(std::function<void(bool ok)> onHidden);
// -> SettingsPopup::create(SettingsPopup::Mode::GENERAL)->show(nullptr).
void showSettings();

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
