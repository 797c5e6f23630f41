#include "Classes/AppHooks.h"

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

void handleUrlScheme() {}

}  // namespace appHooks
