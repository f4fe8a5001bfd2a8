// How long a load may take before it shows, and before it gives up.
#include <gtest/gtest.h>

#include <chrono>

#include "webview/LoadWatch.h"

namespace qinvara::webview {
namespace {

using namespace std::chrono_literals;

// A zero time point on the watch's own clock; every test counts its times from it, so only the
// differences matter.
const LoadWatch::Clock::time_point t0{};

// Before Started the watch shows nothing. After Started it shows busy once kBusyAfter has passed,
// keeps showing after Answered while the page arrives, and stops only at Ended.
TEST(LoadWatch, AQuickLoadShowsNothingASlowOneShowsUntilItEnds) {
    LoadWatch watch;
    EXPECT_FALSE(watch.ShowsBusy(t0));
    watch.Started(t0);
    EXPECT_FALSE(watch.ShowsBusy(t0 + LoadWatch::kBusyAfter - 1ms));
    EXPECT_TRUE(watch.ShowsBusy(t0 + LoadWatch::kBusyAfter));
    watch.Answered();
    EXPECT_TRUE(watch.ShowsBusy(t0 + 2s)) << "the page is still arriving";
    watch.Ended();
    EXPECT_FALSE(watch.ShowsBusy(t0 + 3s));
    EXPECT_FALSE(watch.Loading());
}

// GivesUpAt is empty while no load runs and again once the load is answered. A second Started
// before any answer keeps the first start's time, so the give-up point stays at t0 plus
// kNoAnswerAfter.
TEST(LoadWatch, AnUnansweredLoadGivesUpWithinHalfAMinuteAnAnsweredOneNever) {
    LoadWatch watch;
    EXPECT_FALSE(watch.GivesUpAt());
    watch.Started(t0);
    watch.Started(t0 + 3s);  // a redirect: the time counts on
    ASSERT_TRUE(watch.GivesUpAt());
    EXPECT_EQ(*watch.GivesUpAt(), t0 + LoadWatch::kNoAnswerAfter);
    EXPECT_LE(LoadWatch::kNoAnswerAfter, 30s - 5s) << "with room for the page to show";
    EXPECT_GT(LoadWatch::kNoAnswerAfter, 10s) << "a name server's own retries come first";
    watch.Answered();
    EXPECT_FALSE(watch.GivesUpAt()) << "a slow page that has begun to arrive is left to arrive";
    watch.Ended();
    watch.Started(t0 + 60s);
    EXPECT_EQ(*watch.GivesUpAt(), t0 + 60s + LoadWatch::kNoAnswerAfter) << "a new load, a new time";
}

// A silent view gets the time-out page whether it is visible or not; a view that is neither
// visible nor silent gets no page.
TEST(LoadWatch, OnlyAPageSomeoneMayReadGetsTheTimeOutPage) {
    EXPECT_EQ(PageWhenNoAnswer({.visible = true, .silent = true}), LoadFailure::Timeout);
    EXPECT_EQ(PageWhenNoAnswer({.visible = false, .silent = true}), LoadFailure::Timeout);
    EXPECT_FALSE(PageWhenNoAnswer({.visible = false, .silent = false}));
}

}  // namespace
}  // namespace qinvara::webview
