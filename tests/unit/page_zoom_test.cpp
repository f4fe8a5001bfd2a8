// How far a view's page is zoomed: the levels, the keys and the wheel.
#include <gtest/gtest.h>

#include <optional>

#include "keys/KeyCodes.h"
#include "webview/PageZoom.h"

namespace qinvara::webview {
namespace {

// One step: the starting percent, the change asked and the percent expected.
struct LevelCase {
    int from;
    ZoomChange change;
    int to;
};

// Off the list, In and Out go to the nearest listed level in that direction: 125 gives 133 or 120.
// From beyond either end both go to that end, so 20 gives 30 and 400 gives 300 either way. Reset
// always gives 100.
TEST(PageZoom, StepsToTheNearestLevelBeyondAndStopsAtTheEnds) {
    const LevelCase cases[] = {
        {100, ZoomChange::In, 110},
        {110, ZoomChange::In, 120},
        {120, ZoomChange::In, 133},
        {133, ZoomChange::In, 150},
        {240, ZoomChange::In, 300},
        {300, ZoomChange::In, 300},
        {100, ZoomChange::Out, 90},
        {90, ZoomChange::Out, 80},
        {67, ZoomChange::Out, 50},
        {50, ZoomChange::Out, 30},
        {30, ZoomChange::Out, 30},
        // Between two levels, or past the ends: the next level that way.
        {125, ZoomChange::In, 133},
        {125, ZoomChange::Out, 120},
        {20, ZoomChange::In, 30},
        {20, ZoomChange::Out, 30},
        {400, ZoomChange::Out, 300},
        {400, ZoomChange::In, 300},
        {240, ZoomChange::Reset, 100},
        {30, ZoomChange::Reset, 100},
        {100, ZoomChange::Reset, 100},
    };
    for (const LevelCase& c : cases) {
        EXPECT_EQ(ZoomedLevel(c.from, c.change), c.to)
            << c.from << " changed " << static_cast<int>(c.change);
    }
}

// Starts at 30, taken as kZoomLevels[0], and walks the whole list up and back down. Each In and
// each Out must move exactly one entry, so a skipped or repeated level fails here.
TEST(PageZoom, EveryLevelIsReachedStepByStepAndBack) {
    int level = 30;
    for (std::size_t i = 1; i < kZoomLevels.size(); ++i) {
        level = ZoomedLevel(level, ZoomChange::In);
        EXPECT_EQ(level, kZoomLevels[i]);
    }
    for (std::size_t i = kZoomLevels.size() - 1; i > 0; --i) {
        level = ZoomedLevel(level, ZoomChange::Out);
        EXPECT_EQ(level, kZoomLevels[i - 1]);
    }
}

// nullopt means the key is not a zoom key and stays with the page.
struct KeyCase {
    const char* what;
    int virtualKey;
    int modifiers;
    std::optional<ZoomChange> change;
};

// Ctrl is required and Alt refused. Shift is allowed on the plus and minus keys, whose shifted
// signs are plus and underscore, but not on 0.
TEST(PageZoom, BrowserKeysOnEitherBlock) {
    using modifier::Alt;
    using modifier::Ctrl;
    using modifier::Shift;
    const KeyCase cases[] = {
        {"Ctrl+=", vk::OemPlus, Ctrl, ZoomChange::In},
        {"Ctrl+plus (Shift+=)", vk::OemPlus, Ctrl | Shift, ZoomChange::In},
        {"Ctrl+keypad plus", vk::Add, Ctrl, ZoomChange::In},
        {"Ctrl+minus", vk::OemMinus, Ctrl, ZoomChange::Out},
        {"Ctrl+underscore", vk::OemMinus, Ctrl | Shift, ZoomChange::Out},
        {"Ctrl+keypad minus", vk::Subtract, Ctrl, ZoomChange::Out},
        {"Ctrl+0", vk::Digit0, Ctrl, ZoomChange::Reset},
        {"Ctrl+keypad 0", vk::Numpad0, Ctrl, ZoomChange::Reset},
        {"= alone, typed into a field", vk::OemPlus, 0, std::nullopt},
        {"minus alone", vk::OemMinus, 0, std::nullopt},
        {"keypad plus alone", vk::Add, 0, std::nullopt},
        {"Shift+=", vk::OemPlus, Shift, std::nullopt},
        {"Ctrl+Alt+= (AltGr on some keyboards)", vk::OemPlus, Ctrl | Alt, std::nullopt},
        {"Ctrl+Shift+0", vk::Digit0, Ctrl | Shift, std::nullopt},
        {"Ctrl+1", '1', Ctrl, std::nullopt},
        {"Ctrl+A", 'A', Ctrl, std::nullopt},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(ZoomChangeOfKey(c.virtualKey, c.modifiers), c.change) << c.what;
}

// Only the exact Ctrl set zooms; adding Shift or Alt leaves the wheel scrolling.
TEST(PageZoom, OnlyCtrlAloneTurnsTheWheelIntoZoom) {
    EXPECT_TRUE(WheelZooms(modifier::Ctrl));
    EXPECT_FALSE(WheelZooms(0)) << "a plain turn scrolls";
    EXPECT_FALSE(WheelZooms(modifier::Shift)) << "scrolls sideways";
    EXPECT_FALSE(WheelZooms(modifier::Ctrl | modifier::Shift));
    EXPECT_FALSE(WheelZooms(modifier::Ctrl | modifier::Alt));
}

// The notice is the bare number followed by %, at both ends of the range.
TEST(PageZoom, TheNoticeNamesThePercent) {
    EXPECT_EQ(ZoomNoticeText(120), "120%");
    EXPECT_EQ(ZoomNoticeText(30), "30%");
    EXPECT_EQ(ZoomNoticeText(300), "300%");
}

// Turns are fed in order to one WheelZoom; changes lists what each call must return.
struct WheelCase {
    const char* what;
    std::vector<double> turns;
    std::vector<std::optional<ZoomChange>> changes;  // one a turn
};

// Negative turns zoom in and positive ones out. A change fires only once a notch's worth has built
// up: -0.4 three times gives In on the third. A reversal drops what had built up: after -0.6, the
// first 0.6 gives nothing and the second gives Out. A turn of -3 gives one step, not three.
TEST(PageZoom, AWheelStepsOnceANotch) {
    const auto in = std::optional(ZoomChange::In);
    const auto out = std::optional(ZoomChange::Out);
    const std::optional<ZoomChange> none;
    const WheelCase cases[] = {
        {"notches up", {-1, -1}, {in, in}},
        {"notches down", {1, 1, 1}, {out, out, out}},
        {"a touchpad's small turns add up", {-0.4, -0.4, -0.4, -0.4}, {none, none, in, none}},
        {"a turn back starts afresh", {-0.6, 0.6, 0.6}, {none, none, out}},
        {"a sideways scroll or none", {0, 0}, {none, none}},
        {"a fast turn is one step", {-3}, {in}},
    };
    for (const WheelCase& c : cases) {
        // A fresh WheelZoom per case, so nothing built up carries from one case to the next.
        WheelZoom wheel;
        ASSERT_EQ(c.turns.size(), c.changes.size()) << c.what;
        for (std::size_t i = 0; i < c.turns.size(); ++i)
            EXPECT_EQ(wheel.Turned(c.turns[i]), c.changes[i]) << c.what << ", turn " << i;
    }
}

}  // namespace
}  // namespace qinvara::webview
