// Failed loads explained in the program's own words: in place of the
// engine's English error page, a page of the program's (FailedLoad.h)
// that says what failed and offers to try again.
#pragma once

#include <gtk/gtk.h>

#include "webview/EngineErrorSorting.h"
#include "webview/FailedLoad.h"

namespace qinvara::webview {

// The library that raised an error of the engine's, for EngineErrorSorting.
ErrorFamily ErrorFamilyOf(GQuark domain);

// Shows the program's page for `address` in `view`, under that address, so
// that the history keeps it as if that page had loaded; nothing for an
// address that gets no page.
void ShowFailedLoadPage(GtkWidget* view, const char* address, LoadFailure failure);
// Shows the program's page for a load of `address` that failed with
// `error`; false when the failure keeps the engine's own handling (a
// cancelled load, a download, a policy decision).
bool ReplaceErrorPage(GtkWidget* view, const char* address, const GError* error);
// Shows the page for a certificate the engine refused; a refused
// certificate is never accepted anyway. False for an address that gets no page.
bool RefuseCertificate(GtkWidget* view, const char* address);
// The page's try-again link loads the failed address again in `view`.
void AllowRetries(GtkWidget* view);
// All of the above for a view whose load events no one else watches (a
// window a page opened).
void ExplainFailedLoads(GtkWidget* view);

}  // namespace qinvara::webview
