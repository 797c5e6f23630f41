/*
 * Connects the video ad plugin to the game: it loads the plugin, hands it the game id and keeps a
 * ready flag for each of two placements. A LOADED result raises a flag, isAdsReceived reads it,
 * and showAds lowers it before asking the plugin to show. A DISMISSED result goes to analytics and
 * then out as the event that ends the ad step. Results from other threads are queued to the thread
 * that built the instance, so one thread writes the flags after a result.
 */
#include "Classes/UnityAds.h"

#include "BuildSettings.h"
#include "Classes/GoogleAnalytics.h"
#include "Classes/MessageQueue.h"
#include "Classes/ResultPopup.h"
#include "Classes/logic/AdSettings.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/base/Log.h"
#include "platform/PluginManager.h"

namespace {

constexpr int kCentre = 0;  // the plugin layer's centre position

// Returns the pointer by reference, so getInstance can fill the slot and destroyInstance can empty
// it.
UnityAds*& instanceSlot() {
    static UnityAds* instance = nullptr;
    return instance;
}

}  // namespace

UnityAds* UnityAds::getInstance() {
    UnityAds*& instance = instanceSlot();
    if (!instance) {
        instance = new UnityAds();
        instance->init();
    }
    return instance;
}

void UnityAds::destroyInstance() {
    delete instanceSlot();
    instanceSlot() = nullptr;
}

// The thread of the first getInstance call becomes the one that handles results. It has to be the
// thread that runs MessageQueue's tasks, or onAdsResult would keep queueing itself again.
UnityAds::UnityAds() : _engineThread(std::this_thread::get_id()) {}

UnityAds::~UnityAds() {
    // The plugin outlives this object and would be left with a dangling listener. A listener that
    // someone else has set since then is kept.
    if (_unityAds && _unityAds->getAdsListener() == this) _unityAds->setAdsListener(nullptr);
}

void UnityAds::init() {
    _devInfo = {{"GameID", PULO_VIDEO_GAME_ID}};
    // The copy an earlier run left: this run's download arrives after the plugin is configured.
    AdSettings settings;
    // The stored id replaces the built-in one when the file reads well, names an id and that id is
    // accepted; otherwise the built-in id stays.
    if (AdSettings::readStored(settings) == AdSettings::Stored::OK && settings.unityadsGameId) {
        if (AdSettings::isAcceptedId(*settings.unityadsGameId)) {
            _devInfo["GameID"] = *settings.unityadsGameId;
        } else {
            engine::log("ads.json: GameID refused");
        }
    }
    _unityAds =
        dynamic_cast<platform::ProtocolAds*>(platform::PluginManager::getInstance()->loadPlugin("UnityAds"));
    if (!_unityAds) {
        ENGINE_ASSERT(false, "_unityAds != nullptr");
        return;
    }
    // Set before the configuration, so a result reported while the plugin is being configured
    // already has a listener.
    _unityAds->setAdsListener(this);
    _unityAds->configDeveloperInfo(_devInfo);
}

bool UnityAds::isAdsReceived(AdType type) const {
    const int i = static_cast<int>(type);
    // The type check comes first and keeps the index inside the array. Types other than these two
    // read as not ready, although showAds would map them to the rewarded placement.
    return (i == VIDEO || i == REWARDED_VIDEO) && _adsReceived[i];
}

void UnityAds::showAds(AdType type) {
    // Every type but the plain video is the rewarded placement.
    const int index = type == VIDEO ? VIDEO : REWARDED_VIDEO;
    // Lowered before the show, so one loaded ad is not offered twice; the next LOADED result
    // raises it again.
    _adsReceived[index] = false;
    if (!_unityAds) {
        // Nothing can show it: the after-clear step still has to end.
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
            ResultPopup::kAdsDismissed);
        return;
    }
    _unityAds->showAds({{"PlacementID", index == VIDEO ? "video" : "rewardedVideo"}}, kCentre);
}

void UnityAds::onAdsResult(int code, const char* msg) {
    // Copied because the queued call runs later, when the caller's buffer may be gone. Null
    // becomes an empty message.
    const std::string message = msg ? msg : "";
    if (std::this_thread::get_id() != _engineThread) {
        // The plugin layer promises the engine thread; a result from elsewhere is moved there.
        MessageQueue::getInstance()->runOnMainThread(
            [this, code, message] { onAdsResult(code, message.c_str()); });
        return;
    }
    engine::log("UnityAds code: %d msg: %s", code, message.c_str());
    // An empty message gives '\0', which matches none of the letters tested below.
    const char first = message.empty() ? '\0' : message[0];
    switch (code) {
        case LOADED:
            if (first == 'v') _adsReceived[VIDEO] = true;
            if (first == 'r') _adsReceived[REWARDED_VIDEO] = true;
            break;
        case SHOWN:
            GoogleAnalytics::getInstance()->logEvent("UnityAds:Shown", {{"type", message}});
            break;
        case DISMISSED: {
            // "Completed:video" logs "UnityAds:Completed" with type "video"; without a colon the
            // whole message is the type.
            const auto colon = message.find(':');
            const std::string type = colon == std::string::npos ? message : message.substr(colon + 1);
            const char* event = first == 'C'   ? "UnityAds:Completed"
                                : first == 'S' ? "UnityAds:Skipped"
                                : first == 'E' ? "UnityAds:Error"
                                               : nullptr;
            if (event) GoogleAnalytics::getInstance()->logEvent(event, {{"type", type}});
            // Sent even when the outcome letter is unknown and nothing was logged, so the game
            // does not wait for an ad that has closed.
            engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
                ResultPopup::kAdsDismissed);
            break;
        }
        default:
            break;
    }
}
