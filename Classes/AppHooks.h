#pragma once

// The start-up's calls into screens and services that are built later. Each has exactly one call
// site in AppInit.cpp / AppDelegate.cpp; the owner of the named class fills its body in.
namespace appHooks {

// -> GooglePlayAds::getInstance(), UnityAds::getInstance() (before the analytics service).
void createAdServices();

}  // namespace appHooks
