// A browser view's context menu as the rule of webview/PageMenu.h plans it: the engine's items
// that cannot work here taken out, and the program's items that hand the
// link or the page to the user's own browser put in.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "webview/PageMenu.h"

namespace qinvara::webview {

class PageMenu {
  public:
    // When a menu opens, `page` tells where the view is and
    // `backStepsOntoOwnPage` whether the engine's Back would step onto the
    // view's own empty page; `openInBrowser` gets the address chosen.
    PageMenu(GtkWidget* view, std::function<std::string()> page,
             std::function<bool()> backStepsOntoOwnPage,
             std::function<void(const std::string&)> openInBrowser);
    ~PageMenu();
    PageMenu(const PageMenu&) = delete;
    PageMenu& operator=(const PageMenu&) = delete;

  private:
    static gboolean OnContextMenu(GtkWidget* view, GObject* menu, GdkEvent* event, GObject* hit,
                                  gpointer self);

    GtkWidget* view_;
    std::function<std::string()> page_;
    std::function<bool()> backStepsOntoOwnPage_;
    std::function<void(const std::string&)> openInBrowser_;
};

}  // namespace qinvara::webview
