#include "webview/gtk/FailedLoad.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "webview/EngineErrorSorting.h"
#include "webview/FailedLoad.h"
#include "webview/FailedLoadCause.h"
#include "webview/gtk/CertificateProbe.h"

namespace qinvara::webview {
namespace {

// The engine's own codes that EngineErrorSorting tells apart.
static_assert(engine_code::kNetworkTransport == WEBKIT_NETWORK_ERROR_TRANSPORT);
static_assert(engine_code::kNetworkUnknownProtocol == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL);
static_assert(engine_code::kNetworkCancelled == WEBKIT_NETWORK_ERROR_CANCELLED);
static_assert(engine_code::kNetworkFailed == WEBKIT_NETWORK_ERROR_FAILED);
static_assert(engine_code::kPolicyCannotShowAddress == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI);

// The view's current load: when it started, and which of the program's
// loads it is, kept on the view.
constexpr const char* kLoadStartKey = "qinvara-load-started";

struct LoadStart {
    std::chrono::steady_clock::time_point when;
    unsigned long number;
};

void RememberLoadStart(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_STARTED) return;
    static unsigned long loads = 0;
    auto* started = new LoadStart{std::chrono::steady_clock::now(), ++loads};
    g_object_set_data_full(G_OBJECT(view), kLoadStartKey, started,
                           [](gpointer data) { delete static_cast<LoadStart*>(data); });
}

const LoadStart* CurrentLoad(GtkWidget* view) {
    return static_cast<const LoadStart*>(g_object_get_data(G_OBJECT(view), kLoadStartKey));
}

std::chrono::milliseconds LoadTook(GtkWidget* view) {
    const LoadStart* started = CurrentLoad(view);
    if (started == nullptr) return std::chrono::milliseconds(0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 started->when);
}

unsigned long CurrentLoadNumber(GtkWidget* view) {
    const LoadStart* started = CurrentLoad(view);
    return started != nullptr ? started->number : 0;
}

}  // namespace

ErrorFamily ErrorFamilyOf(GQuark domain) {
    if (domain == G_RESOLVER_ERROR) return ErrorFamily::Resolver;
    if (domain == G_IO_ERROR) return ErrorFamily::Io;
    if (domain == G_TLS_ERROR) return ErrorFamily::Tls;
    if (domain == WEBKIT_NETWORK_ERROR) return ErrorFamily::EngineNetwork;
    if (domain == WEBKIT_POLICY_ERROR) return ErrorFamily::EnginePolicy;
    return ErrorFamily::Other;
}

void ShowFailedLoadPage(GtkWidget* view, const gchar* address, LoadFailure failure) {
    if (address == nullptr || !GetsFailedLoadPage(address, failure)) return;
    // Under the failed address, so that the engine keeps its history as if
    // that page had loaded: Back leads where the user was, and a reload
    // tries the address again.
    webkit_web_view_load_alternate_html(WEBKIT_WEB_VIEW(view),
                                        FailedLoadPage(failure, address).c_str(), address, nullptr);
}

namespace {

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

// Some pages wait for an answer: the proxy's part in a failure is known
// only after GIO's resolver has answered, as the engine's own look-up
// would, and a failure the engine gave no reason for only once the program
// has seen the site's certificate. A PAC server or a site that never
// answers must not hang the window, so the page then simply never replaces
// the engine's blank; nor does it replace a load the view went on to.
class PendingPage {
  public:
    PendingPage(GtkWidget* view, std::string address, FailureCause cause)
        : view_(view), address_(std::move(address)), cause_(cause), load_(CurrentLoadNumber(view)) {
        // A view closed meanwhile is forgotten, not kept alive.
        g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
    }
    ~PendingPage() {
        if (view_ != nullptr)
            g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
    }
    PendingPage(const PendingPage&) = delete;
    PendingPage& operator=(const PendingPage&) = delete;

    const FailureCause& Cause() const { return cause_; }

    void Show(LoadFailure failure) const {
        if (view_ != nullptr && CurrentLoadNumber(view_) == load_)
            ShowFailedLoadPage(view_, address_.c_str(), failure);
    }

  private:
    GtkWidget* view_;
    std::string address_;
    FailureCause cause_;
    unsigned long load_;
};

void ShowOnceTheProxyIsKnown(GObject* resolver, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingPage> page(static_cast<PendingPage*>(data));
    gchar** proxies = g_proxy_resolver_lookup_finish(G_PROXY_RESOLVER(resolver), result, nullptr);
    const bool proxied =
        proxies != nullptr && proxies[0] != nullptr && g_strcmp0(proxies[0], "direct://") != 0;
    g_strfreev(proxies);
    page->Show(proxied ? LoadFailure::Proxy : page->Cause().direct);
}

}  // namespace

bool ReplaceErrorPage(GtkWidget* view, const gchar* address, const GError* error) {
    std::optional<FailureCause> cause =
        CauseOf(SortEngineError(ErrorFamilyOf(error->domain), error->code), LoadTook(view));
    if (!cause || address == nullptr || !GetsFailedLoadPage(address, cause->direct)) return false;
    if (cause->certificateMayBeTheCause) {
        auto page = std::make_shared<PendingPage>(view, address, *cause);
        ProbeCertificate(address, [page](bool refused) {
            page->Show(AfterCertificateCheck(page->Cause(), refused));
        });
        return true;
    }
    if (!cause->proxyMayBeTheCause) {
        ShowFailedLoadPage(view, address, cause->direct);
        return true;
    }
    auto page = std::make_unique<PendingPage>(view, address, *cause);
    g_proxy_resolver_lookup_async(g_proxy_resolver_get_default(), address, nullptr,
                                  ShowOnceTheProxyIsKnown, page.release());
    return true;
}

// A certificate the engine does not trust is never accepted anyway.
bool RefuseCertificate(GtkWidget* view, const gchar* address) {
    if (address == nullptr || !GetsFailedLoadPage(address)) return false;
    ShowFailedLoadPage(view, address, LoadFailure::Certificate);
    return true;
}

namespace {

gboolean ReplaceWindowErrorPage(GtkWidget* view, int, gchar* address, GError* error, gpointer) {
    return ReplaceErrorPage(view, address, error) ? TRUE : FALSE;
}

gboolean RefuseWindowCertificate(GtkWidget* view, gchar* address, GTlsCertificate*,
                                 GTlsCertificateFlags, gpointer) {
    return RefuseCertificate(view, address) ? TRUE : FALSE;
}

}  // namespace

void AllowRetries(GtkWidget* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(RetryFailedLoad), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(RememberLoadStart), nullptr);
}

void ExplainFailedLoads(GtkWidget* view) {
    g_signal_connect(view, "load-failed", G_CALLBACK(ReplaceWindowErrorPage), nullptr);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(RefuseWindowCertificate),
                     nullptr);
    AllowRetries(view);
}

}  // namespace qinvara::webview
