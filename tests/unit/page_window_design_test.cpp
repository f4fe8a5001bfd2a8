// A window a page opens: its place and size, its title, its keys.
#include <gtest/gtest.h>

#include "webview/PageWindow.h"

namespace qinvara::webview {
namespace {

// Boxes are x, y, width, height. The 1000x600 main window sits centred on the 1280x800 screen.
constexpr ScreenBox kScreen{0, 0, 1280, 800};
constexpr ScreenBox kMain{140, 100, 1000, 600};

// One placement: the owner's box, the size asked (0 for none), how many page windows are already
// open, the work area (empty when unknown) and the box expected.
struct PlaceCase {
    const char* what;
    ScreenBox owner;
    int askedWidth;
    int askedHeight;
    int alreadyOpen;
    ScreenBox workArea;
    ScreenBox expected;
};

// Worked numbers: 400x300 centred over kMain gives x = 140+(1000-400)/2 = 440 and y =
// 100+(600-300)/2 = 250. Two already open shift it two steps of 24, to 488,298. Seven open would
// put a 1000x600 window at 308,268, past both edges, so it is pulled back to 1280-1000 = 280 and
// 800-600 = 200.
TEST(PageWindowDesign, StandsOverTheProgramsWindowAndOnTheScreen) {
    const PlaceCase cases[] = {
        {"no size asked: the program's own, centred on it",
         kMain,
         0,
         0,
         0,
         kScreen,
         {140, 100, 1000, 600}},
        {"a smaller size asked, centred", kMain, 400, 300, 0, kScreen, {440, 250, 400, 300}},
        {"each further one a step down and right",
         kMain,
         400,
         300,
         2,
         kScreen,
         {488, 298, 400, 300}},
        {"one that would leave the screen's right and bottom is moved back",
         kMain,
         0,
         0,
         7,
         kScreen,
         {280, 200, 1000, 600}},
        {"a size larger than the work area is cut to it",
         kMain,
         4000,
         3000,
         0,
         kScreen,
         {0, 0, 1280, 800}},
        {"an owner partly off the screen: the window stays on it",
         {-300, -200, 1000, 600},
         400,
         300,
         0,
         kScreen,
         {0, 0, 400, 300}},
        {"a work area that starts below a panel",
         kMain,
         0,
         0,
         0,
         {0, 150, 1280, 650},
         {140, 150, 1000, 600}},
        {"the work area of a second monitor",
         {1500, 100, 1000, 600},
         0,
         0,
         0,
         {1280, 0, 1920, 1080},
         {1500, 100, 1000, 600}},
        {"no work area known: placed on the owner alone",
         kMain,
         0,
         0,
         1,
         {},
         {164, 124, 1000, 600}},
    };
    // More traces: the off-screen owner centres a 400x300 window at 0,-50, and y is pulled to 0.
    // The panel case moves y from 100 to the work area's top, 150. With no work area known, one
    // open window only steps it to 164,124.
    for (const PlaceCase& c : cases) {
        EXPECT_EQ(PageWindowBox(c.owner, c.askedWidth, c.askedHeight, c.alreadyOpen, c.workArea),
                  c.expected)
            << c.what;
    }
}

// An empty page title falls back to the address; both empty give an empty title.
TEST(PageWindowDesign, TheTitleIsThePagesOrItsAddress) {
    EXPECT_EQ(PageWindowTitle("搜索结果", "https://a.test/"), "搜索结果");
    EXPECT_EQ(PageWindowTitle("", "https://a.test/"), "https://a.test/");
    EXPECT_EQ(PageWindowTitle("", ""), "");
}

TEST(PageWindowDesign, BrowserKeysAndNoOthers) {
    using modifier::Alt;
    using modifier::Ctrl;
    using modifier::Shift;
    // The modifiers are flags combined with |. A key maps only with its exact set: any extra or
    // missing modifier gives None, leaving the key to the page.
    struct KeyCase {
        int key;
        int modifiers;
        PageWindowKey expected;
    };
    const KeyCase cases[] = {
        {vk::Left, Alt, PageWindowKey::Back},
        {vk::Right, Alt, PageWindowKey::Forward},
        {vk::F5, 0, PageWindowKey::Reload},
        {'R', Ctrl, PageWindowKey::Reload},
        {'W', Ctrl, PageWindowKey::Close},
        {vk::Left, 0, PageWindowKey::None},            // the page's, to move a caret
        {vk::Left, Alt | Shift, PageWindowKey::None},  // another key altogether
        {'R', 0, PageWindowKey::None},                 // typed into a field
        {'W', Ctrl | Shift, PageWindowKey::None},
        {vk::F5, Ctrl, PageWindowKey::None},
        {vk::Escape, 0, PageWindowKey::None},  // the page's, as in a browser
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(PageWindowKeyOf(c.key, c.modifiers), c.expected)
            << "key " << c.key << ", modifiers " << c.modifiers;
}

}  // namespace
}  // namespace qinvara::webview
