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

// Some pages wait for an answer: the proxy's part in a failure is known
// only after GIO's resolver has answered, as the engine's own look-up
// would, and a failure the engine gave no reason for only once the program
// has seen the site's certificate. A PAC server or a site that never
// answers must not hang the window, so the page then simply never replaces
// the engine's blank; nor does it replace a load the view went on to.
class PendingPage {
  public:
    PendingPage(GtkWidget* view, std::string address, FailureCause cause,
                const std::shared_ptr<const FailedLoads::Load>& failed)
        : view_(view), address_(std::move(address)), cause_(cause), failed_(failed) {}

    const FailureCause& Cause() const { return cause_; }

    // The view lets go of the failed load as it starts another, and as it
    // goes: the page is then forgotten.
    void Show(LoadFailure failure) const {
        if (!failed_.expired()) ShowFailedLoadPage(view_, address_.c_str(), failure);
    }

  private:
    GtkWidget* view_;
    std::string address_;
    FailureCause cause_;
    std::weak_ptr<const FailedLoads::Load> failed_;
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

FailedLoads::FailedLoads(GtkWidget* view) : view_(view) {}

void FailedLoads::LoadChanged(WebKitLoadEvent event) {
    if (event != WEBKIT_LOAD_STARTED) return;
    current_ = std::make_shared<const Load>(Load{std::chrono::steady_clock::now()});
}

bool FailedLoads::Failed(const gchar* address, const GError* error) {
    const auto took = current_->started ? std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - *current_->started)
                                        : std::chrono::milliseconds(0);
    std::optional<FailureCause> cause =
        CauseOf(SortEngineError(ErrorFamilyOf(error->domain), error->code), took);
    if (!cause || address == nullptr || !GetsFailedLoadPage(address, cause->direct)) return false;
    if (cause->certificateMayBeTheCause) {
        auto page = std::make_shared<PendingPage>(view_, address, *cause, current_);
        ProbeCertificate(address, [page](bool refused) {
            page->Show(AfterCertificateCheck(page->Cause(), refused));
        });
        return true;
    }
    if (!cause->proxyMayBeTheCause) {
        ShowFailedLoadPage(view_, address, cause->direct);
        return true;
    }
    auto page = std::make_unique<PendingPage>(view_, address, *cause, current_);
    g_proxy_resolver_lookup_async(g_proxy_resolver_get_default(), address, nullptr,
                                  ShowOnceTheProxyIsKnown, page.release());
    return true;
}

// A certificate the engine does not trust is never accepted anyway.
bool FailedLoads::CertificateRefused(const gchar* address) {
    if (address == nullptr || !GetsFailedLoadPage(address)) return false;
    ShowFailedLoadPage(view_, address, LoadFailure::Certificate);
    return true;
}

// The try-again link of the program's page loads the failed address, under
// which the page stands, once more.
bool FailedLoads::Decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return false;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (target == nullptr || kRetryAddress != target) return false;
    webkit_policy_decision_ignore(decision);
    const gchar* failed = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view_));
    if (failed != nullptr && GetsFailedLoadPage(failed)) {
        // The same address as the view's: the engine loads it in place, with
        // no new step in the history.
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), failed);
    }
    return true;
}

}  // namespace qinvara::webview
