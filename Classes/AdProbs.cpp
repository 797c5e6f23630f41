#include "Classes/AdProbs.h"

#include <cstdlib>
#include <ctime>
#include <memory>

#include "BuildSettings.h"
#include "Classes/Downloader.h"
#include "Classes/logic/AdSettings.h"
#include "Classes/logic/UrlOrigin.h"
#include "engine/base/Log.h"

namespace {

AdProbs*& instanceSlot() {
    static AdProbs* instance = nullptr;
    return instance;
}

// Download callbacks of an instance that tests dropped must not reach the next one.
std::shared_ptr<int>& generation() {
    static auto* gen = new std::shared_ptr<int>(std::make_shared<int>(0));  // lives to the process end
    return *gen;
}

}  // namespace

AdProbs* AdProbs::getInstance() {
    AdProbs*& instance = instanceSlot();
    if (!instance) {
        instance = new AdProbs();
        instance->parse();
        instance->refresh();
    }
    return instance;
}

void AdProbs::destroyInstance() {
    delete instanceSlot();
    instanceSlot() = nullptr;
    generation() = std::make_shared<int>(0);
}

AdProbs::AdProbs() {
    // The one place that seeds the generator: the title's animation, the hint choice and the
    // after-clear ad draw from it.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

void AdProbs::apply(const AdSettings& s) {
    if (s.fullscreenAdmob) _fullscreenAdmob = *s.fullscreenAdmob;
    if (s.fullscreenUnityadsVideo) _fullscreenUnityadsVideo = *s.fullscreenUnityadsVideo;
    if (s.fullscreenUnityadsRewardedVideo)
        _fullscreenUnityadsRewardedVideo = *s.fullscreenUnityadsRewardedVideo;
    if (s.rewardedMinSize) _rewardedMinSize = *s.rewardedMinSize;
    if (s.rewardedIntervalSec) _rewardedIntervalSec = *s.rewardedIntervalSec;
}

void AdProbs::parse() {
    AdSettings settings;
    if (AdSettings::readStored(settings) == AdSettings::Stored::OK) apply(settings);
}

void AdProbs::refresh() {
    std::weak_ptr<int> alive = generation();
    Downloader::getInstance()->download(Downloader::getServerUrl() + "/pulo/" + AdSettings::kFileName,
                                        [alive](bool, const std::shared_ptr<Downloader::Response>& response) {
                                            if (alive.expired() || !response) return;
                                            engine::log("ads.json download: %d", response->status);
                                            // 304: the stored copy is what was read at creation.
                                            if (response->status == 200) getInstance()->parse();
                                        });
}

std::string getBuiltInAppUrl() {
    const char* env = std::getenv("PULO_APP_URL");
    return (env && *env) ? env : PULO_APP_URL_DEFAULT;
}

std::string getAppUrl() {
    std::string builtIn = getBuiltInAppUrl();
    AdSettings settings;
    switch (AdSettings::readStored(settings)) {
        case AdSettings::Stored::MISSING:
        case AdSettings::Stored::NOT_OBJECT:  // logged by the reader
            return builtIn;
        case AdSettings::Stored::UNREADABLE:
            ENGINE_ASSERT(false, "ads.json data != nullptr");
            return builtIn;
        case AdSettings::Stored::OK:
            break;
    }
    if (!settings.appUrl) return builtIn;
    // A downloaded file may only move the pages within the maker's own hosts.
    if (!isOnTrustedHost(*settings.appUrl, {builtIn, Downloader::getServerUrl()})) {
        engine::log("app url from ads.json refused");
        return builtIn;
    }
    engine::log("app url from ads.json: %s", settings.appUrl->c_str());
    return *settings.appUrl;
}
