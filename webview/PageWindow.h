// A window that a page opens (a link with a target, a script's window.open):
// a normal framed window of its own, over the program's window, with a
// browser's keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "keys/KeyCodes.h"

namespace qinvara::webview {

struct ScreenBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenBox&) const = default;
};

// The size a window takes when its page asks for none: the program's own.
inline constexpr int kPageWindowWidth = 1000;
inline constexpr int kPageWindowHeight = 600;
// Each further window stands this far down and right of the one before, so
// that none hides another entirely.
inline constexpr int kPageWindowStep = 24;

// Where a window stands and how large it is: the size its page asked for
// (none: 0) or the program's own, within the work area; centred on the
// program's window `owner`, `alreadyOpen` steps down and right, and moved
// back onto the work area where it would leave it.
inline ScreenBox PageWindowBox(ScreenBox owner, int askedWidth, int askedHeight, int alreadyOpen,
                               ScreenBox workArea) {
    ScreenBox box;
    box.width = askedWidth > 0 ? askedWidth : kPageWindowWidth;
    box.height = askedHeight > 0 ? askedHeight : kPageWindowHeight;
    if (workArea.width > 0 && box.width > workArea.width) box.width = workArea.width;
    if (workArea.height > 0 && box.height > workArea.height) box.height = workArea.height;
    box.x = owner.x + (owner.width - box.width) / 2 + alreadyOpen * kPageWindowStep;
    box.y = owner.y + (owner.height - box.height) / 2 + alreadyOpen * kPageWindowStep;
    if (workArea.width > 0) {
        if (box.x + box.width > workArea.x + workArea.width)
            box.x = workArea.x + workArea.width - box.width;
        if (box.x < workArea.x) box.x = workArea.x;
    }
    if (workArea.height > 0) {
        if (box.y + box.height > workArea.y + workArea.height)
            box.y = workArea.y + workArea.height - box.height;
        if (box.y < workArea.y) box.y = workArea.y;
    }
    return box;
}

// The window's title: the page's own, or its address while it has none.
inline std::string PageWindowTitle(std::string_view title, std::string_view address) {
    return std::string(title.empty() ? address : title);
}

// What a key does in a window a page opened, before the page sees it.
enum class PageWindowKey { None, Back, Forward, Reload, Close };

inline PageWindowKey PageWindowKeyOf(int virtualKey, int modifiers) {
    const int held = modifiers & (modifier::Ctrl | modifier::Shift | modifier::Alt);
    if (held == modifier::Alt && virtualKey == vk::Left) return PageWindowKey::Back;
    if (held == modifier::Alt && virtualKey == vk::Right) return PageWindowKey::Forward;
    if (held == 0 && virtualKey == vk::F5) return PageWindowKey::Reload;
    if (held == modifier::Ctrl && virtualKey == 'R') return PageWindowKey::Reload;
    if (held == modifier::Ctrl && virtualKey == 'W') return PageWindowKey::Close;
    return PageWindowKey::None;
}

}  // namespace qinvara::webview
