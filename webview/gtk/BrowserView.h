// One web-browser view of a form on WebKitGTK: the view widget and the
// address it reports while the engine loads.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "webview/PreparedPage.h"
#include "webview/ReportedAddress.h"
#include "webview/gtk/LoadWatch.h"
#include "webview/gtk/PageGuard.h"
#include "webview/gtk/PageKeyHold.h"
#include "webview/gtk/PageKeys.h"
#include "webview/gtk/PageMenu.h"
#include "webview/gtk/PageRequests.h"
#include "webview/gtk/PageZoom.h"

namespace qinvara::webview {

class BrowserView {
  public:
    // A new view in the program's one web context. What its pages may ask
    // for is PagePowers' and PageRequests' to say, by whether the view is
    // silent and shown; a hung or ended page is PageGuard's. Pages may open
    // windows of their own; each opens as a plain top-level window outside
    // the program's windows.
    // `keyLeft(virtualKey, modifiers)` hears of the keys that the page left
    // and the engine kept (PageKeys) while this view had the focus.
    // `openInBrowser(address)` hands an address chosen in the view's context
    // menu to the user's own browser.
    BrowserView(bool silent, std::function<void(int, int)> keyLeft,
                std::function<void(const std::string&)> openInBrowser);
    BrowserView(const BrowserView&) = delete;
    BrowserView& operator=(const BrowserView&) = delete;

    GtkWidget* Widget() const { return view_; }

    void Load(const std::string& address);
    // Where the view is, as the program should see it (ReportedAddress).
    std::string Address() const;
    bool IsAt(std::string_view address) const;
    void Prepare(const std::string& address);
    void GoBack();
    void GoForward();
    void Zoom(ZoomChange change) { zoom_.Change(change); }
    // Ends the page's web process now, as the view goes.
    void EndWebProcess();

  private:
    std::string_view EngineAddress() const;
    bool CanGoBack() const;
    bool BackStepsOntoOwnPage() const;

    static void OnLoadChanged(GtkWidget* view, int event, gpointer self);
    static void OnAddressChanged(GObject* view, GParamSpec* property, gpointer self);
    static gboolean OnLoadFailed(GtkWidget* view, int event, gchar* uri, GError* error,
                                 gpointer self);
    static gboolean OnCertificateRefused(GtkWidget* view, gchar* uri, GTlsCertificate* certificate,
                                         GTlsCertificateFlags errors, gpointer self);

    ViewState State() const;
    static gboolean OnFullscreen(GtkWidget* view, gpointer self);

    PageKeys keys_;
    GtkWidget* view_;  // owned by the control that holds this view
    ReportedAddress reported_;
    PreparedPage prepared_;
    PageGuard guard_;
    PageRequests requests_;
    LoadWatcher progress_;
    PageKeyHolder keyHold_;
    PageZoom zoom_;
    PageMenu menu_;
};

}  // namespace qinvara::webview
