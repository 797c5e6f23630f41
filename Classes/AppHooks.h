#pragma once

#include <memory>

#include "platform/gpg/Gpg.h"

// The start-up's calls into screens and services that are built later. Each has exactly one call
// site in AppInit.cpp / AppDelegate.cpp; the owner of the named class fills its body in.
namespace appHooks {

// -> GooglePlayGame::getInstance()->_gpg = std::move(client) (the client stored before goes).
void storeGameServices(std::unique_ptr<gpg::GameServices> client);
// The client stored last (null when none or when the SDK gave none).
gpg::GameServices* gameServices();
// Main thread. -> GooglePlayGame::onAuthActionStarted / onAuthActionFinished.
void authActionStarted(gpg::AuthOperation op);
void authActionFinished(gpg::AuthOperation op, gpg::AuthStatus status);

// -> UserData::getInstance()->handleUrlScheme("") (reads and handles a pending launch link).
void handleUrlScheme();

}  // namespace appHooks
