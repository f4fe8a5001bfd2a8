// One engine view and everything the program keeps for it. A WebView makes
// its WebKitWebView, holds it, connects each of the engine's signals once,
// here, and hands the events to its parts, each of which carries out the
// rules of one stem of webview/: PageGuard (a hung or ended page),
// LoadWatcher (a slow or unanswered load), FailedLoads (the program's page
// for a failed load), PageRequests (the dialogs a page asks for), PageZoom,
// PageFind (the find bar) and, in the program's own views, PageKeys, PageKeyHolder and PageMenu.
// The same type serves the views of the program's forms (the result view,
// the hidden counter view) and every view a page opens, which a PageWindow
// holds; every WebView of the run is known, so that none outlives the
// program's end in a process of its own.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/GObjectRef.h"
#include "webview/PageProcess.h"
#include "webview/PageZoom.h"
#include "webview/PreparedPage.h"
#include "webview/ReportedAddress.h"
#include "webview/gtk/FailedLoad.h"
#include "webview/gtk/LoadWatch.h"
#include "webview/gtk/PageFind.h"
#include "webview/gtk/PageGuard.h"
#include "webview/gtk/PageKeyHold.h"
#include "webview/gtk/PageKeys.h"
#include "webview/gtk/PageMenu.h"
#include "webview/gtk/PageRequests.h"
#include "webview/gtk/PageZoom.h"

namespace qinvara::webview {

class PageWindow;

class WebView {
  public:
    // A view of one of the program's forms, in the program's one web
    // context. What its pages may ask for is PagePowers' and PageRequests'
    // to say, by whether the view is silent and shown; a hung or ended page
    // is PageGuard's. Pages may open windows of their own, each a
    // PageWindow outside the program's windows.
    // `keyLeft(virtualKey, modifiers)` hears of the keys that the page left
    // and the engine kept (PageKeys) while this view had the focus, and of
    // those its find bar's field left; it answers whether they were taken.
    // `openInBrowser(address)` hands an address chosen in the view's context
    // menu to the user's own browser.
    WebView(bool silent, std::function<bool(int, int)> keyLeft,
            std::function<void(const std::string&)> openInBrowser);
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    GtkWidget* Widget() const { return view_.get(); }
    // What stands in the window: the view with its find bar under it.
    GtkWidget* Outer() const { return find_.Widget(); }

    // ---- what a form does with its view ----
    void Load(const std::string& address);
    // Where the view is, as the program should see it (ReportedAddress).
    std::string Address() const;
    bool IsAt(std::string_view address) const;
    void Prepare(const std::string& address);
    void GoBack();
    void GoForward();
    void Zoom(ZoomChange change) { zoom_.Change(change); }
    void Find(FindCommand command) { find_.Do(command); }
    bool IsFinding() const { return find_.IsOpen(); }
    bool FindHasFocus() const { return find_.HasFocus(); }
    // Ends the page's web process now, as the view goes.
    void EndWebProcess();

    // ---- a key for the view, as its window gets it first ----
    // The WebView of `widget`; null for a widget that is none's view.
    static WebView* Of(GtkWidget* widget);
    // True when a key that follows a press into the page is held back until
    // the page has taken the press (PageKeyHolder); it comes again then.
    bool HoldKey(const GdkEventKey* event);
    // Runs `answered` once the page's process has dealt with everything sent
    // to it so far (PageGuard).
    void WhenAnswered(std::function<void()> answered) { guard_.WhenAnswered(std::move(answered)); }
    // The page got no answer to a key in time.
    void NotAnswering() { guard_.NotAnswering(); }

    // ---- a view that a page opened ----
    // `window` holds this view from now on, and hears of its page's title,
    // its readiness and its wish to close.
    void HeldBy(PageWindow* window) { window_ = window; }
    // A key of the holding window that the page left: true when it zoomed.
    bool ZoomKey(GtkWidget* window, const GdkEventKey* event) {
        return zoom_.WindowKey(window, event);
    }
    // Likewise: true when it was a find key, or Esc for an open find bar.
    bool FindKey(GtkWidget* window, const GdkEventKey* event) {
        return find_.WindowKey(window, event);
    }

    // Who can see the view: its pages may ask for no more than that allows
    // (PagePowers, PageRequests).
    ViewState State() const { return guard_.State(); }

