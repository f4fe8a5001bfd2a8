#include "forms/gtk/BrowserView.h"

#include <webkit2/webkit2.h>

#include <optional>

#include "forms/FailedLoadPage.h"

namespace qinvara::forms {
namespace {

WebKitSettings* SharedSettings() {
    static WebKitSettings* settings = [] {
        WebKitSettings* s = webkit_settings_new();
        // Compositing costs tens of megabytes a view and buys these pages nothing.
        webkit_settings_set_hardware_acceleration_policy(s,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        webkit_settings_set_javascript_can_open_windows_automatically(s, TRUE);
        return s;
    }();
    return settings;
}

gboolean AnswerDialogSilently(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
    // Confirms and prompts get "cancel"; before-unload dialogs let the page go.
    if (webkit_script_dialog_get_dialog_type(dialog) ==
        WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
    }
    return TRUE;
}

gboolean DenyPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
}

gboolean CancelAuthentication(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer) {
    webkit_authentication_request_cancel(request);
    return TRUE;
}

gboolean CancelFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
    webkit_file_chooser_request_cancel(request);
    return TRUE;
}

gboolean Handled(WebKitWebView*, gpointer, gpointer) { return TRUE; }

void ShowPopupWindow(WebKitWebView* view, gpointer window) {
    (void)view;
    gtk_widget_show_all(GTK_WIDGET(window));
}

void ClosePopupWindow(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

// Whether the view's network requests for `address` go through a proxy, as
// the engine's own look-up (GIO's default resolver) would decide.
bool GoesThroughProxy(const gchar* address) {
    gchar** proxies =
        g_proxy_resolver_lookup(g_proxy_resolver_get_default(), address, nullptr, nullptr);
    bool proxied =
        proxies != nullptr && proxies[0] != nullptr && g_strcmp0(proxies[0], "direct://") != 0;
    g_strfreev(proxies);
    return proxied;
}

// The engine's error in the page's terms; none for a load that was stopped
// rather than failed (cancelled, a download, a policy decision), which keeps
// the engine's own handling.
std::optional<LoadFailure> FailureOf(const gchar* address, const GError* error) {
    if (error->domain == G_RESOLVER_ERROR ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND)) {
        // Behind a proxy the proxy looks the site up: a name we could not
        // find is the proxy's own.
        return GoesThroughProxy(address) ? LoadFailure::Proxy : LoadFailure::Name;
    }
    if (error->domain == G_TLS_ERROR) {
        return error->code == G_TLS_ERROR_BAD_CERTIFICATE ? LoadFailure::Certificate
                                                          : LoadFailure::SecureConnection;
    }
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
            case G_IO_ERROR_PROXY_FAILED:
            case G_IO_ERROR_PROXY_AUTH_FAILED:
            case G_IO_ERROR_PROXY_NEED_AUTH:
            case G_IO_ERROR_PROXY_NOT_ALLOWED:
                return LoadFailure::Proxy;
            case G_IO_ERROR_TIMED_OUT:
                return LoadFailure::Timeout;
            case G_IO_ERROR_NOT_SUPPORTED:
                return LoadFailure::SecureConnection;  // no TLS support in the engine
            case G_IO_ERROR_CANCELLED:
                return std::nullopt;
            case G_IO_ERROR_CONNECTION_REFUSED:
            case G_IO_ERROR_NETWORK_UNREACHABLE:
            case G_IO_ERROR_HOST_UNREACHABLE:
                // The first connection goes to the proxy when there is one.
                return GoesThroughProxy(address) ? LoadFailure::Proxy : LoadFailure::Connection;
            default:
                return LoadFailure::Connection;
        }
    }
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED) ||
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT)) {
        return LoadFailure::Connection;
    }
    return std::nullopt;
}

void ShowFailedLoadPage(GtkWidget* view, const gchar* address, LoadFailure failure) {
    // Under the failed address, so that the engine keeps its history as if
    // that page had loaded: Back leads where the user was, and a reload
    // tries the address again.
    webkit_web_view_load_alternate_html(WEBKIT_WEB_VIEW(view),
                                        FailedLoadPage(failure, address).c_str(), address, nullptr);
}

// True when the program's page stands in for the engine's.
bool ReplaceErrorPage(GtkWidget* view, const gchar* address, const GError* error) {
    if (address == nullptr || !GetsFailedLoadPage(address)) return false;
    std::optional<LoadFailure> failure = FailureOf(address, error);
    if (!failure) return false;
    ShowFailedLoadPage(view, address, *failure);
    return true;
}

gboolean ReplacePopupErrorPage(GtkWidget* view, int, gchar* address, GError* error, gpointer) {
    return ReplaceErrorPage(view, address, error) ? TRUE : FALSE;
}

