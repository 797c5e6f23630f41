#include "Classes/ScreenHooks.h"

#include "engine/Log.h"
#include "engine/Scene.h"

namespace screenHooks {

void openPuzzleMaker(int size) { engine::log("make %d: the puzzle maker is not built yet", size); }

bool showHelpOverlay(std::function<void(bool ok)> /*onHidden*/) { return false; }
void showSettings() {}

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
