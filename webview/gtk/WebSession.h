// The one web session that every browser view of the program shares, and
// the windows its pages open.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace qinvara::webview {

// Kept in memory only: no disk cache, cookies, HSTS store or local storage,
// so the program leaves no files behind and every start reaches the servers
// afresh. Views and the windows they open share it, so a login made in one
// is seen by the others during the run. A download is written only where
// the user chooses, and never for a view nobody can see.
WebKitWebContext* SharedWebContext();
// Web processes started from now on load the program's module
// (webprocess/); those started before go without it.
void ExtendNewWebProcesses();
WebKitSettings* SharedWebSettings();

// The pages of `view` get a permission, the colour chooser or a
// notification only as PagePowers allows, by who can see the view (its
// PageGuard, attached first); their dialogs follow PageRequests.
void AskPagePowers(GtkWidget* view);

// Counts `view` among the views whose processes end with the program.
void TrackView(GtkWidget* view);
// Ends the web process of every view at once, as the program ends.
void EndAllWebProcesses();

// Lets the pages of `view` open windows of their own: plain top-level
// windows outside the program's windows, as silent as `view`
// (PagePowers), and no more than a handful at once (PageWindowLimit).
void AllowPageWindows(GtkWidget* view);

}  // namespace qinvara::webview
