// The dialogs a view's page asks for (script boxes, printing, file
// choosers, password requests), answered by the rules of PageDialogs: a
// page nobody sees asks nobody anything it may not, and a page prints only
// in answer to the user.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "webview/PageProcess.h"
#include "webview/PageRequests.h"
#include "webview/UserGesture.h"

namespace qinvara::webview {

class PageRequests {
  public:
    // `state` tells who can see the view at the moment.
    PageRequests(GtkWidget* view, std::function<ViewState()> state);
    ~PageRequests();
    PageRequests(const PageRequests&) = delete;
    PageRequests& operator=(const PageRequests&) = delete;

    // For a window a page opened, for as long as its view lives; the view's
    // PageGuard is attached first.
    static void Attach(GtkWidget* view);

  private:
    static gboolean OnUserInput(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
    static gboolean OnPrint(WebKitWebView* view, WebKitPrintOperation* operation, gpointer self);
    static gboolean OnFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer self);
    static gboolean OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request,
                                   gpointer self);

    GtkWidget* view_;
    std::function<ViewState()> state_;
    UserGesture gesture_;
};

}  // namespace qinvara::webview
