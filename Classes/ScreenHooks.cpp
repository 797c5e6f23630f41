#include "Classes/ScreenHooks.h"

#include "Classes/UserPuzzlesScene.h"
#include "Classes/WebViewScene.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace screenHooks {

engine::Scene* createUserPuzzlesScene() { return UserPuzzlesScene::createScene(); }
engine::Scene* createShopScene() { return nullptr; }
engine::Scene* createWebViewScene(const std::string& url) { return WebViewScene::createScene(url, nullptr); }


void tryAutomaticSignIn() {}
bool isSignedIn() { return false; }
void signIn() {}
void signOut() {}
void showAchievements() {}

}  // namespace screenHooks
