#include "webview/gtk/BrowserView.h"

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

#include "webview/gtk/FailedLoad.h"
#include "webview/gtk/WebSession.h"
#include "webview/gtk/webprocess/Messages.h"

namespace qinvara::webview {

BrowserView::BrowserView(bool silent, std::function<void(int, int)> keyLeft,
                         std::function<void(const std::string&)> openInBrowser)
    : keys_(
          [this, keyLeft = std::move(keyLeft)](int key, int modifiers) {
              // The pages this view opened share its scripts; their keys are theirs.
              if (gtk_widget_has_focus(view_)) keyLeft(key, modifiers);
          },
          [this] { keyHold_.Taken(); }),
      view_(GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", SharedWebContext(),
                                    "settings", SharedWebSettings(), "user-content-manager",
                                    keys_.Manager(), nullptr))),
      guard_(view_, silent,
             [this]() -> std::optional<std::string> {
                 if (auto awaited = reported_.Awaited()) return std::string(*awaited);
                 return std::nullopt;
             }),
      requests_(view_, [this] { return State(); }),
      progress_(
          view_, [this] { return State(); }, [this] { return Address(); }),
      keyHold_(view_),
      zoom_(view_),
      menu_(
          view_, [this] { return Address(); }, [this] { return BackStepsOntoOwnPage(); },
          std::move(openInBrowser)) {
    TrackView(view_);
    AskPagePowers(view_);
    AllowPageWindows(view_);
    // The window is borderless and placed where it belongs: a page does not
    // move or grow it.
    g_signal_connect(view_, "enter-fullscreen", G_CALLBACK(OnFullscreen), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(OnCertificateRefused), this);
    AllowRetries(view_);
    g_signal_connect(view_, "notify::uri", G_CALLBACK(OnAddressChanged), this);
}

std::string_view BrowserView::EngineAddress() const {
    const gchar* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view_));
    return uri != nullptr ? uri : "";
}

ViewState BrowserView::State() const { return guard_.State(); }

gboolean BrowserView::OnFullscreen(GtkWidget*, gpointer) { return TRUE; }

void BrowserView::Load(const std::string& address) {
    guard_.BeforeLoad();
    reported_.Requested(address, EngineAddress());
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), address.c_str());
}

std::string BrowserView::Address() const { return std::string(reported_.Report(EngineAddress())); }

bool BrowserView::IsAt(std::string_view address) const {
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
void BrowserView::Prepare(const std::string& address) {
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
    if (webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view_)) == nullptr) {
        reported_.Preparing(PreparedPage::kAddress);
        ExtendNewWebProcesses();
        webkit_web_view_load_html(WEBKIT_WEB_VIEW(view_), page.c_str(), PreparedPage::kAddress);
        webkit_web_view_send_message_to_page(
            WEBKIT_WEB_VIEW(view_), webkit_user_message_new(webprocess::kLoadTlsBackend, nullptr),
            nullptr, nullptr, nullptr);
        // The engine reads the results page's certificate on this side too,
        // while the page waits for its answer.
        g_tls_backend_get_default();
    }
}

bool BrowserView::CanGoBack() const {
    WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(WEBKIT_WEB_VIEW(view_));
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
bool BrowserView::BackStepsOntoOwnPage() const {
    return webkit_web_view_can_go_back(WEBKIT_WEB_VIEW(view_)) && !CanGoBack();
}

void BrowserView::GoBack() {
    if (!CanGoBack()) return;
    reported_.HistoryStepped();
    webkit_web_view_go_back(WEBKIT_WEB_VIEW(view_));
}

void BrowserView::GoForward() {
    if (!webkit_web_view_can_go_forward(WEBKIT_WEB_VIEW(view_))) return;
    reported_.HistoryStepped();
    webkit_web_view_go_forward(WEBKIT_WEB_VIEW(view_));
}

void BrowserView::EndWebProcess() { webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(view_)); }

// ---- the engine's load events, fed to the reported address ----

void BrowserView::OnLoadChanged(GtkWidget*, int event, gpointer self) {
    auto* view = static_cast<BrowserView*>(self);
    if (event == WEBKIT_LOAD_COMMITTED) {
        view->reported_.LoadCommitted(view->EngineAddress());
    } else if (event == WEBKIT_LOAD_STARTED) {
        view->reported_.LoadStarted(view->EngineAddress());
    }
}

void BrowserView::OnAddressChanged(GObject*, GParamSpec*, gpointer self) {
    auto* view = static_cast<BrowserView*>(self);
    view->reported_.AddressChanged(view->EngineAddress(),
                                   webkit_web_view_is_loading(WEBKIT_WEB_VIEW(view->view_)));
}

// The program's page goes in under the failed address, where the view was
// sent: until it commits, the view goes on reporting that address, as for a
// load still under way, and a watch never sees the engine's address of the
// moment between the two loads.
gboolean BrowserView::OnLoadFailed(GtkWidget* widget, int, gchar* address, GError* error,
                                   gpointer self) {
    const bool cancelled = EngineCancelled(ErrorFamilyOf(error->domain), error->code);
    const bool replaced = !cancelled && ReplaceErrorPage(widget, address, error);
    static_cast<BrowserView*>(self)->reported_.LoadFailed(cancelled, replaced);
    return replaced ? TRUE : FALSE;
}

// Handled here, the engine reports no load-failed for it.
gboolean BrowserView::OnCertificateRefused(GtkWidget* widget, gchar* address, GTlsCertificate*,
                                           GTlsCertificateFlags, gpointer self) {
    const bool replaced = RefuseCertificate(widget, address);
    static_cast<BrowserView*>(self)->reported_.LoadFailed(false, replaced);
    return replaced ? TRUE : FALSE;
}

}  // namespace qinvara::webview
