#pragma once

#include <functional>

// Which fullscreen ad follows a solved puzzle: a draw in [0, total) against the ad weights, the
// video weights counting only for 30-cell boards, then what is loaded. Engine-free.
struct AfterClearAd {
    enum class Choice { ADMOB_FULLSCREEN, UNITY_VIDEO, UNITY_REWARDED_VIDEO, NOTHING };

    struct Weights {
        float admob = 1.f;
        float video = 0.f;
        float rewardedVideo = 0.f;
    };
    struct Loaded {
        bool admobFullscreen = false;
        bool unityVideo = false;
        bool unityRewardedVideo = false;
    };

    // A number in [0, 1).
    using Random = std::function<double()>;
    // rand() / (RAND_MAX + 1.0), from the generator the ad weights seeded.
    static double cRandom();

    // The admob weight, plus the two video weights when the board side is above 29.
    static float total(const Weights& weights, int boardSize);
    // x in [0, total): the first that matches of admob (x below its weight), the video (x below
    // both weights), and the rewarded video whatever x is; each only when loaded.
    static Choice choose(float x, const Weights& weights, const Loaded& loaded);
    static Choice choose(const Random& random, const Weights& weights, int boardSize, const Loaded& loaded);
};
