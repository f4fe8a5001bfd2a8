// A browser view's context menu as the rule plans it (webview/PageMenu.h):
// the engine's items that cannot work here taken out, and the program's
// items that hand the link or the page to the user's own browser put in.
// The view's owner (WebView) hands it each menu the engine builds.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "webview/PageMenu.h"

namespace qinvara::webview {

class PageMenu {
  public:
    // When a menu opens, `page` tells where the view is and
    // `backStepsOntoOwnPage` whether the engine's Back would step onto the
    // view's own empty page; `openInBrowser` gets the address chosen.
    PageMenu(std::function<std::string()> page, std::function<bool()> backStepsOntoOwnPage,
             std::function<void(const std::string&)> openInBrowser);
    PageMenu(const PageMenu&) = delete;
    PageMenu& operator=(const PageMenu&) = delete;

    // Lays out the engine's `menu` for `hit` again; false when no menu is
    // to show at all.
    bool Plan(WebKitContextMenu* menu, WebKitHitTestResult* hit);

  private:
    std::function<std::string()> page_;
    std::function<bool()> backStepsOntoOwnPage_;
    std::function<void(const std::string&)> openInBrowser_;
};

}  // namespace qinvara::webview
