// The dialogs a view's page asks for (script boxes, printing, file
// choosers, password requests), answered by the rules of
// webview/PageRequests.h: a page nobody sees asks nobody anything it may
// not, and a page prints only in answer to the user. The view's owner
// (WebView) hands it the requests and the user's input.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "webview/PageProcess.h"
#include "webview/PageRequests.h"
#include "webview/UserGesture.h"

namespace qinvara::webview {

class PageGuard;

class PageRequests {
  public:
    // `guard` knows who can see the view, and holds the page while a dialog
    // of its waits for the user.
    PageRequests(GtkWidget* view, PageGuard& guard);
    PageRequests(const PageRequests&) = delete;
    PageRequests& operator=(const PageRequests&) = delete;

    // The user pressed a button or a key in the view.
    void UserInput();
    // Each answers the request, true, or leaves it to the engine, false.
    bool ScriptDialog(WebKitScriptDialog* dialog);
    bool Print(WebKitPrintOperation* operation);
    bool FileChooser(WebKitFileChooserRequest* request);
    bool Authenticate(WebKitAuthenticationRequest* request);

  private:
    GtkWidget* view_;
    PageGuard& guard_;
    UserGesture gesture_;
};

}  // namespace qinvara::webview
