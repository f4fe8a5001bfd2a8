// The result view's context menu: the engine's items kept or removed, and
// where the items that hand an address to the user's browser go.
#include <gtest/gtest.h>

#include <vector>

#include "webview/PageMenu.h"

namespace qinvara::webview {
namespace {

using E = EngineItem;
using Kind = MenuLine::Kind;

// Builds the expected line for an engine item by its position in the engine's list, so each
// expectation says which given item is kept and where it lands.
MenuLine Engine(std::size_t index) { return {Kind::Engine, index}; }
// Own items always carry index 0, so the two browser items differ only by their OwnItem.
MenuLine Own(OwnItem item) { return {Kind::Own, 0, item}; }
const MenuLine kSeparator{Kind::Separator};
const MenuLine kLinkItem = Own(OwnItem::OpenLinkInBrowser);
const MenuLine kPageItem = Own(OwnItem::OpenPageInBrowser);

constexpr const char* kPage = "https://mirror.test/webhp?hl=zh-CN#q=a";
constexpr const char* kLink = "https://mirror.test/webhp?hl=en";

// One row: the engine's items in order, what is known about the click (link and page addresses,
// whether Back would step onto the view's own page), and the lines PlanPageMenu must return.
struct MenuCase {
    const char* what;
    std::vector<EngineItem> items;
    MenuFacts facts;
    std::vector<MenuLine> lines;
};

// Order counts as well as membership. With GoBack, GoForward, Stop, Separator, Other, the page
// item must sit at position 3, right after Stop and before the kept separator. The InspectElement
// case drops the separator in front of it too, so no separator is left dangling at the end.
TEST(PageMenu, KeepsWhatWorksAndPutsTheBrowserItemsBesideTheirKin) {
    const MenuCase cases[] = {
        {"a link: after the items that open it",
         {E::OpenLink, E::OpenLinkInNewWindow, E::Other, E::Other},
         {.link = kLink, .page = kPage},
         {Engine(0), Engine(1), kLinkItem, Engine(2), Engine(3)}},
        {"a link without the engine's opening items: at the top",
         {E::Other, E::Other},
         {.link = kLink, .page = kPage},
         {kLinkItem, Engine(0), Engine(1)}},
        {"the page: after Back, Forward and Reload",
         {E::GoBack, E::GoForward, E::Reload},
         {.page = kPage},
         {Engine(0), Engine(1), Engine(2), kPageItem}},
        {"the page while it loads: after Stop",
         {E::GoBack, E::GoForward, E::Stop, E::Separator, E::Other},
         {.page = kPage},
         {Engine(0), Engine(1), Engine(2), kPageItem, kSeparator, Engine(4)}},
        {"a selection: no navigation, no page item", {E::Other}, {.page = kPage}, {Engine(0)}},
        {"the inspector goes with its separator",
         {E::GoBack, E::GoForward, E::Reload, E::Separator, E::InspectElement},
         {.page = kPage},
         {Engine(0), Engine(1), Engine(2), kPageItem}},
        {"video fullscreen goes; the other media items stay",
         {E::Other, E::EnterVideoFullscreen, E::Other},
         {.page = kPage},
         {Engine(0), Engine(2)}},
        {"Back goes where it would step onto the view's own empty page",
         {E::GoBack, E::GoForward, E::Reload},
         {.page = kPage, .backStepsOntoOwnPage = true},
         {Engine(1), Engine(2), kPageItem}},
        {"a link the browser does not take (mailto:)",
         {E::OpenLink, E::OpenLinkInNewWindow},
         {.link = "mailto:someone@example.org", .page = kPage},
         {Engine(0), Engine(1)}},
        {"a script link",
         {E::OpenLink},
         {.link = "javascript:void(0)", .page = kPage},
         {Engine(0)}},
        {"the view's own empty page",
         {E::GoBack, E::Reload},
         {.page = "about:blank"},
         {Engine(0), Engine(1)}},
        {"separators left alone at the ends or doubled go",
         {E::Separator, E::InspectElement, E::Separator, E::Other, E::Separator, E::Separator,
          E::Other, E::Separator},
         {.page = kPage},
         {Engine(3), kSeparator, Engine(6)}},
        {"nothing left", {E::InspectElement}, {.page = kPage}, {}},
    };
    // EXPECT_EQ compares whole vectors, so a misplaced line or an extra separator fails the row.
    // The row's text names it, and the loop goes on to the next row.
    for (const MenuCase& c : cases) EXPECT_EQ(PlanPageMenu(c.items, c.facts), c.lines) << c.what;
}

// The scheme must be http or https in any letter case, and something must follow it: the bare
// "http:" is refused, as are the empty string and every other scheme tried here.
TEST(PageMenu, OnlyWebAddressesGoToTheBrowser) {
    EXPECT_TRUE(BrowserOpens("https://mirror.test/"));
    EXPECT_TRUE(BrowserOpens("http://site.test/cn/cp/qvnr.html"));
    EXPECT_TRUE(BrowserOpens("HTTPS://MIRROR.TEST/"));
    EXPECT_FALSE(BrowserOpens(""));
    EXPECT_FALSE(BrowserOpens("about:blank"));
    EXPECT_FALSE(BrowserOpens("file:///etc/passwd"));
    EXPECT_FALSE(BrowserOpens("mailto:a@b.c"));
    EXPECT_FALSE(BrowserOpens("javascript:alert(1)"));
    EXPECT_FALSE(BrowserOpens("http:"));
}

}  // namespace
}  // namespace qinvara::webview
