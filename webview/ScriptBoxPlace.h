// Where the box of the program's own that shows the hidden page's script
// dialogs goes: it comes unasked, so it stands clear of the search field, in
// the window's top right corner, a margin in from its right edge and two
// down from its top.
#pragma once

namespace qinvara::webview {

// A point on the screen, in the toolkit's pixels.
struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// Pixels between the box and the window's top right corner.
constexpr int kScriptBoxMargin = 24;

// The box's top left corner, for a window at `window` (its top left corner)
// `windowWidth` wide and a box `boxWidth` wide. A box wider than the window
// starts left of it, as the window's right edge is what it keeps to.
constexpr ScreenPoint ScriptBoxOrigin(ScreenPoint window, int windowWidth, int boxWidth) {
    return {window.x + windowWidth - boxWidth - kScriptBoxMargin, window.y + kScriptBoxMargin * 2};
}

}  // namespace qinvara::webview