    // ---- every view of the run ----
    // Ends every view's web process at once, as the program ends.
    static void EndAllWebProcesses();
    // Ends the web process `pid` for passing the memory ceiling: every view
    // it shows explains the end; a process no view is known to show (the
    // counter page's, which goes without the program's module) is simply
    // ended.
    static void EndForMemory(int pid);

  private:
    // A view that `opener`'s page opens: as silent as the opener
    // (PagePowers), in the opener's process and with its scripts.
    explicit WebView(WebView& opener);

    // The address of a load the program asked for that has yet to arrive.
    std::optional<std::string> Awaited() const;
    std::string_view EngineAddress() const;
    bool CanGoBack() const;
    bool BackStepsOntoOwnPage() const;
    void Connect();

    // The engine's signals, each connected once.
    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void OnAddressChanged(GObject* view, GParamSpec* property, gpointer self);
    static void OnTitleChanged(GObject* view, GParamSpec* property, gpointer self);
    static void OnProgressChanged(GObject* view, GParamSpec* property, gpointer self);
    static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* address,
                                 GError* error, gpointer self);
    static gboolean OnCertificateRefused(WebKitWebView* view, gchar* address,
                                         GTlsCertificate* certificate, GTlsCertificateFlags errors,
                                         gpointer self);
    static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
    static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
    static void OnReadyToShow(WebKitWebView* view, gpointer self);
    static void OnClose(WebKitWebView* view, gpointer self);
    static gboolean OnFullscreen(WebKitWebView* view, gpointer self);
    static void OnResponsiveChanged(GObject* view, GParamSpec* property, gpointer self);
    static void OnTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                             gpointer self);
    static gboolean OnMessage(WebKitWebView* view, WebKitUserMessage* message, gpointer self);
    static gboolean OnPermission(WebKitWebView* view, WebKitPermissionRequest* request,
                                 gpointer self);
    static gboolean OnColourChooser(WebKitWebView* view, WebKitColorChooserRequest* request,
                                    gpointer self);
    static gboolean OnNotification(WebKitWebView* view, WebKitNotification* notification,
                                   gpointer self);
    static gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
    static gboolean OnPrint(WebKitWebView* view, WebKitPrintOperation* operation, gpointer self);
    static gboolean OnFileChooser(WebKitWebView* view, WebKitFileChooserRequest* request,
                                  gpointer self);
    static gboolean OnAuthenticate(WebKitWebView* view, WebKitAuthenticationRequest* request,
                                   gpointer self);
    static gboolean OnContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                  WebKitHitTestResult* hit, gpointer self);
    // The widget's own.
    static void OnMapped(GtkWidget* view, gpointer self);
    static void OnUnmapped(GtkWidget* view, gpointer self);
    static gboolean OnButtonPress(GtkWidget* view, GdkEventButton* event, gpointer self);
    static gboolean OnKeyPress(GtkWidget* view, GdkEventKey* event, gpointer self);
    static gboolean OnKeyRelease(GtkWidget* view, GdkEventKey* event, gpointer self);
    static gboolean OnScroll(GtkWidget* view, GdkEventScroll* event, gpointer self);
    static gboolean OnDraw(GtkWidget* view, cairo_t* cr, gpointer self);
    // The reports of the page's key script.
    static void OnKeyLeft(WebKitUserContentManager* manager, WebKitJavascriptResult* report,
                          gpointer self);
    static void OnPressTaken(WebKitUserContentManager* manager, WebKitJavascriptResult* report,
                             gpointer self);

    // The page's key script, for a view of the program's forms; the views
    // its pages open share its manager.
    std::optional<PageKeys> keys_;
    std::function<bool(int, int)> keyLeft_;
    GObjectRef<GtkWidget> view_;
    // Holds the view in its box, and goes after every other part that uses it.
    PageFind find_;
    ReportedAddress reported_;
    PreparedPage prepared_;
    PageGuard guard_;
    PageRequests requests_;
    LoadWatcher progress_;
    FailedLoads failed_;
    PageZoom zoom_;
    // A view of the program's forms only: its keys wait for its presses, and
    // its context menu is the program's. A window a page opened keeps the
    // engine's, and its page goes fullscreen as it asks.
    std::optional<PageKeyHolder> keyHold_;
    std::optional<PageMenu> menu_;
    PageWindow* window_ = nullptr;  // the window that holds a view a page opened
};

}  // namespace qinvara::webview
