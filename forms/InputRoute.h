// Where a left press, the focus and a key go within a window: rules over
// what the window's form says, apart from any window, so that tables test
// them.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "forms/FormTable.h"
#include "forms/Platform.h"

namespace qinvara::forms {

// ---- presses

// A press on the window's own surface moves the window where its form says
// so, except the second press of a double-click.
bool BodyPressMoves(const WindowSpec& window, const PressInput& press);

// How a press on a control ends, given its handler's answer (none
// for a second press, which raises nothing). Labels and pictures end every
// press: a press on them must never move the window.
PressRoute RouteOfPress(const ControlTraits& control, std::optional<Reply> reply);

// ---- focus and Tab

// Whether Tab stops at the control: shown, able to take the focus, a tab stop.
bool IsTabStop(const ControlSpec& design, bool visible);

// Where the focus goes in a window shown with none remembered, among its
// controls in form order (true: a tab stop). Every tab order number is 0,
// so the latest tab stop wins.
std::optional<std::size_t> FirstFocus(const std::vector<bool>& tabStops);

// The tab stop Tab (or Shift+Tab, `backward`) moves to among `count` of them,
// round the end, from stop `from` (none: the focus is on none of them).
std::size_t NextTabStop(std::size_t count, std::optional<std::size_t> from, bool backward);

// ---- keys

struct KeyFacts {
    int virtualKey = 0;
    int modifiers = 0;
    // What the window's control that has the focus is, if one has.
    std::optional<ControlTraits> focused;
    bool focusedClaimsEnter = false;  // a multi-line edit
    bool leftByBrowser = false;       // a focused browser view was offered the key and left it
    bool focusedFinds = false;        // the focused browser view's find bar is open
    bool escCloses = false;           // the window's form says Esc closes it
    bool windowKey = false;           // the window's key table binds the key
    bool defaultButton = false;       // the window has a default button
};

enum class KeyAction {
    ToControl,           // the focused control processes the key
    CloseWindow,         // as the window menu's Close
    CloseFindBar,        // the focused view's find bar, and only it
    RunWindowKey,        // the key table's handler
    ClickDefaultButton,  // Enter
    MoveFocus,           // Tab, Shift+Tab
    RaiseKeyPressed      // the focused control's KeyPressed, which may swallow the key
};

KeyAction ActionOfKey(const KeyFacts& key);

}  // namespace qinvara::forms
