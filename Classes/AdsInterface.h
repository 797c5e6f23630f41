#pragma once

// What both ad providers offer: show an ad of a kind, and tell whether one is loaded. The values
// are slots whose meaning belongs to each provider; 0 is never used.
class AdsInterface {
public:
    enum AdType : int {
        BANNER = 1,          // GooglePlayAds
        FULLSCREEN = 2,      // GooglePlayAds
        REWARDED = 3,        // GooglePlayAds
        VIDEO = 1,           // UnityAds
        REWARDED_VIDEO = 2,  // UnityAds
    };

    virtual void showAds(AdType type) = 0;
    virtual bool isAdsReceived(AdType type) const = 0;

protected:
    ~AdsInterface() = default;
};
