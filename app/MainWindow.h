// The program's one permanent window: the painted title strip, the search
// page and the result view laid over it.
#pragma once

#include "forms/FormTable.h"

namespace qinvara {

const forms::Form& MainWindowForm();

// Readies, on threads of their own, what SendMainWindowRequests will need,
// so that it loads while the toolkit starts. Called first thing at start.
void PrepareMainWindowRequests();

// Sends the request MainWindow's creation waits for, so that its answer is
// on the way while the window is made. Called once the toolkit is open.
void SendMainWindowRequests();

}  // namespace qinvara
