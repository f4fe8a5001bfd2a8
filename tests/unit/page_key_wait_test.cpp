// Keys offered to a focused page: answered ones stay the page's, overdue
// ones go to the window once, and never twice.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "forms/PageKeyWait.h"
#include "keys/KeyCodes.h"

namespace qinvara::forms {
namespace {

using namespace std::chrono_literals;
using Event = PageKeyWait::KeyEvent;

const PageKeyWait::Clock::time_point t0{};
const Event kEsc{100, 9};
const Event kAltLeft{120, 113};
const KeyInput kEscInput{.virtualKey = vk::Escape, .modifiers = 0};
const KeyInput kAltLeftInput{.virtualKey = vk::Left, .modifiers = modifier::Alt};

TEST(PageKeyWait, AKeyThePageAnswersForStaysThePages) {
    PageKeyWait wait;
    wait.Offered(kEsc, kEscInput, t0);
    wait.Answered(kEsc);
    EXPECT_TRUE(wait.Overdue(t0 + 10s).empty());
    EXPECT_FALSE(wait.NextDeadline());
    // What the page left comes back as usual, after its answer.
    EXPECT_TRUE(wait.HandedBack(kEsc));
}

TEST(PageKeyWait, AKeyHandedBackInTimeGoesToTheWindowOnce) {
    PageKeyWait wait;
    wait.Offered(kEsc, kEscInput, t0);
    EXPECT_TRUE(wait.HandedBack(kEsc));
    EXPECT_TRUE(wait.Overdue(t0 + 10s).empty()) << "the window already had it";
}

TEST(PageKeyWait, AnUnansweredKeyGoesToTheWindowAfterItsWaitAndItsLateHandBackIsDropped) {
    PageKeyWait wait;
    wait.Offered(kEsc, kEscInput, t0);
    wait.Offered(kAltLeft, kAltLeftInput, t0 + 100ms);
    EXPECT_EQ(wait.NextDeadline(), t0 + PageKeyWait::kAnswerTime);
    EXPECT_TRUE(wait.Overdue(t0 + PageKeyWait::kAnswerTime - 1ms).empty());

    std::vector<KeyInput> overdue = wait.Overdue(t0 + PageKeyWait::kAnswerTime);
    ASSERT_EQ(overdue.size(), 1U);
    EXPECT_EQ(overdue[0].virtualKey, vk::Escape);
    EXPECT_TRUE(overdue[0].leftByBrowser) << "the window's rules apply to it";
    EXPECT_EQ(wait.NextDeadline(), t0 + 100ms + PageKeyWait::kAnswerTime);

    overdue = wait.Overdue(t0 + 5s);
    ASSERT_EQ(overdue.size(), 1U);
    EXPECT_EQ(overdue[0].virtualKey, vk::Left);
    EXPECT_EQ(overdue[0].modifiers, modifier::Alt);
    EXPECT_TRUE(wait.Overdue(t0 + 10s).empty()) << "each key is given once";

    // The page wakes up and leaves both keys: the window has had them.
    EXPECT_FALSE(wait.HandedBack(kEsc));
    EXPECT_FALSE(wait.HandedBack(kAltLeft));
    // The same key pressed anew is a new key.
    const Event again{300, 9};
    EXPECT_TRUE(wait.HandedBack(again));
}

TEST(PageKeyWait, TheWaitIsShortEnoughForTheWindowToAnswerWithinASecond) {
    EXPECT_LT(PageKeyWait::kAnswerTime, 1s);
    EXPECT_GE(PageKeyWait::kAnswerTime, 300ms) << "a busy page that answers keeps its keys";
}

}  // namespace
}  // namespace qinvara::forms
