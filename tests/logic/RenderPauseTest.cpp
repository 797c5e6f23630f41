// The render pause's count and its pending raise, as the play screen and the maker drive them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/logic/RenderPause.h"

namespace {

// A script of steps: 'p' pause, 'r' resume, 'L' leave, 'R' reset, 'f' the raise started by the
// latest pause that returned true fires its check.
struct Case {
    const char* name;
    bool batterySaving;
    std::string steps;
    int count;
    bool raised;  // the last 'f' raised the flag
};

TEST(RenderPauseTest, CountAndRaiseFollowTheSteps) {
    const std::vector<Case> cases = {
        {"enter then idle raises", true, "pf", 1, true},
        {"battery saving off still counts, never raises", false, "pf", 1, false},
        {"touch within the delay cancels", true, "prf", 0, false},
        {"touch and release within the delay: only the newer raise fires", true, "prpf", 1, true},
        {"nested reasons: the inner pause starts no raise", true, "pprf", 1, true},
        {"leaving drops the pending raise", true, "pLf", 1, false},
        {"pauses after leaving raise nothing", true, "Lp", 1, false},
        {"reset after leaving counts afresh", true, "pLRpf", 1, true},
    };
    for (const Case& c : cases) {
        RenderPause rp;
        int token = -1;
        bool raised = false;
        for (char step : c.steps) {
            switch (step) {
                case 'p':
                    if (rp.pause(c.batterySaving)) token = rp.raiseToken();
                    break;
                case 'r':
                    rp.resume();
                    break;
                case 'L':
                    rp.leave();
                    break;
                case 'R':
                    rp.reset();
                    break;
                case 'f':
                    raised = token >= 0 && rp.raiseDue(token);
                    break;
            }
        }
        EXPECT_EQ(c.count, rp.count()) << c.name;
        EXPECT_EQ(c.raised, raised) << c.name;
    }
}

TEST(RenderPauseTest, ResumeTellsWhenTheFlagComesDown) {
    RenderPause rp;
    EXPECT_TRUE(rp.pause(true));
    EXPECT_FALSE(rp.pause(true));
    EXPECT_FALSE(rp.resume());  // one reason left
    EXPECT_TRUE(rp.resume());   // none left: lower at once
    // A count below zero (a resume without its pause) comes back to zero before a raise starts.
    EXPECT_FALSE(rp.resume());
    EXPECT_FALSE(rp.pause(true));
    EXPECT_TRUE(rp.pause(true));
}

}  // namespace

TEST(RenderPauseTest, EveryLeaveAndResetBeginsANewStay) {
    RenderPause rp;
    const int first = rp.stay();
    rp.pause(true);
    EXPECT_EQ(first, rp.stay());  // counting does not change it
    rp.resume();
    EXPECT_EQ(first, rp.stay());
    rp.leave();
    const int left = rp.stay();
    EXPECT_NE(first, left);
    rp.reset();
    EXPECT_NE(left, rp.stay());
    EXPECT_NE(first, rp.stay());
}
