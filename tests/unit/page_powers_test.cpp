// What a view's pages may do beyond showing themselves, by who sees the view.
#include <gtest/gtest.h>

#include "tests/unit/view_states.h"
#include "webview/PagePowers.h"

namespace qinvara::webview {
namespace {

// One expectation: whether PageMay lets a page in the given view use the given power.
struct PowerCase {
    const char* what;
    PagePower power;
    ViewState view;
    bool may;
};

// Downloads hang on being on screen alone. The visible results may download although they are
// silent; the hidden results and the counter page may not, silent or not. A default-built
// ViewState is refused too.
TEST(PagePowers, OnlyAViewOnTheScreenDownloads) {
    const PowerCase cases[] = {
        {"the results", PagePower::Download, kResults, true},
        {"a page's window", PagePower::Download, kPageWindow, true},
        {"the hidden results", PagePower::Download, kHiddenResults, false},
        {"the counter page", PagePower::Download, kCounter, false},
        {"no view at all", PagePower::Download, ViewState{}, false},
    };
    for (const PowerCase& c : cases) EXPECT_EQ(PageMay(c.power, c.view), c.may) << c.what;
}

// For permissions, the colour chooser and notifications, silence alone decides. Every silent view
// is refused, hidden or shown, and every non-silent view is allowed, including the hidden counter
// page.
TEST(PagePowers, ASilentViewAsksTheUserNothing) {
    const PowerCase cases[] = {
        {"results ask for a permission", PagePower::Permission, kResults, false},
        {"results choose a colour", PagePower::ColourChooser, kResults, false},
        {"results notify", PagePower::Notification, kResults, false},
        {"hidden results ask for a permission", PagePower::Permission, kHiddenResults, false},
        {"a page's window asks for a permission", PagePower::Permission, kPageWindow, true},
        {"a page's window chooses a colour", PagePower::ColourChooser, kPageWindow, true},
        {"a page's window notifies", PagePower::Notification, kPageWindow, true},
        // Left to the engine, as it always was: only silence refuses these.
        {"the counter page asks for a permission", PagePower::Permission, kCounter, true},
    };
    for (const PowerCase& c : cases) EXPECT_EQ(PageMay(c.power, c.view), c.may) << c.what;
}

// PageWindowSilent passes the opener's silence on whatever its visibility, so windows opened from
// the results stay silent however deep the chain goes.
TEST(PagePowers, AWindowIsAsSilentAsTheViewThatOpenedIt) {
    EXPECT_TRUE(PageWindowSilent(kResults));
    EXPECT_TRUE(PageWindowSilent(kHiddenResults));
    EXPECT_FALSE(PageWindowSilent(kPageWindow));
    EXPECT_FALSE(PageWindowSilent(kCounter));
    // The window of a silent view's window asks nothing either.
    const ViewState window{.visible = true, .silent = PageWindowSilent(kResults)};
    EXPECT_FALSE(PageMay(PagePower::Permission, window));
    EXPECT_TRUE(PageWindowSilent(window));
}

}  // namespace
}  // namespace qinvara::webview
