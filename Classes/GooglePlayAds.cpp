/*
 * Passes show and hide requests to the ad plugin and turns the result codes it reports back into
 * state flags and one reward callback. Results are moved to the engine thread before they touch a
 * flag. For a rewarded video, the timeout armed by the request runs against the shown and
 * dismissed results. A close and a timeout both end in deliverReward, which runs the callback from
 * the main-thread queue.
 */
#include "Classes/GooglePlayAds.h"

#include <cstring>

#include "BuildSettings.h"
#include "Classes/GoogleAnalytics.h"
#include "Classes/MessageQueue.h"
#include "Classes/UserData.h"
#include "Classes/logic/AdSettings.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/base/Log.h"
#include "platform/PluginManager.h"

namespace {

constexpr const char* kTimeoutKey = "rewardedShowTimeout";
constexpr int kBottom = 4;  // the plugin layer's bottom position

// Returns the pointer by reference so that destroyInstance can reset it; the next getInstance then
// builds a new object.
GooglePlayAds*& instanceSlot() {
    static GooglePlayAds* instance = nullptr;
    return instance;
}

// The digits match the ones onAdsResult reads from the start of a message: 1 banner, 2 fullscreen,
// 3 rewarded.
platform::TAdsInfo paramsFor(AdsInterface::AdType type) {
    switch (type) {
        case AdsInterface::BANNER:
            return {{"AdmobType", "1"}, {"AdmobSizeEnum", "1"}};
        case AdsInterface::FULLSCREEN:
            return {{"AdmobType", "2"}};
        default:
            return {{"AdmobType", "3"}};
    }
}

const char* kindName(char kind) {
    switch (kind) {
        case '1':
            return "banner";
        case '2':
            return "fullscreen";
        default:
            return "rewarded";
    }
}

}  // namespace

GooglePlayAds* GooglePlayAds::getInstance() {
    GooglePlayAds*& instance = instanceSlot();
    if (!instance) {
        // The slot is filled before init runs, so a getInstance call made during init finds this
        // object instead of building a second one.
        instance = new GooglePlayAds();
        instance->init();
    }
    return instance;
}

void GooglePlayAds::destroyInstance() {
    delete instanceSlot();
    instanceSlot() = nullptr;
}

GooglePlayAds::GooglePlayAds() : _engineThread(std::this_thread::get_id()) {}

GooglePlayAds::~GooglePlayAds() {
    // The plugin stays loaded after this object goes, so it must not keep a pointer to it. A
    // listener set by someone else is left alone.
    if (_admob && _admob->getAdsListener() == this) _admob->setAdsListener(nullptr);
    engine::Director::getInstance()->getScheduler()->unschedule(kTimeoutKey, this);
}

void GooglePlayAds::init() {
    _devInfo = {{"AdmobID", PULO_ADMOB_BANNER_ID},
                {"FullScreenID", PULO_ADMOB_FULLSCREEN_ID},
                {"RewardedID", PULO_ADMOB_REWARDED_ID}};
    // The copy an earlier run left: this run's download arrives after the plugin is configured.
    AdSettings settings;
    if (AdSettings::readStored(settings) == AdSettings::Stored::OK) {
        const std::pair<const std::optional<std::string>*, const char*> ids[] = {
            {&settings.bannerAdmobUnitId, "AdmobID"}, {&settings.fullscreenAdmobUnitId, "FullScreenID"}};
        for (const auto& id : ids) {
            // Each id is decided alone: an absent or refused one leaves the build's id in place.
            if (!*id.first) continue;
            if (AdSettings::isAcceptedId(**id.first)) {
                _devInfo[id.second] = **id.first;
            } else {
                engine::log("ads.json: %s refused", id.second);
            }
        }
    }
    _admob = dynamic_cast<platform::ProtocolAds*>(
        platform::PluginManager::getInstance()->loadPlugin("GooglePlayAds"));
    if (!_admob) {
        ENGINE_ASSERT(false, "_admob != NULL");
        return;
    }
    // Listening first: a plugin may report its first loads while it is being configured.
    _admob->setAdsListener(this);
    _admob->configDeveloperInfo(_devInfo);
}

bool GooglePlayAds::isAdsReceived(AdType type) const {
    const int i = static_cast<int>(type);
    // Index 0 is never reported, and the range test keeps other enum values from reading outside
    // the array.
    return i >= 1 && i <= 3 && _adsReceived[i];
}

void GooglePlayAds::showAds(AdType type) {
    const platform::TAdsInfo params = paramsFor(type);
    if (type == BANNER) {
        _bannerShown = true;
    } else if (type == FULLSCREEN) {
        // The request uses up the loaded flag, so isAdsReceived stays false until another
        // successful load.
        _adsReceived[FULLSCREEN] = false;
    } else {
        _adsReceived[AdsInterface::REWARDED] = false;
        // A fresh video: an earlier one's reward does not carry over, and one that never shows
        // is given up after a while.
        _rewardEarned = false;
        _rewardedPending = true;
        // Armed before the plugin is called, so a SHOWN result that arrives during that call finds
        // the timer and cancels it.
        engine::Director::getInstance()->getScheduler()->schedule([this](float) { showTimedOut(); }, this,
                                                                  0.f, 0, kShowTimeout, false, kTimeoutKey);
    }
    if (!_admob) {
        // The callback still gets its false, without the ten-second wait.
        if (_rewardedPending) showTimedOut();  // nothing can show it
        return;
    }
    _admob->showAds(params, kBottom);
}

