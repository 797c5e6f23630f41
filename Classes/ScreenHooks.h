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
// The user-puzzles page's "make" message: -> DrawScene::createScene(size) replacing the running
// scene (a "cannot_show_puzzle" popup when null). Until the maker exists it is logged and ignored.
void openPuzzleMaker(int size);

// Game service: -> GooglePlayGame::getInstance() tryToSignIn(), _gpg && _gpg->IsAuthorized(),
// signIn(), signOut(), showAchievements().
void tryAutomaticSignIn();
bool isSignedIn();
void signIn();
void signOut();
void showAchievements();

}  // namespace screenHooks
