// Where a press, the focus and a key go in a window, as tables of cases.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "forms/InputRoute.h"
#include "keys/KeyCodes.h"

namespace qinvara::forms {
namespace {

// One row of the key table: the name becomes the test's parameter name, the key facts are what
// ActionOfKey sees, and the action is what it must return.
struct KeyCase {
    const char* name;
    KeyFacts key;
    KeyAction expected;
};

// Runs every KeyCase through the same single check, one test instance per row.
class KeyActions : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyActions, FollowTheWindowsOrder) {
    EXPECT_EQ(ActionOfKey(GetParam().key), GetParam().expected);
}

// Serves as the plain letter key in the cases that expect a letter to be raised or passed on.
constexpr int kA = 0x41;
// The focused control's traits are optional in KeyFacts, so these constants are wrapped to fit
// that field; kNone is the same as leaving .focused out.
constexpr std::optional<ControlTraits> kEdit = EditProps::kTraits;
constexpr std::optional<ControlTraits> kView = WebViewProps::kTraits;
constexpr std::optional<ControlTraits> kNone = std::nullopt;

// Read in order, the rows give the precedence: a focused view the browser has not yet left takes
// any key, even Alt+F4. Once left, a window key runs, else the key is raised. Alt+F4 closes before
// window keys, and window keys go before Esc. Esc closes only without Shift and where escCloses is
// set. Enter clicks the default button unless the focused control claims Enter. Tab and Shift+Tab
// move focus, Ctrl+Tab is raised, and a letter or Alt+Tab with nothing focused goes to the
// control.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyActions,
    ::testing::Values(
        // A focused browser view has every key first, Alt+F4 included.
        KeyCase{"view_first",
                {.virtualKey = vk::F4, .modifiers = modifier::Alt, .focused = kView},
                KeyAction::ToControl},
        KeyCase{"view_left_window_key",
                {.virtualKey = vk::Left,
                 .modifiers = modifier::Alt,
                 .focused = kView,
                 .leftByBrowser = true,
                 .windowKey = true},
                KeyAction::RunWindowKey},
        KeyCase{"view_left_plain",
                {.virtualKey = kA, .focused = kView, .leftByBrowser = true},
                KeyAction::RaiseKeyPressed},
        KeyCase{"alt_f4",
                {.virtualKey = vk::F4, .modifiers = modifier::Alt, .focused = kEdit},
                KeyAction::CloseWindow},
        // Alt+F4 closes even where the key table binds it.
        KeyCase{"alt_f4_before_window_keys",
                {.virtualKey = vk::F4, .modifiers = modifier::Alt, .windowKey = true},
                KeyAction::CloseWindow},
        KeyCase{"plain_f4", {.virtualKey = vk::F4, .focused = kEdit}, KeyAction::RaiseKeyPressed},
        KeyCase{"esc_closes",
                {.virtualKey = vk::Escape, .focused = kEdit, .escCloses = true},
                KeyAction::CloseWindow},
        KeyCase{"esc_with_nothing_focused",
                {.virtualKey = vk::Escape, .escCloses = true},
                KeyAction::CloseWindow},
        KeyCase{"shift_esc",
                {.virtualKey = vk::Escape,
                 .modifiers = modifier::Shift,
                 .focused = kEdit,
                 .escCloses = true},
                KeyAction::RaiseKeyPressed},
        KeyCase{"esc_in_a_window_that_keeps_it",
                {.virtualKey = vk::Escape, .focused = kEdit},
                KeyAction::RaiseKeyPressed},
        // A view's open find bar goes before the window: Esc the page leaves
        // closes the bar, and only the bar.
        KeyCase{"esc_left_by_a_finding_view",
                {.virtualKey = vk::Escape,
                 .focused = kView,
                 .leftByBrowser = true,
                 .focusedFinds = true,
                 .escCloses = true},
                KeyAction::CloseFindBar},
        KeyCase{
            "esc_left_by_a_view_without_its_bar",
            {.virtualKey = vk::Escape, .focused = kView, .leftByBrowser = true, .escCloses = true},
            KeyAction::CloseWindow},
        KeyCase{
            "esc_the_finding_view_has_yet_to_leave",
            {.virtualKey = vk::Escape, .focused = kView, .focusedFinds = true, .escCloses = true},
            KeyAction::ToControl},
        KeyCase{"shift_esc_left_by_a_finding_view",
                {.virtualKey = vk::Escape,
                 .modifiers = modifier::Shift,
                 .focused = kView,
                 .leftByBrowser = true,
                 .focusedFinds = true,
                 .escCloses = true},
                KeyAction::RaiseKeyPressed},
        KeyCase{"esc_left_by_a_finding_view_in_a_window_that_keeps_esc",
                {.virtualKey = vk::Escape,
                 .focused = kView,
                 .leftByBrowser = true,
                 .focusedFinds = true},
                KeyAction::CloseFindBar},
        KeyCase{"window_key_before_esc",
                {.virtualKey = vk::Escape, .escCloses = true, .windowKey = true},
                KeyAction::RunWindowKey},
        KeyCase{"enter_default_button",
                {.virtualKey = vk::Return, .focused = kEdit, .defaultButton = true},
                KeyAction::ClickDefaultButton},
        KeyCase{"enter_claimed_by_multi_line_edit",
                {.virtualKey = vk::Return,
                 .focused = kEdit,
                 .focusedClaimsEnter = true,
                 .defaultButton = true},
                KeyAction::RaiseKeyPressed},
        KeyCase{"enter_without_default_button",
                {.virtualKey = vk::Return, .focused = kEdit},
                KeyAction::RaiseKeyPressed},
        KeyCase{"tab", {.virtualKey = vk::Tab, .focused = kEdit}, KeyAction::MoveFocus},
        KeyCase{"shift_tab_with_nothing_focused",
                {.virtualKey = vk::Tab, .modifiers = modifier::Shift},
                KeyAction::MoveFocus},
        KeyCase{"ctrl_tab",
                {.virtualKey = vk::Tab, .modifiers = modifier::Ctrl, .focused = kEdit},
                KeyAction::RaiseKeyPressed},
        KeyCase{"alt_tab",
                {.virtualKey = vk::Tab, .modifiers = modifier::Alt, .focused = kNone},
                KeyAction::ToControl},
        KeyCase{"letter", {.virtualKey = kA, .focused = kEdit}, KeyAction::RaiseKeyPressed},
        KeyCase{"letter_with_nothing_focused", {.virtualKey = kA}, KeyAction::ToControl}),
    [](const auto& info) { return info.param.name; });

