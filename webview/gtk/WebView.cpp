#include "webview/gtk/WebView.h"

#include <signal.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "webview/PagePowers.h"
#include "webview/PageWindowLimit.h"
#include "webview/gtk/PageWindow.h"
#include "webview/gtk/WebSession.h"
#include "webview/gtk/webprocess/Messages.h"

namespace qinvara::webview {
namespace {

// Every WebView of the run, in the order they were made.
std::vector<WebView*>& LiveViews() {
    static std::vector<WebView*> views;
    return views;
}

PageWindowLimit& OpenPageWindows() {
    static PageWindowLimit limit;
    return limit;
}

}  // namespace

WebView::WebView(bool silent, std::function<bool(int, int)> keyLeft,
                 std::function<void(const std::string&)> openInBrowser)
    : keys_(std::in_place),
      keyLeft_(std::move(keyLeft)),
      view_(GObjectRef<GtkWidget>::Share(GTK_WIDGET(
          g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", SharedWebContext(), "settings",
                       SharedWebSettings(), "user-content-manager", keys_->Manager(), nullptr)))),
      find_(Widget(), keyLeft_),
      guard_(Widget(), silent, [this] { return Awaited(); }),
      requests_(Widget(), guard_),
      progress_(
          Widget(), [this] { return State(); }, [this] { return Address(); }),
      failed_(Widget()),
      zoom_(Widget()),
      keyHold_(std::in_place),
      menu_(
          std::in_place, [this] { return Address(); }, [this] { return BackStepsOntoOwnPage(); },
          std::move(openInBrowser)) {
    Connect();
}

WebView::WebView(WebView& opener)
    : view_(GObjectRef<GtkWidget>::Share(
          webkit_web_view_new_with_related_view(WEBKIT_WEB_VIEW(opener.Widget())))),
      // Without a form, the keys its field leaves go on to the window.
      find_(Widget(), nullptr),
      guard_(Widget(), PageWindowSilent(opener.State()), [this] { return Awaited(); }),
      requests_(Widget(), guard_),
      progress_(
          Widget(), [this] { return State(); }, [this] { return Address(); }),
      failed_(Widget()),
      zoom_(Widget()) {
    Connect();
}

// Every signal of the engine's that the program answers, each once.
void WebView::Connect() {
    LiveViews().push_back(this);
    GtkWidget* view = Widget();
    // The user's presses and keys tell a page's print apart from one it
    // makes up (PageRequests); a press also holds the keys behind it
    // (PageKeyHolder).
    gtk_widget_add_events(view, GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK);
    if (keyHold_) gtk_widget_add_events(view, GDK_BUTTON_PRESS_MASK | GDK_KEY_RELEASE_MASK);

    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view, "notify::uri", G_CALLBACK(OnAddressChanged), this);
    g_signal_connect(view, "notify::title", G_CALLBACK(OnTitleChanged), this);
    g_signal_connect(view, "notify::estimated-load-progress", G_CALLBACK(OnProgressChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(OnCertificateRefused), this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view, "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(view, "ready-to-show", G_CALLBACK(OnReadyToShow), this);
    g_signal_connect(view, "close", G_CALLBACK(OnClose), this);
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(OnFullscreen), this);
    g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(OnResponsiveChanged),
                     this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnTerminated), this);
    g_signal_connect(view, "user-message-received", G_CALLBACK(OnMessage), this);
    g_signal_connect(view, "permission-request", G_CALLBACK(OnPermission), this);
    g_signal_connect(view, "run-color-chooser", G_CALLBACK(OnColourChooser), this);
    g_signal_connect(view, "show-notification", G_CALLBACK(OnNotification), this);
    g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), this);
    g_signal_connect(view, "print", G_CALLBACK(OnPrint), this);
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(OnFileChooser), this);
    g_signal_connect(view, "authenticate", G_CALLBACK(OnAuthenticate), this);
    g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(view, "map", G_CALLBACK(OnMapped), this);
    g_signal_connect(view, "unmap", G_CALLBACK(OnUnmapped), this);
    // Before the engine's own handlers, which run last.
    g_signal_connect(view, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(view, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(view, "key-release-event", G_CALLBACK(OnKeyRelease), this);
    // Ahead of the engine: a turn under Ctrl zooms and never scrolls the page.
    g_signal_connect(view, "scroll-event", G_CALLBACK(OnScroll), this);
    // Over the page, once it is painted.
    g_signal_connect_after(view, "draw", G_CALLBACK(OnDraw), this);
    if (keys_) {
        g_signal_connect(keys_->Manager(), "script-message-received::keyLeft",
                         G_CALLBACK(OnKeyLeft), this);
        g_signal_connect(keys_->Manager(), "script-message-received::pressTaken",
                         G_CALLBACK(OnPressTaken), this);
    }
}

WebView::~WebView() {
    std::erase(LiveViews(), this);
    // The view may outlive its owner for a moment, and the manager may live
    // on in the views this one's pages opened.
    g_signal_handlers_disconnect_by_data(Widget(), this);
    if (keys_) g_signal_handlers_disconnect_by_data(keys_->Manager(), this);
}

WebView* WebView::Of(GtkWidget* widget) {
    for (WebView* view : LiveViews()) {
        if (view->Widget() == widget) return view;
    }
    return nullptr;
}

void WebView::EndAllWebProcesses() {
    // A page hung in a loop would not notice the program's end for seconds.
    for (WebView* view : std::vector<WebView*>(LiveViews())) view->EndWebProcess();
}

void WebView::EndForMemory(int pid) {
    WebView* shown = nullptr;
    for (WebView* view : LiveViews()) {
        if (view->guard_.ProcessId() != pid) continue;
        view->guard_.EndingForMemory();
        shown = view;
    }
    if (shown != nullptr)
        shown->EndWebProcess();
    else
        kill(pid, SIGKILL);
}

std::string_view WebView::EngineAddress() const {
    const gchar* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(Widget()));
    return uri != nullptr ? uri : "";
}

