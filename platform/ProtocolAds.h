#pragma once

#include <map>
#include <string>

#include "platform/PluginProtocol.h"

namespace platform {

using TAdsDeveloperInfo = std::map<std::string, std::string>;
using TAdsInfo = std::map<std::string, std::string>;

class ProtocolAds;

// Receives an ad plugin's results, always on the engine thread.
class AdsListener {
public:
    enum ResultCode {
        LOADED = 0,     // an ad finished loading (the message tells whether it failed)
        SHOWN = 1,      // a full-screen ad is shown
        DISMISSED = 2,  // it was closed
        REWARDED = 3,   // the reward was earned
        CLICKED = 1000,
    };

    virtual ~AdsListener() = default;
    virtual void onAdsResult(int code, const char* msg) = 0;
    // Not used by the game.
    virtual void onPlayerGetPoints(ProtocolAds* /*plugin*/, int /*points*/) {}
};

// An ad network. The plugin loads each kind of ad after configuration and again after one was
// shown. The game sets the listener first, then configures.
class ProtocolAds : public PluginProtocol {
public:
    virtual void configDeveloperInfo(const TAdsDeveloperInfo& info) = 0;
    virtual void setAdsListener(AdsListener* listener) = 0;
    virtual AdsListener* getAdsListener() const = 0;
    virtual void showAds(const TAdsInfo& params, int position) = 0;
    virtual void hideAds(const TAdsInfo& params) = 0;
    virtual void spendPoints(int points) = 0;
};

}  // namespace platform