// A press row: the control that was pressed, the handler's reply or none, and where RouteOfPress
// must send the press.
struct PressCase {
    const char* name;
    ControlTraits control;
    std::optional<Reply> reply;  // none: a second press, which raises nothing
    PressRoute expected;
};

class PressRoutes : public ::testing::TestWithParam<PressCase> {};

// The cases show labels and pictures consume a press whatever the reply, even with none. For an
// edit, only Reply::False consumes it. A view answering True still passes the press to the
// control.
TEST_P(PressRoutes, EndAtLabelsAndPicturesOrWhereAHandlerSaysSo) {
    EXPECT_EQ(RouteOfPress(GetParam().control, GetParam().reply), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, PressRoutes,
    ::testing::Values(
        PressCase{"label", LabelProps::kTraits, Reply::Nothing, PressRoute::Consumed},
        PressCase{"label_answering_true", LabelProps::kTraits, Reply::True, PressRoute::Consumed},
        PressCase{"label_second_press", LabelProps::kTraits, std::nullopt, PressRoute::Consumed},
        PressCase{"picture_second_press", PictureProps::kTraits, std::nullopt,
                  PressRoute::Consumed},
        PressCase{"edit", EditProps::kTraits, Reply::Nothing, PressRoute::ToControl},
        PressCase{"edit_swallowed", EditProps::kTraits, Reply::False, PressRoute::Consumed},
        PressCase{"edit_second_press", EditProps::kTraits, std::nullopt, PressRoute::ToControl},
        PressCase{"view_answering_true", WebViewProps::kTraits, Reply::True,
                  PressRoute::ToControl}),
    [](const auto& info) { return info.param.name; });

// A default WindowSpec does not move, so only moveByBody set and a first press (an empty press
// info) gives true.
TEST(BodyPress, MovesTheWindowOnlyWhereTheFormSaysAndNotOnASecondPress) {
    WindowSpec moving;
    moving.moveByBody = true;
    const WindowSpec still;
    EXPECT_TRUE(BodyPressMoves(moving, {}));
    EXPECT_FALSE(BodyPressMoves(moving, {.secondPress = true}));
    EXPECT_FALSE(BodyPressMoves(still, {}));
}

// All three conditions must hold: the control is shown, it is marked as a stop, and its kind can
// take the focus. A label marked tabStop = true still fails the last one.
TEST(TabStops, AreShownFocusableControlsMarkedAsStops) {
    const ControlSpec edit{.tabStop = true, .props = EditProps{}};
    const ControlSpec editNoStop{.props = EditProps{}};
    const ControlSpec label{.tabStop = true, .props = LabelProps{}};
    EXPECT_TRUE(IsTabStop(edit, true));
    EXPECT_FALSE(IsTabStop(edit, false)) << "hidden";
    EXPECT_FALSE(IsTabStop(editNoStop, true));
    EXPECT_FALSE(IsTabStop(label, true)) << "a label never takes the focus";
}

// Takes one stop flag per control in form order and returns the index of the last true one. With
// {true, false, true, false} it returns 2. An empty list, or one with no true flag, gives no
// focus.
TEST(TabStops, TheFirstFocusIsTheLatestStopInFormOrder) {
    EXPECT_EQ(FirstFocus({}), std::nullopt);
    EXPECT_EQ(FirstFocus({false, false}), std::nullopt);
    EXPECT_EQ(FirstFocus({true, false, true, false}), 2u);
    EXPECT_EQ(FirstFocus({true}), 0u);
}

// count is the number of stops, from is the index of the current focus or none, backward picks
// Shift+Tab direction, and expected is the index NextTabStop must land on.
struct TabCase {
    std::size_t count;
    std::optional<std::size_t> from;
    bool backward;
    std::size_t expected;
};

class TabMoves : public ::testing::TestWithParam<TabCase> {};

TEST_P(TabMoves, GoRoundTheStops) {
    const TabCase& c = GetParam();
    EXPECT_EQ(NextTabStop(c.count, c.from, c.backward), c.expected);
}

// Moves wrap around the ends. From no focus, forward lands on 0 and backward on count-1 (2 of 3).
// Forward from 2 wraps to 0, and backward from 0 wraps to 2. A single stop stays at 0 either way.
// A focus index of 5 with only 3 stops restarts forward at 0.
INSTANTIATE_TEST_SUITE_P(Stops, TabMoves,
                         ::testing::Values(TabCase{3, std::nullopt, false, 0},
                                           TabCase{3, std::nullopt, true, 2},
                                           TabCase{3, 0, false, 1}, TabCase{3, 2, false, 0},
                                           TabCase{3, 0, true, 2}, TabCase{3, 1, true, 0},
                                           TabCase{1, 0, false, 0}, TabCase{1, 0, true, 0},
                                           // A focus the stops no longer hold.
                                           TabCase{3, 5, false, 0}));

}  // namespace
}  // namespace qinvara::forms
