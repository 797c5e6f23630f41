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

// Game service: -> GooglePlayGame::getInstance() tryToSignIn(), _gpg && _gpg->IsAuthorized(),
// signIn(), signOut(), showAchievements().
void tryAutomaticSignIn();
bool isSignedIn();
void signIn();
void signOut();
void showAchievements();

}  // namespace screenHooks