void GooglePlayAds::hideAds(AdType type) {
    if (type == BANNER) _bannerShown = false;
    if (_admob) _admob->hideAds(paramsFor(type));
}

void GooglePlayAds::showBanner() {
    if (!_bannerShown) showAds(BANNER);
}

void GooglePlayAds::hideBanner() {
    hideAds(BANNER);
}

void GooglePlayAds::onApplicationPaused(bool paused) {
    // The plugin is told of the change through spendPoints, -1 on pause and -2 on return. Clearing
    // the flag on pause makes the next showBanner ask for the banner again.
    if (_admob) _admob->spendPoints(paused ? -1 : -2);
    if (paused) _bannerShown = false;
}

void GooglePlayAds::showTimedOut() {
    engine::Director::getInstance()->getScheduler()->unschedule(kTimeoutKey, this);
    // A video that was shown or closed has already cleared the flag, so a late timeout delivers
    // nothing.
    if (!_rewardedPending) return;
    engine::log("AdMob rewarded: not shown, given up");
    _rewardedPending = false;
    _rewardEarned = false;
    deliverReward();
}

void GooglePlayAds::deliverReward() {
    if (!rewardedCallback) return;
    // The flag is read when the closure runs, not when it is posted, so a REWARDED result that
    // lands between the close and the run still counts.
    MessageQueue::getInstance()->runOnMainThread([this] {
        // A second close posts a second run: the first one empties the callback for both.
        std::function<void(bool)> callback = std::move(rewardedCallback);
        // Emptied before the call, so the callback may set a new rewardedCallback for the next
        // video without losing it.
        rewardedCallback = nullptr;
        if (callback) callback(_rewardEarned);
    });
}

void GooglePlayAds::onAdsResult(int code, const char* msg) {
    // The posted closure below needs its own copy of the text, and a null message becomes an empty
    // one.
    const std::string message = msg ? msg : "";
    if (std::this_thread::get_id() != _engineThread) {
        // The plugin layer promises the engine thread; a result from elsewhere is moved there.
        MessageQueue::getInstance()->runOnMainThread(
            [this, code, message] { onAdsResult(code, message.c_str()); });
        return;
    }
    engine::log("AdMob code: %d msg: %s", code, message.c_str());
    // An empty message gives '\0', which SHOWN and DISMISSED ignore, while LOADED and CLICKED
    // count it as rewarded.
    const char kind = message.empty() ? '\0' : message[0];
    switch (code) {
        case LOADED: {
            // Failed loads arrive under the same code as successful ones and differ only in this
            // text.
            const bool loaded = message.find("Request Error: No ad to show.") == std::string::npos;
            const int index = kind == '1' ? 1 : kind == '2' ? 2 : 3;
            _adsReceived[index] = loaded;
            engine::log("AdMob '%s' load: %s",
                        index == 1   ? "banner"
                        : index == 2 ? "interstitial"
                                     : "rewarded",
                        loaded ? "success" : "failed");
            break;
        }
        case SHOWN:
            if (kind == '2') {
                _fullscreenShowing = true;
            } else if (kind == '3') {
                _rewardedShowing = true;
                _rewardEarned = false;
                // Shown: its close is awaited however long it runs.
                _rewardedPending = false;
                engine::Director::getInstance()->getScheduler()->unschedule(kTimeoutKey, this);
            }
            break;
        case DISMISSED:
            if (kind == '2') {
                _fullscreenShowing = false;
            } else if (kind == '3') {
                _rewardedShowing = false;
                // A close ends the wait as well, for a video whose SHOWN result never came.
                _rewardedPending = false;
                engine::Director::getInstance()->getScheduler()->unschedule(kTimeoutKey, this);
                deliverReward();
            }
            break;
        case platform::AdsListener::REWARDED:
            // Only noted here; the close delivers it. SHOWN, REWARDED, DISMISSED gives the
            // callback true, and SHOWN, DISMISSED gives it false.
            _rewardEarned = true;
            break;
        case CLICKED: {
            std::map<std::string, std::string> params = {{"type", kindName(kind)}};
            UserData::getInstance()->makeBoardSizeparam(&params);
            const char* event = kind == '1'   ? "AdMob:ClickBanner"
                                : kind == '2' ? "AdMob:ClickFullscreen"
                                              : "AdMob:ClickRewarded";
            GoogleAnalytics::getInstance()->logEvent(event, params);
            break;
        }
        default:
            break;
    }
}
