// Keys after a press into a page: held until the page takes the press, or
// for a moment at most.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "webview/PageKeyHold.h"

namespace qinvara::webview {
namespace {

using std::chrono::milliseconds;
using Clock = PageKeyHold::Clock;

// What happens, in order, at a time after the start.
struct Step {
    // Press is a press sent into the page, Taken is the page's report that it took one, and Key is
    // a key that comes after.
    enum class What { Press, Taken, Key } what;
    milliseconds at;
    // For a Key, expected says whether Holds keeps it. For a Taken, it says whether the report
    // lets the held keys go.
    bool expected;  // a key: held; a report: the keys held may go
};

struct HoldCase {
    const char* what;
    std::vector<Step> steps;
};

// In the cases, a hold lasts until every press has been taken, or until a second after the latest
// press. A key at 999ms is held, and one at 1000ms goes.
TEST(PageKeyHold, KeysWaitForTheirPressToBeTakenOrForAMomentAtMost) {
    using W = Step::What;
    const HoldCase cases[] = {
        {"a key with no press before it goes at once", {{W::Key, milliseconds(0), false}}},
        {"keys after a press wait until the page takes it",
         {{W::Press, milliseconds(0), false},
          {W::Key, milliseconds(5), true},
          {W::Key, milliseconds(10), true},
          {W::Taken, milliseconds(200), true},
          {W::Key, milliseconds(210), false}}},
        {"a press taken before any key holds nothing",
         {{W::Press, milliseconds(0), false},
          {W::Taken, milliseconds(3), true},
          {W::Key, milliseconds(5), false}}},
        {"two presses: the keys wait for both",
         {{W::Press, milliseconds(0), false},
          {W::Press, milliseconds(50), false},
          {W::Key, milliseconds(60), true},
          {W::Taken, milliseconds(100), false},
          {W::Key, milliseconds(110), true},
          {W::Taken, milliseconds(120), true},
          {W::Key, milliseconds(130), false}}},
        {"a press never reported holds keys for a second at most",
         {{W::Press, milliseconds(0), false},
          {W::Key, milliseconds(999), true},
          {W::Key, milliseconds(1000), false},
          {W::Key, milliseconds(1001), false}}},
        {"a late report of a forgotten press frees nothing more",
         {{W::Press, milliseconds(0), false},
          {W::Key, milliseconds(1500), false},
          {W::Taken, milliseconds(1600), true},
          {W::Key, milliseconds(1700), false}}},
        {"a later press starts its own moment",
         {{W::Press, milliseconds(0), false},
          {W::Press, milliseconds(900), false},
          {W::Key, milliseconds(1500), true},
          {W::Key, milliseconds(1900), false}}},
    };
    // Each case runs on a fresh hold, with times measured from the clock's start.
    for (const HoldCase& c : cases) {
        PageKeyHold hold;
        const Clock::time_point start{};
        int index = 0;
        for (const Step& step : c.steps) {
            const Clock::time_point now = start + step.at;
            switch (step.what) {
                case W::Press:
                    hold.Pressed(now);
                    break;
                case W::Taken:
                    // Taken returns true only when no press is left outstanding. With two presses,
                    // the first report returns false.
                    EXPECT_EQ(hold.Taken(), step.expected) << c.what << ", step " << index;
                    break;
                case W::Key:
                    EXPECT_EQ(hold.Holds(now), step.expected) << c.what << ", step " << index;
                    break;
            }
            ++index;
        }
    }
}

// Until gives the time the keys go without the page's word: kMostHold after the latest press. It
// is nullopt when no press is outstanding.
TEST(PageKeyHold, TellsWhenTheKeysGoWithoutThePagesWord) {
    PageKeyHold hold;
    const Clock::time_point start{};
    EXPECT_EQ(hold.Until(), std::nullopt);
    hold.Pressed(start);
    EXPECT_EQ(hold.Until(), start + PageKeyHold::kMostHold);
    hold.Pressed(start + milliseconds(300));
    EXPECT_EQ(hold.Until(), start + milliseconds(300) + PageKeyHold::kMostHold);
    // Two reports are needed for the two presses before Until clears.
    hold.Taken();
    hold.Taken();
    EXPECT_EQ(hold.Until(), std::nullopt);
}

}  // namespace
}  // namespace qinvara::webview