// A certificate the engine does not trust is never accepted anyway.
gboolean RefuseCertificate(GtkWidget* view, gchar* address, GTlsCertificate*, GTlsCertificateFlags,
                           gpointer) {
    if (address == nullptr || !GetsFailedLoadPage(address)) return FALSE;
    ShowFailedLoadPage(view, address, LoadFailure::Certificate);
    return TRUE;
}

// The try-again link of the program's page loads the failed address, under
// which the page stands, once more.
gboolean RetryFailedLoad(GtkWidget* view, WebKitPolicyDecision* decision,
                         WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (target == nullptr || kRetryAddress != target) return FALSE;
    webkit_policy_decision_ignore(decision);
    const gchar* failed = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
    if (failed != nullptr && GetsFailedLoadPage(failed)) {
        // The same address as the view's: the engine loads it in place, with
        // no new step in the history.
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), failed);
    }
    return TRUE;
}

void Silence(GtkWidget* view);

GtkWidget* OpenPopup(WebKitWebView* opener, WebKitNavigationAction*, gpointer silent) {
    GtkWidget* popup = webkit_web_view_new_with_related_view(opener);
    if (silent != nullptr) Silence(popup);
    g_signal_connect(popup, "create", G_CALLBACK(OpenPopup), silent);
    g_signal_connect(popup, "load-failed", G_CALLBACK(ReplacePopupErrorPage), nullptr);
    g_signal_connect(popup, "load-failed-with-tls-errors", G_CALLBACK(RefuseCertificate), nullptr);
    g_signal_connect(popup, "decide-policy", G_CALLBACK(RetryFailedLoad), nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_container_add(GTK_CONTAINER(window), popup);
    g_signal_connect(popup, "ready-to-show", G_CALLBACK(ShowPopupWindow), window);
    g_signal_connect(popup, "close", G_CALLBACK(ClosePopupWindow), window);
    return popup;
}

void Silence(GtkWidget* view) {
    g_signal_connect(view, "script-dialog", G_CALLBACK(AnswerDialogSilently), nullptr);
    g_signal_connect(view, "permission-request", G_CALLBACK(DenyPermission), nullptr);
    g_signal_connect(view, "authenticate", G_CALLBACK(CancelAuthentication), nullptr);
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(CancelFileChooser), nullptr);
    g_signal_connect(view, "run-color-chooser", G_CALLBACK(Handled), nullptr);
    g_signal_connect(view, "show-notification", G_CALLBACK(Handled), nullptr);
}

}  // namespace

BrowserView::BrowserView(bool silent)
    : view_(GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                    webkit_web_context_get_default(), "settings", SharedSettings(),
                                    nullptr))) {
    if (silent) Silence(view_);
    // Any non-null marker makes the popups of a silent view silent too.
    g_signal_connect(view_, "create", G_CALLBACK(OpenPopup), silent ? view_ : nullptr);
    g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(OnCertificateRefused), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(RetryFailedLoad), nullptr);
    g_signal_connect(view_, "notify::uri", G_CALLBACK(OnAddressChanged), this);
}

std::string BrowserView::EngineAddress() const {
    const gchar* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view_));
    return uri != nullptr ? uri : "";
}

void BrowserView::Load(const std::string& address) {
    reported_.Requested(address, EngineAddress());
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), address.c_str());
}

std::string BrowserView::Address() const { return std::string(reported_.Report(EngineAddress())); }

void BrowserView::GoBack() {
    if (!webkit_web_view_can_go_back(WEBKIT_WEB_VIEW(view_))) return;
    reported_.HistoryStepped();
    webkit_web_view_go_back(WEBKIT_WEB_VIEW(view_));
}

void BrowserView::GoForward() {
    if (!webkit_web_view_can_go_forward(WEBKIT_WEB_VIEW(view_))) return;
    reported_.HistoryStepped();
    webkit_web_view_go_forward(WEBKIT_WEB_VIEW(view_));
}

// ---- the engine's load events, fed to the reported address ----

void BrowserView::OnLoadChanged(GtkWidget*, int event, gpointer self) {
    auto* view = static_cast<BrowserView*>(self);
    if (event == WEBKIT_LOAD_COMMITTED) {
        view->reported_.LoadCommitted();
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
    const bool cancelled =
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
    const bool replaced = !cancelled && ReplaceErrorPage(widget, address, error);
    static_cast<BrowserView*>(self)->reported_.LoadFailed(cancelled || replaced);
    return replaced ? TRUE : FALSE;
}

// Handled here, the engine reports no load-failed for it.
gboolean BrowserView::OnCertificateRefused(GtkWidget* widget, gchar* address,
                                           GTlsCertificate* certificate,
                                           GTlsCertificateFlags errors, gpointer self) {
    const gboolean replaced = RefuseCertificate(widget, address, certificate, errors, nullptr);
    static_cast<BrowserView*>(self)->reported_.LoadFailed(replaced != FALSE);
    return replaced;
}

}  // namespace qinvara::forms
