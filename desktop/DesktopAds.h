#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "platform/ProtocolAds.h"

namespace engine {
class Node;
}

namespace desktop {

// How the desktop's house ads behave. They reach no network and track nobody; "no fill" makes
// every load come back without an ad, so the game's no-ad paths can be tried by hand.
struct HouseAdsOptions {
    bool fill = true;
    float loadDelay = 1.5f;   // seconds from a load request to its result
    float videoLength = 5.f;  // seconds a video counts down before it has been watched

    // PULO_ADS=off: no fill.
    static HouseAdsOptions fromEnvironment();
};

class HouseAdsView;

// What the two desktop ad plugins share. Results are queued and handed to the listener from the
// engine's scheduler, so they always arrive on the engine thread and never inside the game's own
// call. A banner sits at the bottom of the visible area; a fullscreen ad or video covers the game
// and takes the mouse and the keys while it is there (Escape closes it). The ads are engine nodes
// under the director's notification node, drawn after the running scene.
class HouseAdsPlugin : public platform::ProtocolAds {
public:
    ~HouseAdsPlugin() override;

    void setAdsListener(platform::AdsListener* listener) override { _listener = listener; }
    platform::AdsListener* getAdsListener() const override { return _listener; }

    bool isBannerVisible() const { return _bannerRequested && _bannerLoaded; }
    bool isFullscreenShowing() const { return _screen.open; }
    // Seconds the video still runs; 0 for a still ad and once the video has ended.
    float videoRemaining() const { return _screen.open ? _screen.remaining : 0.f; }
    bool isPaused() const { return _paused; }

    // Where to click, in design units (the centre of the banner, of the open ad's picture, of its
    // close button); Vec2::kZero when that is not on screen.
    engine::Vec2 bannerPoint() const;
    engine::Vec2 adPoint() const;
    engine::Vec2 closePoint() const;

    // The desktop loop draws a frame while this is true even when the game paused rendering, so
    // an ad that appears, counts down or goes away is seen. Each call uses up one frame asked for.
    static bool takeFrameRequest();

protected:
    explicit HouseAdsPlugin(const HouseAdsOptions& options, const char* logName);

    struct Screen {
        bool open = false;
        int kind = 0;           // the subclass's own number for the ad
        bool video = false;     // counts down before it is watched
        bool watched = false;   // a video that ran to its end
        float remaining = 0.f;  // of the video
        std::string title;
        std::string text;
    };

    // Runs `task` on the engine thread after `delay` seconds of unpaused time (0: at the next
    // scheduler pass).
    void later(float delay, std::function<void()> task);
    // Tells the listener at once (call from a task); without a listener the result is dropped.
    void report(int code, const std::string& msg);
    // Queues a result for the next scheduler pass.
    void reportLater(int code, const std::string& msg);

    void setBanner(bool requested, bool loaded);
    bool bannerRequested() const { return _bannerRequested; }
    bool bannerLoaded() const { return _bannerLoaded; }
    // False (with a log) while another ad is open.
    bool openScreen(const Screen& screen);
    void setPaused(bool paused) { _paused = paused; }

    const HouseAdsOptions& options() const { return _options; }
    const char* logName() const { return _logName; }

    // The player's doings. The screen is already closed when onScreenClosed runs.
    virtual void onBannerClicked() = 0;
    virtual void onAdClicked(const Screen& screen) = 0;
    virtual void onVideoEnded(const Screen& screen) = 0;
    virtual void onScreenClosed(const Screen& screen) = 0;

    // Makes the view (and the director's notification node) when there is none yet.
    void ensureView();

private:
    friend class HouseAdsView;

    struct Task {
        double due;
        uint64_t order;
        std::function<void()> run;
    };

    void tick(float dt);
    void pressBanner();
    void pressAd();
    void pressClose();
    void viewGone() { _view = nullptr; }

    HouseAdsOptions _options;
    const char* _logName;
    platform::AdsListener* _listener = nullptr;
    HouseAdsView* _view = nullptr;  // owned by the notification node
    std::vector<Task> _tasks;
    double _now = 0.0;
    uint64_t _nextOrder = 0;
    bool _paused = false;
    bool _bannerRequested = false;
    bool _bannerLoaded = false;
    Screen _screen;
};

// The desktop plugin "GooglePlayAds": a banner, a fullscreen ad and a rewarded video, each loaded
// after configuration and again after one was shown. Kinds by "AdmobType": "1" banner, "2"
// fullscreen, anything else rewarded. Results (the message begins with the kind's digit):
// 0 "<k>:Loaded" or "<k>:Request Error: No ad to show."; 1 "<k>:Shown"; 3 "3:Rewarded" when the
// video ran to its end; 2 "<k>:Closed"; 1000 "<k>:Clicked". spendPoints(-1) pauses everything
// (loads, the video) and spendPoints(-2) resumes.
class HouseAds : public HouseAdsPlugin {
public:
    explicit HouseAds(const HouseAdsOptions& options = HouseAdsOptions::fromEnvironment());

    void configDeveloperInfo(const platform::TAdsDeveloperInfo& info) override;
    void showAds(const platform::TAdsInfo& params, int position) override;
    void hideAds(const platform::TAdsInfo& params) override;
    void spendPoints(int points) override;

    bool isLoaded(int kind) const;

protected:
    void onBannerClicked() override;
    void onAdClicked(const Screen& screen) override;
    void onVideoEnded(const Screen& screen) override;
    void onScreenClosed(const Screen& screen) override;

private:
    static int kindOf(const platform::TAdsInfo& params);
    void load(int kind);

    bool _loaded[4] = {};
    bool _loading[4] = {};
};

// The desktop plugin "UnityAds": videos of the placements "video" (may be skipped) and
// "rewardedVideo". Results: 0 with the placement when one is ready (nothing without fill); 1
// with the placement when it is shown; 2 "COMPLETED:<placement>" after a full watch,
// "SKIPPED:<placement>" when closed before its end, "ERROR:<placement>" when a placement that
// is not ready (or unknown) is asked for; 1000 with the placement on a click.
class HouseVideoAds : public HouseAdsPlugin {
public:
    explicit HouseVideoAds(const HouseAdsOptions& options = HouseAdsOptions::fromEnvironment());

    void configDeveloperInfo(const platform::TAdsDeveloperInfo& info) override;
    void showAds(const platform::TAdsInfo& params, int position) override;
    void hideAds(const platform::TAdsInfo& params) override;
    void spendPoints(int points) override;

    bool isReady(const std::string& placement) const;

protected:
    void onBannerClicked() override {}
    void onAdClicked(const Screen& screen) override;
    void onVideoEnded(const Screen& screen) override;
    void onScreenClosed(const Screen& screen) override;

private:
    static const char* placementName(int kind);
    void load(int kind);

    bool _ready[2] = {};
    bool _loading[2] = {};
};

// Registers "GooglePlayAds" and "UnityAds" with the plugin manager; the options are read from the
// environment when a plugin loads. Tests may give their own (shorter delays and videos).
void registerHouseAds();
void registerHouseAds(const HouseAdsOptions& options);

}  // namespace desktop
