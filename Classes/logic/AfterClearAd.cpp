/*
 * Picks the next ad by scaling a random number to the sum of the weights and seeing whose share it
 * falls in.
 */
#include "Classes/logic/AfterClearAd.h"

#include <cmath>
#include <cstdlib>

double AfterClearAd::cRandom() {
    return std::rand() / (RAND_MAX + 1.0);
}

float AfterClearAd::total(const Weights& w, int boardSize) {
    float total = w.admob;
    if (boardSize > 29) total += w.video + w.rewardedVideo;
    return total;
}

// With weights 1, 2 and 1, x = 2 is past admob's share but below 1 + 2, so the video is chosen; if
// it is not loaded, the choice moves on to the rewarded video, never back to admob.
AfterClearAd::Choice AfterClearAd::choose(float x, const Weights& w, const Loaded& loaded) {
    if (x < w.admob && loaded.admobFullscreen) return Choice::ADMOB_FULLSCREEN;
    if (x < w.admob + w.video && loaded.unityVideo) return Choice::UNITY_VIDEO;
    if (loaded.unityRewardedVideo) return Choice::UNITY_REWARDED_VIDEO;
    return Choice::NOTHING;
}

AfterClearAd::Choice AfterClearAd::choose(const Random& random, const Weights& w, int boardSize,
                                          const Loaded& loaded) {
    const double r = random ? random() : cRandom();
    const float sum = total(w, boardSize);
    float x = static_cast<float>(r * sum);
    // The generator's top values round up to the total in float; the draw stays below it.
    if (x >= sum && sum > 0) x = std::nextafter(sum, 0.f);
    return choose(x, w, loaded);
}