void WebView::Load(const std::string& address) {
    guard_.BeforeLoad();
    reported_.Requested(address, EngineAddress());
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(Widget()), address.c_str());
}

std::optional<std::string> WebView::Awaited() const {
    if (auto awaited = reported_.Awaited()) return std::string(*awaited);
    return std::nullopt;
}

std::string WebView::Address() const { return std::string(reported_.Report(EngineAddress())); }

bool WebView::IsAt(std::string_view address) const {
    return reported_.Report(EngineAddress()) == address;
}

namespace {

// Laid out but never painted: the first results page finds the engine's
// text, field and script machinery already in use, and a view shown before
// the results arrive shows an empty page, as it always has.
constexpr const char* kWarmUpBody =
    "<body style=\"visibility:hidden\"><p>搜索 Search</p><input><a href=\"#\">#</a>"
    "<script>document.body.offsetWidth</script></body>";

// Two hints open two connections: a results page asks for its own parts
// while its document still arrives, as on a later search.
std::string ConnectionHints(const char* origin) {
    char* attribute = g_markup_escape_text(origin, -1);
    const std::string hint = std::string("<link rel=\"preconnect\" href=\"") + attribute + "\">";
    g_free(attribute);
    return hint + hint;
}

}  // namespace

// The engine starts a view's web process at its first load. A page loaded
// while the user types pays for that before the search, and the name of the
// search's host is looked up meanwhile.
void WebView::Prepare(const std::string& address) {
    if (!prepared_.Ask()) return;
    std::string page;
    if (GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr)) {
        if (const char* host = g_uri_get_host(uri)) {
            webkit_web_context_prefetch_dns(SharedWebContext(), host);
            // The engine opens connections to the server ahead; no request
            // is sent until the search.
            char* origin = g_uri_join(G_URI_FLAGS_NONE, g_uri_get_scheme(uri), nullptr, host,
                                      g_uri_get_port(uri), "", nullptr, nullptr);
            page = ConnectionHints(origin);
            g_free(origin);
        }
        g_uri_unref(uri);
    }
    page += kWarmUpBody;
    auto* view = WEBKIT_WEB_VIEW(Widget());
    if (webkit_web_view_get_uri(view) == nullptr) {
        reported_.Preparing(PreparedPage::kAddress);
        ExtendNewWebProcesses();
        webkit_web_view_load_html(view, page.c_str(), PreparedPage::kAddress);
        webkit_web_view_send_message_to_page(
            view, webkit_user_message_new(webprocess::kLoadTlsBackend, nullptr), nullptr, nullptr,
            nullptr);
        // The engine reads the results page's certificate on this side too,
        // while the page waits for its answer.
        g_tls_backend_get_default();
    }
}

bool WebView::CanGoBack() const {
    WebKitBackForwardList* history =
        webkit_web_view_get_back_forward_list(WEBKIT_WEB_VIEW(Widget()));
    WebKitBackForwardListItem* back = webkit_back_forward_list_get_back_item(history);
    std::optional<std::string_view> backAddress;
    if (back != nullptr) {
        const gchar* uri = webkit_back_forward_list_item_get_uri(back);
        backAddress = uri != nullptr ? uri : "";
    }
    return prepared_.MayGoBackTo(backAddress,
                                 webkit_back_forward_list_get_nth_item(history, -2) == nullptr);
}

