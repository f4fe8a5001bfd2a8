/*
 * Builds the context menu shown over a page. It walks the engine's items in their order and drops
 * those Removed rejects. It puts the program's link item after the last item that opens a link, or
 * at the top when there is none, and the page item after the last navigation item. Separators are
 * then tidied.
 */
#include "webview/PageMenu.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace qinvara::webview {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view start) {
    // The size check comes first so std::equal never reads past the end of text; each char goes
    // through unsigned char because tolower of a negative value is undefined.
    return text.size() >= start.size() &&
           std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool Removed(EngineItem item, const MenuFacts& facts) {
    switch (item) {
        case EngineItem::InspectElement:
        case EngineItem::EnterVideoFullscreen:
            return true;
        case EngineItem::GoBack:
            return facts.backStepsOntoOwnPage;
        default:
            return false;
    }
}

bool OpensLink(EngineItem item) {
    return item == EngineItem::OpenLink || item == EngineItem::OpenLinkInNewWindow;
}

bool Navigates(EngineItem item) {
    return item == EngineItem::GoBack || item == EngineItem::GoForward ||
           item == EngineItem::Stop || item == EngineItem::Reload;
}

// The index of the last item `kind` holds for, if any.
template <typename Kind>
std::optional<std::size_t> LastOf(const std::vector<EngineItem>& items, Kind kind) {
    // Counting down from size means an empty list yields none without unsigned underflow;
    // {OpenLink, Other, OpenLinkInNewWindow} yields 2.
    for (std::size_t i = items.size(); i > 0; --i) {
        if (kind(items[i - 1])) return i - 1;
    }
    return std::nullopt;
}

// Without doubled, leading or trailing separators.
std::vector<MenuLine> Tidied(const std::vector<MenuLine>& lines) {
    std::vector<MenuLine> tidy;
    for (const MenuLine& line : lines) {
        const bool separator = line.kind == MenuLine::Kind::Separator;
        // For example, {Sep, A, Sep, Sep, B, Sep} keeps {A, Sep, B, Sep} here, and the trailing
        // pop below leaves {A, Sep, B}.
        if (separator && (tidy.empty() || tidy.back().kind == MenuLine::Kind::Separator)) continue;
        tidy.push_back(line);
    }
    if (!tidy.empty() && tidy.back().kind == MenuLine::Kind::Separator) tidy.pop_back();
    return tidy;
}

}  // namespace

bool BrowserOpens(std::string_view address) {
    return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

std::vector<MenuLine> PlanPageMenu(const std::vector<EngineItem>& items, const MenuFacts& facts) {
    const bool link = BrowserOpens(facts.link);
    const bool page = BrowserOpens(facts.page);
    // Where each of the program's items follows: the last engine item of
    // its kind, or for a link with no such item, the top.
    const std::optional<std::size_t> afterLink = LastOf(items, OpensLink);
    const std::optional<std::size_t> afterPage = LastOf(items, Navigates);
    std::vector<MenuLine> lines;
    // With a link but no item that opens one, the program's link item heads the menu.
    if (link && !afterLink) lines.push_back({MenuLine::Kind::Own, 0, OwnItem::OpenLinkInBrowser});
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == EngineItem::Separator) {
            lines.push_back({MenuLine::Kind::Separator});
        } else if (!Removed(items[i], facts)) {
            lines.push_back({MenuLine::Kind::Engine, i});
        }
        // Comparing an empty optional with i is false, so nothing is added; the page item still
        // lands at a removed GoBack's index.
        if (link && afterLink == i)
            lines.push_back({MenuLine::Kind::Own, 0, OwnItem::OpenLinkInBrowser});
        if (page && afterPage == i)
            lines.push_back({MenuLine::Kind::Own, 0, OwnItem::OpenPageInBrowser});
    }
    // Removed items can leave separators adjacent or at the ends; Tidied drops those.
    return Tidied(lines);
}

}  // namespace qinvara::webview
