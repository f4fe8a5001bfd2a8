// A page's request answers the user only shortly after the user's input.
#include <gtest/gtest.h>

#include <chrono>

#include "webview/UserGesture.h"

namespace qinvara::webview {
namespace {

using namespace std::chrono_literals;

// Every case measures from this one press; it sits apart from the clock's zero used below.
constexpr PageClock::time_point kPressed{100s};

TEST(UserGesture, ARequestAnswersTheUserOnlyWithinTheGestureTime) {
    // The cases show that kUserGestureTime itself still counts and one millisecond more does not.
    struct Case {
        const char* what;
        PageClock::duration after;
        bool follows;
    } const cases[] = {
        {"at once", 0ms, true},
        {"within the time", 400ms, true},
        {"at its very end", PageDialogs::kUserGestureTime, true},
        {"just after", PageDialogs::kUserGestureTime + 1ms, false},
        {"long after", 1min, false},
    };
    for (const Case& c : cases) {
        // A fresh gesture for each case, so no earlier input carries over.
        UserGesture gesture;
        gesture.Input(kPressed);
        EXPECT_EQ(gesture.Follows(kPressed + c.after), c.follows) << c.what;
    }
}

TEST(UserGesture, WithoutInputNothingAnswersTheUser) {
    const UserGesture gesture;
    // Even the clock's zero, which a default time point equals, does not count as an input.
    EXPECT_FALSE(gesture.Follows(PageClock::time_point{}));
    EXPECT_FALSE(gesture.Follows(kPressed));
}

// The time runs from the second press, 500 ms before the request, not from the first.
TEST(UserGesture, TheLatestInputCounts) {
    UserGesture gesture;
    gesture.Input(kPressed);
    gesture.Input(kPressed + 5s);
    EXPECT_TRUE(gesture.Follows(kPressed + 5s + 500ms));
}

}  // namespace
}  // namespace qinvara::webview