// The engine's own Back, in the context menu, knows nothing of the view's
// empty page.
bool WebView::BackStepsOntoOwnPage() const {
    return webkit_web_view_can_go_back(WEBKIT_WEB_VIEW(Widget())) && !CanGoBack();
}

void WebView::GoBack() {
    if (!CanGoBack()) return;
    reported_.HistoryStepped();
    webkit_web_view_go_back(WEBKIT_WEB_VIEW(Widget()));
}

void WebView::GoForward() {
    if (!webkit_web_view_can_go_forward(WEBKIT_WEB_VIEW(Widget()))) return;
    reported_.HistoryStepped();
    webkit_web_view_go_forward(WEBKIT_WEB_VIEW(Widget()));
}

void WebView::EndWebProcess() { webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(Widget())); }

bool WebView::HoldKey(const GdkEventKey* event) { return keyHold_ && keyHold_->Hold(event); }

// ---- loads ----

void WebView::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* view = static_cast<WebView*>(self);
    view->progress_.LoadChanged(event);
    if (event == WEBKIT_LOAD_COMMITTED) {
        view->reported_.LoadCommitted(view->EngineAddress());
        view->find_.PageCommitted();
    } else if (event == WEBKIT_LOAD_STARTED) {
        view->reported_.LoadStarted(view->EngineAddress());
    }
    view->failed_.LoadChanged(event);
}

void WebView::OnAddressChanged(GObject*, GParamSpec*, gpointer self) {
    auto* view = static_cast<WebView*>(self);
    view->reported_.AddressChanged(view->EngineAddress(),
                                   webkit_web_view_is_loading(WEBKIT_WEB_VIEW(view->Widget())));
    // A page's window shows its address while the page has no title.
    if (view->window_ != nullptr) view->window_->TitleChanged();
}

void WebView::OnTitleChanged(GObject*, GParamSpec*, gpointer self) {
    auto* view = static_cast<WebView*>(self);
    if (view->window_ != nullptr) view->window_->TitleChanged();
}

void WebView::OnProgressChanged(GObject*, GParamSpec*, gpointer self) {
    static_cast<WebView*>(self)->progress_.ProgressChanged();
}

// The program's page goes in under the failed address, where the view was
// sent: until it commits, the view goes on reporting that address, as for a
// load still under way, and a watch never sees the engine's address of the
// moment between the two loads.
gboolean WebView::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* address, GError* error,
                               gpointer self) {
    auto* view = static_cast<WebView*>(self);
    const bool cancelled = EngineCancelled(ErrorFamilyOf(error->domain), error->code);
    const bool replaced = !cancelled && view->failed_.Failed(address, error);
    view->reported_.LoadFailed(cancelled, replaced);
    return replaced ? TRUE : FALSE;
}

// Handled here, the engine reports no load-failed for it.
gboolean WebView::OnCertificateRefused(WebKitWebView*, gchar* address, GTlsCertificate*,
                                       GTlsCertificateFlags, gpointer self) {
    auto* view = static_cast<WebView*>(self);
    const bool replaced = view->failed_.CertificateRefused(address);
    view->reported_.LoadFailed(false, replaced);
    return replaced ? TRUE : FALSE;
}

gboolean WebView::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self) {
    return static_cast<WebView*>(self)->failed_.Decide(decision, type) ? TRUE : FALSE;
}

// ---- windows pages open ----

// Script opens a window only in answer to the user (SharedWebSettings), and
// no more than a handful are open at once (PageWindowLimit); null opens none.
GtkWidget* WebView::OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer self) {
    if (!OpenPageWindows().TryOpen()) return nullptr;
    auto* opener = static_cast<WebView*>(self);
    std::unique_ptr<WebView> opened(new WebView(*opener));
    GtkWidget* widget = opened->Widget();
    PageWindow::Open(std::move(opened), opener->Widget(), OpenPageWindows().Open() - 1,
                     [] { OpenPageWindows().Closed(); });
    return widget;
}

void WebView::OnReadyToShow(WebKitWebView*, gpointer self) {
    auto* view = static_cast<WebView*>(self);
    if (view->window_ != nullptr) view->window_->ReadyToShow();
}

// The window goes, and this with it.
void WebView::OnClose(WebKitWebView*, gpointer self) {
    auto* view = static_cast<WebView*>(self);
    if (view->window_ != nullptr) view->window_->CloseAsked();
}

