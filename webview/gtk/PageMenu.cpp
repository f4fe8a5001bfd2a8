/*
 * Rebuilds the context menu the engine offers for a hit. Each engine item is sorted into a kind,
 * and the kinds go to PlanPageMenu with the facts of the moment: the link under the pointer, the
 * page address, and whether Back lands on the view's own page. The menu is then emptied and filled
 * again with the planned lines. Engine items come back by their index, separators are made new,
 * and the program's own items carry an address to openInBrowser through a GAction bound to the
 * item.
 */
#include "webview/gtk/PageMenu.h"

#include <webkit2/webkit2.h>

#include <vector>

#include "toolkit/GObjectRef.h"

namespace qinvara::webview {
namespace {

// Separators are told apart first; any stock action not named below counts as Other.
EngineItem KindOf(WebKitContextMenuItem* item) {
    if (webkit_context_menu_item_is_separator(item)) return EngineItem::Separator;
    switch (webkit_context_menu_item_get_stock_action(item)) {
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
            return EngineItem::OpenLink;
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
            return EngineItem::OpenLinkInNewWindow;
        case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
            return EngineItem::GoBack;
        case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
            return EngineItem::GoForward;
        case WEBKIT_CONTEXT_MENU_ACTION_STOP:
            return EngineItem::Stop;
        case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
            return EngineItem::Reload;
        case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
            return EngineItem::InspectElement;
        case WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN:
            return EngineItem::EnterVideoFullscreen;
        default:
            return EngineItem::Other;
    }
}

// One of the program's items: its action carries the address, and the
// menu owns the action through the item.
WebKitContextMenuItem* OwnMenuItem(const char* label, const std::string& address,
                                   const std::function<void(const std::string&)>& open) {
    // Every such item gets an action of its own, so the address rides as that action's string
    // target and reaches the handler on activate.
    GObjectRef<GSimpleAction> action = GObjectRef<GSimpleAction>::Adopt(
        g_simple_action_new("open-in-browser", G_VARIANT_TYPE_STRING));
    // The callback is copied to the heap for the signal; the destroy notify below deletes it when
    // the connection goes with the action.
    auto* then = new std::function<void(const std::string&)>(open);
    g_signal_connect_data(
        action.get(), "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* target, gpointer data) {
            (*static_cast<std::function<void(const std::string&)>*>(data))(
                g_variant_get_string(target, nullptr));
        }),
        then,
        [](gpointer data, GClosure*) {
            delete static_cast<std::function<void(const std::string&)>*>(data);
        },
        G_CONNECT_DEFAULT);
    return webkit_context_menu_item_new_from_gaction(G_ACTION(action.get()), label,
                                                     g_variant_new_string(address.c_str()));
}

}  // namespace

PageMenu::PageMenu(std::function<std::string()> page, std::function<bool()> backStepsOntoOwnPage,
                   std::function<void(const std::string&)> openInBrowser)
    : page_(std::move(page)),
      backStepsOntoOwnPage_(std::move(backStepsOntoOwnPage)),
      openInBrowser_(std::move(openInBrowser)) {}

bool PageMenu::Plan(WebKitContextMenu* engineMenu, WebKitHitTestResult* hit) {
    const gchar* link = webkit_hit_test_result_context_is_link(hit)
                            ? webkit_hit_test_result_get_link_uri(hit)
                            : nullptr;
    // When nothing under the pointer is a link, linkAddress is empty.
    const std::string linkAddress = link != nullptr ? link : "";
    const std::string pageAddress = page_();
    const MenuFacts facts{
        .link = linkAddress, .page = pageAddress, .backStepsOntoOwnPage = backStepsOntoOwnPage_()};

    // Each engine item is held here so it outlives remove_all below and can be appended again;
    // items and kinds share indexes, and line.engine uses them.
    std::vector<GObjectRef<WebKitContextMenuItem>> items;
    std::vector<EngineItem> kinds;
    for (GList* i = webkit_context_menu_get_items(engineMenu); i != nullptr; i = i->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(i->data);
        items.push_back(GObjectRef<WebKitContextMenuItem>::Share(item));
        kinds.push_back(KindOf(item));
    }
    const std::vector<MenuLine> lines = PlanPageMenu(kinds, facts);
    webkit_context_menu_remove_all(engineMenu);
    for (const MenuLine& line : lines) {
        switch (line.kind) {
            case MenuLine::Kind::Engine:
                // With kinds [OpenLink, Separator, Reload], a line with engine 2 puts the original
                // Reload item back.
                webkit_context_menu_append(engineMenu, items[line.engine].get());
                break;
            case MenuLine::Kind::Separator:
                webkit_context_menu_append(engineMenu, webkit_context_menu_item_new_separator());
                break;
            case MenuLine::Kind::Own:
                webkit_context_menu_append(
                    engineMenu, line.own == OwnItem::OpenLinkInBrowser
                                    ? OwnMenuItem(kOpenLinkInBrowser, linkAddress, openInBrowser_)
                                    : OwnMenuItem(kOpenPageInBrowser, pageAddress, openInBrowser_));
                break;
        }
    }
    // An empty plan tells the caller to show no menu.
    return !lines.empty();
}

}  // namespace qinvara::webview
