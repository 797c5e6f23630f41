#include "Classes/AppHooks.h"

#include "Classes/GameScene.h"
#include "Classes/MyResources.h"
#include "Classes/TitleScene.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace appHooks {

namespace {

std::unique_ptr<gpg::GameServices>& heldClient() {
    static auto* client = new std::unique_ptr<gpg::GameServices>();  // lives to the process end
    return *client;
}

}  // namespace

void storeGameServices(std::unique_ptr<gpg::GameServices> client) { heldClient() = std::move(client); }

gpg::GameServices* gameServices() { return heldClient().get(); }

void authActionStarted(gpg::AuthOperation /*op*/) {}

void authActionFinished(gpg::AuthOperation /*op*/, gpg::AuthStatus /*status*/) {}

void loadResources() { MyResources::getInstance(); }

engine::Scene* createFirstScene() { return TitleScene::createScene(); }

void handleUrlScheme() {}

bool pauseIfGameScene(engine::Node* child) {
    auto* game = dynamic_cast<GameScene*>(child);
    if (!game) return false;
    game->pause(true);
    return true;
}

bool resumeIfGameScene(engine::Node* child) {
    auto* game = dynamic_cast<GameScene*>(child);
    if (!game) return false;
    game->resume(true);
    return true;
}

}  // namespace appHooks
