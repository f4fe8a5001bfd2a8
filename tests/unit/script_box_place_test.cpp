// Where the box of the hidden page's script dialogs stands.
#include <gtest/gtest.h>

#include "webview/ScriptBoxPlace.h"

namespace qinvara::webview {
namespace {

// The cases fit x = window x + window width − box width − kScriptBoxMargin and y = window y + 2 ×
// kScriptBoxMargin, with a margin of 24: the corner window gives 0 + 800 − 300 − 24 = 476 and 0 +
// 48 = 48. Nothing clamps the result, so the last row gives 100 + 300 − 500 − 24 = −124.
TEST(ScriptBoxPlace, TheBoxKeepsToTheWindowsTopRightCorner) {
    struct Case {
        const char* what;
        ScreenPoint window;
        int windowWidth;
        int boxWidth;
        ScreenPoint box;
    };
    const Case cases[] = {
        {"a window at the screen's corner", {0, 0}, 800, 300, {476, 48}},
        {"a window further in", {200, 150}, 640, 320, {496, 198}},
        {"a window on a monitor left of the primary", {-1280, 20}, 800, 300, {-804, 68}},
        {"a box as wide as the window", {100, 100}, 400, 400, {76, 148}},
        {"a box wider than the window starts left of it", {100, 100}, 300, 500, {-124, 148}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScriptBoxOrigin(c.window, c.windowWidth, c.boxWidth), c.box) << c.what;
    }
}

TEST(ScriptBoxPlace, TheBoxFollowsTheWindowsRightEdgeAndTopOnly) {
    // Each later check is measured against this one base point. Widening the window by 100 moves x
    // right by 100, widening the box by 50 moves x left by 50, and lowering the window by 30 moves
    // only y.
    const ScreenPoint at = ScriptBoxOrigin({100, 100}, 800, 300);
    EXPECT_EQ(ScriptBoxOrigin({100, 100}, 900, 300).x, at.x + 100) << "a wider window";
    EXPECT_EQ(ScriptBoxOrigin({100, 100}, 800, 350).x, at.x - 50) << "a wider box";
    EXPECT_EQ(ScriptBoxOrigin({100, 130}, 800, 300), (ScreenPoint{at.x, at.y + 30}))
        << "a lower window";
    EXPECT_EQ(at.x + 300 + kScriptBoxMargin, 100 + 800) << "a margin in from the right edge";
    EXPECT_EQ(at.y - 100, 2 * kScriptBoxMargin) << "two margins down from the top";
}

}  // namespace
}  // namespace qinvara::webview
