#include "forms/InputRoute.h"

#include "keys/KeyCodes.h"
#include "webview/PageFind.h"

namespace qinvara::forms {

bool BodyPressMoves(const WindowSpec& window, const PressInput& press) {
    return window.moveByBody && !press.secondPress;
}

PressRoute RouteOfPress(const ControlTraits& control, std::optional<Reply> reply) {
    return control.endsPresses || reply == Reply::False ? PressRoute::Consumed
                                                        : PressRoute::ToControl;
}

bool IsTabStop(const ControlSpec& design, bool visible) {
    return visible && design.canFocus() && design.tabStop;
}

std::optional<std::size_t> FirstFocus(const std::vector<bool>& tabStops) {
    for (std::size_t i = tabStops.size(); i > 0; --i) {
        if (tabStops[i - 1]) return i - 1;
    }
    return std::nullopt;
}

std::size_t NextTabStop(std::size_t count, std::optional<std::size_t> from, bool backward) {
    if (!from || *from >= count) return backward ? count - 1 : 0;
    return backward ? (*from + count - 1) % count : (*from + 1) % count;
}

KeyAction ActionOfKey(const KeyFacts& key) {
    // A browser view gets its keys first; what it leaves is its own affair.
    if (key.focused && key.focused->getsKeysFirst && !key.leftByBrowser)
        return KeyAction::ToControl;
    // Alt+F4 closes any window, as the window menu's Close does, also where
    // the window manager leaves the key to the program.
    if (key.virtualKey == vk::F4 && key.modifiers == modifier::Alt) return KeyAction::CloseWindow;
    if (key.windowKey) return KeyAction::RunWindowKey;
    // An open find bar goes before its window: Esc the page leaves closes it.
    if (key.focusedFinds && webview::ClosesOpenBar(key.virtualKey, key.modifiers))
        return KeyAction::CloseFindBar;
    if (key.virtualKey == vk::Escape && key.modifiers == 0 && key.escCloses)
        return KeyAction::CloseWindow;
    // Without a default button Enter goes on like any other key.
    if (key.virtualKey == vk::Return && !key.focusedClaimsEnter && key.defaultButton)
        return KeyAction::ClickDefaultButton;
    if (key.virtualKey == vk::Tab && (key.modifiers & (modifier::Ctrl | modifier::Alt)) == 0)
        return KeyAction::MoveFocus;
    if (!key.focused) return KeyAction::ToControl;
    return KeyAction::RaiseKeyPressed;
}

}  // namespace qinvara::forms
