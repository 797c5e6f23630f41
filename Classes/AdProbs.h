#pragma once

#include <string>

struct AdSettings;

// The ad weights and limits from the ad settings file: the weights of the three fullscreen ads
// after a solved puzzle and the rewarded video's gate before large puzzles. The first call to
// getInstance seeds the C library's generator, reads the stored file and downloads a fresh copy
// once. Main thread only.
class AdProbs {
public:
    static AdProbs* getInstance();
    // Drops the instance; the next getInstance builds, reads and downloads again. For tests.
    static void destroyInstance();

    // Reads the stored copy into the fields; a missing or malformed file changes nothing.
    void parse();
    // Starts one download of the file; a 200 reads it again, anything else changes nothing.
    void refresh();
    // The keys the settings hold replace the fields; the others keep their values.
    void apply(const AdSettings& settings);

    float _fullscreenAdmob = 1.f;
    float _fullscreenUnityadsVideo = 0.f;
    float _fullscreenUnityadsRewardedVideo = 0.f;
    int _rewardedMinSize = 30;
    int _rewardedIntervalSec = 3600;

private:
    AdProbs();
};

// The base address of the maker's web pages (no trailing "/"): the stored ad settings' "app_url"
// when it is on one of the maker's hosts, else the built-in address ($PULO_APP_URL when set).
// Read at every call.
std::string getAppUrl();
// The built-in address alone.
std::string getBuiltInAppUrl();
