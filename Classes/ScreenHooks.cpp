/*
 * Empty bodies for the game service hooks; isSignedIn always answers false.
 */
#include "Classes/ScreenHooks.h"

#include "engine/Log.h"
#include "engine/Scene.h"

namespace screenHooks {

void tryAutomaticSignIn() {}
bool isSignedIn() { return false; }
void signIn() {}
void signOut() {}
void showAchievements() {}

}  // namespace screenHooks
