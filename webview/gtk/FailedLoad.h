// Failed loads explained in the program's own words: in place of the
// engine's English error page, a page of the program's (webview/FailedLoad.h)
// that says what failed and offers to try again. The view's owner (WebView)
// tells it the engine's load events, failures and navigations.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>
#include <optional>

#include "webview/EngineErrorSorting.h"
#include "webview/FailedLoad.h"

namespace qinvara::webview {

// The library that raised an error of the engine's, for EngineErrorSorting.
ErrorFamily ErrorFamilyOf(GQuark domain);

// Shows the program's page for `address` in `view`, under that address, so
// that the history keeps it as if that page had loaded; nothing for an
// address that gets no page.
void ShowFailedLoadPage(GtkWidget* view, const char* address, LoadFailure failure);

class FailedLoads {
  public:
    explicit FailedLoads(GtkWidget* view);
    FailedLoads(const FailedLoads&) = delete;
    FailedLoads& operator=(const FailedLoads&) = delete;

    // A load started: a failure's page goes only to the load that failed.
    void LoadChanged(WebKitLoadEvent event);
    // Shows the program's page for a load of `address` that failed with
    // `error`; false when the failure keeps the engine's own handling (a
    // cancelled load, a download, a policy decision).
    bool Failed(const char* address, const GError* error);
    // Shows the page for a certificate the engine refused; a refused
    // certificate is never accepted anyway. False for an address that gets
    // no page.
    bool CertificateRefused(const char* address);
    // The page's try-again link loads the failed address again; true when
    // `decision` was that link's.
    bool Decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);

    // The view's current load: when it started, if it did.
    struct Load {
        std::optional<std::chrono::steady_clock::time_point> started;
    };

  private:
    GtkWidget* view_;
    // A new one for each load; a failure that waits for an answer holds on
    // to its own only as long as the view does.
    std::shared_ptr<const Load> current_ = std::make_shared<const Load>();
};

}  // namespace qinvara::webview
