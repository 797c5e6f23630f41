// The after-clear ad against the weights.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Classes/logic/AfterClearAd.h"

namespace {

using Choice = AfterClearAd::Choice;

TEST(AfterClearAdTest, TheDrawIsScaledByTheWeightsAndTheFirstLoadedMatchWins) {
    const AfterClearAd::Loaded all{true, true, true};
    const AfterClearAd::Loaded videosOnly{false, true, true};
    const AfterClearAd::Loaded rewardedOnly{false, false, true};
    const AfterClearAd::Loaded none{};
    const struct {
        AfterClearAd::Weights weights;
        int side;
        double draw;
        AfterClearAd::Loaded loaded;
        Choice expected;
    } cases[] = {
        // Defaults: every clear of any size that has an interstitial shows it.
        {{1, 0, 0}, 10, 0.0, all, Choice::ADMOB_FULLSCREEN},
        {{1, 0, 0}, 30, 0.999, all, Choice::ADMOB_FULLSCREEN},
        // The video weights widen the draw only for 30-cell boards.
        {{1, 1, 1}, 25, 0.9, all, Choice::ADMOB_FULLSCREEN},
        {{1, 1, 1}, 30, 0.2, all, Choice::ADMOB_FULLSCREEN},
        {{1, 1, 1}, 30, 0.5, all, Choice::UNITY_VIDEO},
        {{1, 1, 1}, 30, 0.9, all, Choice::UNITY_REWARDED_VIDEO},
        // Without an interstitial the draw falls through to the videos, even below 30.
        {{1, 0, 0}, 10, 0.3, videosOnly, Choice::UNITY_VIDEO},
        {{1, 0, 0}, 10, 0.3, rewardedOnly, Choice::UNITY_REWARDED_VIDEO},
        {{0, 0, 0}, 10, 0.3, all, Choice::UNITY_REWARDED_VIDEO},
        {{1, 1, 1}, 30, 0.1, none, Choice::NOTHING},
        {{0, 0, 0}, 30, 0.5, AfterClearAd::Loaded{true, true, false}, Choice::NOTHING},
    };
    for (const auto& c : cases) {
        const double draw = c.draw;
        EXPECT_EQ(c.expected, AfterClearAd::choose([draw] { return draw; }, c.weights, c.side, c.loaded))
            << c.side << " " << c.draw;
    }
}

// The generator's top values, scaled by the total in float, must not round up to the total and
// fall through to the next kind of ad.
TEST(AfterClearAdTest, TheTopDrawsStayWithTheLastKindThatHasAWeight) {
    const struct {
        AfterClearAd::Weights weights;
        int side;
        AfterClearAd::Loaded loaded;
        Choice expected;
    } cases[] = {
        {{1, 0, 0}, 10, {true, false, false}, Choice::ADMOB_FULLSCREEN},
        {{0.7f, 0, 0}, 10, {true, true, true}, Choice::ADMOB_FULLSCREEN},
        {{1, 0, 5}, 25, {true, true, true}, Choice::ADMOB_FULLSCREEN},
        {{1, 2, 0}, 30, {true, true, false}, Choice::UNITY_VIDEO},
    };
    for (const auto& c : cases) {
        for (int k = 0; k < 200; ++k) {
            const double draw = (RAND_MAX - k) / (RAND_MAX + 1.0);
            ASSERT_EQ(c.expected, AfterClearAd::choose([draw] { return draw; }, c.weights, c.side, c.loaded))
                << c.weights.admob << " " << c.side << " " << k;
        }
    }
}

TEST(AfterClearAdTest, TheCLibraryDrawStaysBelowOne) {
    EXPECT_FLOAT_EQ(3.f, AfterClearAd::total({1, 1, 1}, 30));
    EXPECT_FLOAT_EQ(1.f, AfterClearAd::total({1, 1, 1}, 29));
    for (int i = 0; i < 1000; ++i) {
        const double r = AfterClearAd::cRandom();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

}  // namespace
