#pragma once

#include <map>
#include <string>
#include <thread>

#include "Classes/AdsInterface.h"
#include "platform/ProtocolAds.h"

// The video provider over the plugin "UnityAds": a video (placement "video") and a rewarded
// video (placement "rewardedVideo", every type other than VIDEO), shown after a solved puzzle.
// Each dismissal ends with the custom event "kAdsDismissed". Created at launch, never destroyed.
class UnityAds : public platform::AdsListener, public AdsInterface {
public:
    static UnityAds* getInstance();
    // Drops the instance (the plugin stays loaded). For tests.
    static void destroyInstance();

    void onAdsResult(int code, const char* msg) override;
    void showAds(AdType type) override;
    bool isAdsReceived(AdType type) const override;

    const std::map<std::string, std::string>& getDeveloperInfo() const { return _devInfo; }

private:
    UnityAds();
    ~UnityAds() override;
    void init();

    platform::ProtocolAds* _unityAds = nullptr;
    bool _adsReceived[4] = {};
    std::map<std::string, std::string> _devInfo;
    std::thread::id _engineThread;
};
