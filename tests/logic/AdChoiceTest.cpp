// The engine-free ad and hint rules: the after-clear ad against the weights, the rewarded gate's
// interval, and the hint's priority table, badges and scales.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "Classes/AfterClearAd.h"
#include "Classes/Board.h"
#include "Classes/HintPicker.h"
#include "Classes/PuzzleSolution.h"
#include "Classes/RewardedGate.h"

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

TEST(RewardedGateTest, LargeBoardsWaitOncePerInterval) {
    const int64_t now = 1800000000;
    const struct {
        int side;
        int minSize;
        int interval;
        int64_t last;
        bool due;
    } cases[] = {
        {25, 30, 3600, 0, false},  // below the minimum side
        {30, 30, 3600, 0, true},   // never rewarded
        {30, 30, 3600, now - 3599, false},
        {30, 30, 3600, now - 3600, true},
        {20, 20, 0, now, true},           // no interval: every time
        {30, 30, 3600, now + 10, false},  // a stored time ahead of the clock
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.due, RewardedGate::isDue(c.side, c.minSize, c.interval, c.last, now))
            << c.side << " " << c.last;
}

TEST(RewardedGateTest, AStoredTimeThatIsNotADecimalNumberReadsAsZero) {
    EXPECT_EQ(1800000000, RewardedGate::parseTime("1800000000"));
    for (const char* text : {"", "-5", "12x", " 12", "99999999999999999999999", "1e9"})
        EXPECT_EQ(0, RewardedGate::parseTime(text)) << text;
}

std::shared_ptr<const PuzzleSolution> solutionOf(const std::vector<std::string>& rows) {
    return PuzzleSolution::fromBoard(Board::fromRows(rows));
}

std::vector<std::string> rows10(std::vector<std::string> top) {
    while (top.size() < 10) top.push_back("..........");
    return top;
}

TEST(HintPickerTest, EachBoardAndSolutionPairHasItsPriorityAndBadge) {
    const struct {
        int board;
        int solution;
        int priority;
    } cases[] = {
        {1, 0, 1}, {3, 1, 2}, {0, 1, 3}, {2, 1, 4}, {2, 0, 5},  // the table's rows
        {1, 1, 0}, {0, 0, 0}, {3, 0, 0},                        // agreeing cells
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.priority, HintPicker::priorityOf(c.board, c.solution)) << c.board << c.solution;
    EXPECT_STREQ("check_small.png", HintPicker::frameName(HintPicker::badgeOf(3)));
    for (int p : {1, 2, 4, 5})
        EXPECT_STREQ("badge_notice.png", HintPicker::frameName(HintPicker::badgeOf(p))) << p;
}

TEST(HintPickerTest, TheFirstNonEmptyPriorityListIsPickedFrom) {
    // Solution: the top row filled.
    auto solution = solutionOf(rows10({"##########"}));
    ASSERT_NE(nullptr, solution);
    const struct {
        std::vector<std::string> board;
        int priority;
    } cases[] = {
        // A wrong fill beats any number of missing cells.
        {rows10({"..........", "........#."}), 1},
        {rows10({"x?........"}), 2},
        {rows10({"##?#######", ".........?"}), 4},
        {rows10({"##########", "?........."}), 5},
        {rows10({"?........."}), 3},  // missing cells come before the marked one on the solution
    };
    for (const auto& c : cases) {
        const Board board = Board::fromRows(c.board);
        std::optional<HintPicker::Hint> hint =
            HintPicker::pick(board, *solution, nullptr, [](int) { return 0; });
        ASSERT_TRUE(hint) << c.board[0];
        EXPECT_EQ(c.priority, HintPicker::priorityOf(board.cell(hint->column, hint->row),
                                                     solution->cell(hint->column, hint->row)))
            << c.board[0];
    }
}

TEST(HintPickerTest, BadgedCellsAreNeverChosenAndTheDrawIndexesTheList) {
    auto solution = solutionOf(rows10({"#####....."}));
    const Board board(10);  // five missing cells, reading order
    std::set<std::pair<int, int>> badged;
    auto isBadged = [&badged](int c, int r) { return badged.count({c, r}) > 0; };
    for (int i = 0; i < 5; ++i) {
        // Always the last of what is left.
        std::optional<HintPicker::Hint> hint =
            HintPicker::pick(board, *solution, isBadged, [](int count) { return count - 1; });
        ASSERT_TRUE(hint);
        EXPECT_EQ(4 - i, hint->column);
        EXPECT_EQ(HintPicker::Badge::CHECK, hint->badge);
        EXPECT_FALSE(isBadged(hint->column, hint->row));
        badged.insert({hint->column, hint->row});
    }
    EXPECT_FALSE(HintPicker::pick(board, *solution, isBadged));
    EXPECT_FALSE(HintPicker::hasCandidate(board, *solution, isBadged));
    // A solved board has nothing to hint either.
    EXPECT_FALSE(HintPicker::hasCandidate(Board::fromRows(rows10({"#####xxxxx"})), *solution, nullptr));
    // A draw outside the list cannot reach past it.
    EXPECT_TRUE(HintPicker::pick(board, *solution, nullptr, [](int count) { return count + 7; }));
}

TEST(HintPickerTest, BadgesShrinkOnTheLargerBoards) {
    const std::pair<int, float> cases[] = {{30, 0.5f}, {29, 0.75f}, {25, 0.75f},
                                           {20, 1.f},  {15, 1.f},   {10, 1.f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(c.second, HintPicker::badgeScale(c.first)) << c.first;
}

}  // namespace
