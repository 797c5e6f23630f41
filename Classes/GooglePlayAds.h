#pragma once

#include <functional>
#include <map>
#include <string>
#include <thread>

#include "Classes/AdsInterface.h"
#include "platform/ProtocolAds.h"

// The banner, interstitial and rewarded-video provider over the plugin "GooglePlayAds". It keeps
// one loaded flag per kind, logs clicks to analytics and hands a rewarded video's outcome to a
// one-shot callback on the main thread. Created at launch, never destroyed.
class GooglePlayAds : public platform::AdsListener, public AdsInterface {
public:
    // A rewarded video whose "shown" has not come this long after it was asked for is given up:
    // it counts as closed without the reward.
    static constexpr float kShowTimeout = 10.f;

    static GooglePlayAds* getInstance();
    // Drops the instance (the plugin stays loaded). For tests.
    static void destroyInstance();

    void onAdsResult(int code, const char* msg) override;
    void showAds(AdType type) override;
    bool isAdsReceived(AdType type) const override;
    void hideAds(AdType type);
    // The app goes to the background (true) or comes back (false).
    void onApplicationPaused(bool paused);

    // The banner of the play screen and the puzzle maker: shown on entering unless it already is,
    // hidden on leaving.
    void showBanner();
    void hideBanner();

    bool isBannerShown() const { return _bannerShown; }
    bool isFullscreenShowing() const { return _fullscreenShowing; }
    bool isRewardedShowing() const { return _rewardedShowing; }
    bool isRewardedPending() const { return _rewardedPending; }
    // The developer information the plugin was configured with.
    const std::map<std::string, std::string>& getDeveloperInfo() const { return _devInfo; }

    // Set just before showAds(REWARDED); runs once on the main thread after the video closed (or
    // could not be shown), with true only when the reward was earned; then emptied.
    std::function<void(bool)> rewardedCallback;

private:
    GooglePlayAds();
    ~GooglePlayAds() override;
    void init();
    // Posts the callback's run to the next frame.
    void deliverReward();
    void showTimedOut();

    platform::ProtocolAds* _admob = nullptr;
    bool _bannerShown = false;
    bool _fullscreenShowing = false;
    bool _rewardedShowing = false;
    bool _adsReceived[4] = {};
    bool _rewardEarned = false;
    // A rewarded video was asked for and neither shown nor given up yet.
    bool _rewardedPending = false;
    std::map<std::string, std::string> _devInfo;
    std::thread::id _engineThread;
};
