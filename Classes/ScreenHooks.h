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

// Game service: -> GooglePlayGame::getInstance() tryToSignIn(), _gpg && _gpg->IsAuthorized(),
// signIn(), signOut(), showAchievements().
void tryAutomaticSignIn();
bool isSignedIn();
void signIn();
void signOut();
void showAchievements();

}  // namespace screenHooks
