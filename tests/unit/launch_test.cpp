// What answers a launch handed over by a later start, and the click's time
// its startup id carries.
#include "forms/Launch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qinvara::forms {
namespace {

TEST(LaunchAnswer, EachDisplayTakesItsOwnAndWaylandFallsBackToTheStartupId) {
    struct Case {
        Launch launch;
        LaunchDisplay display;
        std::string answer;
    };
    const Case cases[] = {
        {{"menu-1_TIME42", "token-7"}, LaunchDisplay::X11, "menu-1_TIME42"},
        {{"menu-1_TIME42", "token-7"}, LaunchDisplay::Wayland, "token-7"},
        {{"", "token-7"}, LaunchDisplay::X11, ""},  // a token means nothing to X11
        {{"token-in-the-old-variable", ""}, LaunchDisplay::Wayland, "token-in-the-old-variable"},
        {{"", ""}, LaunchDisplay::X11, ""},
        {{"", ""}, LaunchDisplay::Wayland, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LaunchAnswer(c.launch, c.display), c.answer)
            << c.launch.startupId << " / " << c.launch.activationToken;
    }
}

TEST(LaunchTime, ReadsTheTimeAtTheEndOfTheIdAndNothingElse) {
    struct Case {
        std::string id;
        std::uint32_t time;
    };
    const Case cases[] = {
        {"gtk-launch-4242-host-qinvara_TIME1234567", 1234567},
        {"host;1700000000;12;qinvara_TIME0", 0},
        {"_TIME4294967295", 4294967295U},      // the largest X time
        {"a_TIME4294967296", 0},               // past it: no time
        {"a_TIME99999999999999999999999", 0},  // far past it
        {"a_TIME1_TIME77", 77},                // the last mark counts
        {"a_TIME12b", 0},                      // not only digits
        {"a_TIME-5", 0},
        {"a_TIME", 0},
        {"a_TIME 5", 0},
        {"no-time-at-all", 0},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(LaunchTime(c.id), c.time) << c.id;
}

}  // namespace
}  // namespace qinvara::forms