// The program's windows are borderless and placed where they belong: a page
// does not move or grow them.
gboolean WebView::OnFullscreen(WebKitWebView*, gpointer self) {
    return static_cast<WebView*>(self)->keys_ ? TRUE : FALSE;
}

// ---- the page's process ----

void WebView::OnResponsiveChanged(GObject*, GParamSpec*, gpointer self) {
    static_cast<WebView*>(self)->guard_.ResponsiveChanged();
}

void WebView::OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                           gpointer self) {
    static_cast<WebView*>(self)->guard_.Terminated(reason);
}

gboolean WebView::OnMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self) {
    return static_cast<WebView*>(self)->guard_.Message(message) ? TRUE : FALSE;
}

void WebView::OnMapped(GtkWidget*, gpointer self) { static_cast<WebView*>(self)->guard_.Mapped(); }

void WebView::OnUnmapped(GtkWidget*, gpointer self) {
    static_cast<WebView*>(self)->guard_.Unmapped();
}

// ---- what pages ask of the user ----

// FALSE leaves the request to the engine's own handling.
gboolean WebView::OnPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer self) {
    if (PageMay(PagePower::Permission, static_cast<WebView*>(self)->State())) return FALSE;
    webkit_permission_request_deny(request);
    return TRUE;
}

gboolean WebView::OnColourChooser(WebKitWebView*, WebKitColorChooserRequest*, gpointer self) {
    return PageMay(PagePower::ColourChooser, static_cast<WebView*>(self)->State()) ? FALSE : TRUE;
}

gboolean WebView::OnNotification(WebKitWebView*, WebKitNotification*, gpointer self) {
    return PageMay(PagePower::Notification, static_cast<WebView*>(self)->State()) ? FALSE : TRUE;
}

gboolean WebView::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
    return static_cast<WebView*>(self)->requests_.ScriptDialog(dialog) ? TRUE : FALSE;
}

gboolean WebView::OnPrint(WebKitWebView*, WebKitPrintOperation* operation, gpointer self) {
    return static_cast<WebView*>(self)->requests_.Print(operation) ? TRUE : FALSE;
}

gboolean WebView::OnFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer self) {
    return static_cast<WebView*>(self)->requests_.FileChooser(request) ? TRUE : FALSE;
}

gboolean WebView::OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request,
                                 gpointer self) {
    return static_cast<WebView*>(self)->requests_.Authenticate(request) ? TRUE : FALSE;
}

// TRUE shows no menu at all; a window a page opened keeps the engine's.
gboolean WebView::OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                WebKitHitTestResult* hit, gpointer self) {
    auto* view = static_cast<WebView*>(self);
    if (!view->menu_) return FALSE;
    return view->menu_->Plan(menu, hit) ? FALSE : TRUE;
}

// ---- the user's input ----

gboolean WebView::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* view = static_cast<WebView*>(self);
    view->requests_.UserInput();
    if (view->keyHold_) view->keyHold_->Pressed(event);
    view->find_.ViewPressed();
    return FALSE;  // the page gets it as before
}

gboolean WebView::OnKeyPress(GtkWidget*, GdkEventKey*, gpointer self) {
    static_cast<WebView*>(self)->requests_.UserInput();
    return FALSE;  // the page gets it as before
}

// A key's release reaches the view itself, its press having gone by the
// window: one held stays behind its press.
gboolean WebView::OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self) {
    return static_cast<WebView*>(self)->HoldKey(event) ? TRUE : FALSE;
}

gboolean WebView::OnScroll(GtkWidget*, GdkEventScroll* event, gpointer self) {
    return static_cast<WebView*>(self)->zoom_.Scrolled(event) ? TRUE : FALSE;
}

// The progress line first, the zoom's notice over it.
gboolean WebView::OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    auto* view = static_cast<WebView*>(self);
    view->progress_.Draw(cr);
    view->zoom_.Draw(cr);
    return FALSE;
}

// ---- the page's key script ----

void WebView::OnKeyLeft(WebKitUserContentManager*, WebKitJavascriptResult* report, gpointer self) {
    auto* view = static_cast<WebView*>(self);
    const std::optional<PageKeys::Key> key = PageKeys::KeyLeft(report);
    // The pages this view opened share its scripts; their keys are theirs.
    if (key && gtk_widget_has_focus(view->Widget()))
        view->keyLeft_(key->virtualKey, key->modifiers);
}

void WebView::OnPressTaken(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self) {
    auto* view = static_cast<WebView*>(self);
    if (view->keyHold_) view->keyHold_->Taken();
}

}  // namespace qinvara::webview
