// The result view's context menu: which of the engine's own items stay,
// and where the program's items that hand an address to the user's own
// browser go.
//
// The engine's items keep their places and their words (the locale's).
// Gone are those that cannot work here: the inspector (no developer tools),
// video fullscreen (the program refuses fullscreen) and Back when it would
// step onto the view's own empty page (PreparedPage), which the title
// strip's Back never does. "Open Link in New Window" opens a page window as
// a page's link would, and the download items save where the user chooses,
// as every download does: both stay. "在浏览器中打开链接" follows the engine's
// items that open the link; "在浏览器中打开" follows Back, Forward, Stop and
// Reload, the menu of the page itself. Only http and https addresses go to
// the browser.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace qinvara::webview {

// An item of the engine's menu, as far as the rule tells them apart.
enum class EngineItem {
    OpenLink,
    OpenLinkInNewWindow,
    GoBack,
    GoForward,
    Stop,
    Reload,
    InspectElement,
    EnterVideoFullscreen,
    Separator,
    Other
};

enum class OwnItem { OpenLinkInBrowser, OpenPageInBrowser };

inline constexpr const char* kOpenLinkInBrowser = "在浏览器中打开链接";
inline constexpr const char* kOpenPageInBrowser = "在浏览器中打开";

struct MenuFacts {
    std::string_view link;  // the address of the link pressed on; empty for none
    std::string_view page;  // where the view is
    bool backStepsOntoOwnPage = false;
};

// One line of the menu shown: an engine item by its index in the engine's
// menu, one of the program's, or a separator.
struct MenuLine {
    enum class Kind { Engine, Own, Separator } kind;
    std::size_t engine = 0;
    OwnItem own = OwnItem::OpenLinkInBrowser;
    bool operator==(const MenuLine&) const = default;
};

// Whether the user's browser is handed `address`.
bool BrowserOpens(std::string_view address);

// The menu to show in place of the engine's `items`. Separators never
// start or end it, nor stand two in a row.
std::vector<MenuLine> PlanPageMenu(const std::vector<EngineItem>& items, const MenuFacts& facts);

}  // namespace qinvara::webview
