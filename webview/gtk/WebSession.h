// The one web session that every view of the program shares.
#pragma once

#include <webkit2/webkit2.h>

namespace qinvara::webview {

// Kept in memory only: no disk cache, cookies, HSTS store or local storage,
// so the program leaves no files behind and every start reaches the servers
// afresh. Views and the windows they open share it, so a login made in one
// is seen by the others during the run. A download is written only where
// the user chooses, and never for a view nobody can see. Its web processes
// are held to the memory ceiling (PageMemory).
WebKitWebContext* SharedWebContext();
// Web processes started from now on load the program's module
// (webprocess/); those started before go without it.
void ExtendNewWebProcesses();
WebKitSettings* SharedWebSettings();

}  // namespace qinvara::webview
