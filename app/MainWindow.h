// The program's one permanent window: the painted title strip, the search
// page and the result view laid over it.
#pragma once

#include "forms/FormTable.h"

namespace qinvara {

const forms::Form& MainWindowForm();

// Readies what those requests need, while the toolkit starts.
void PrepareMainWindowRequests();

// Sends the request MainWindow's creation waits for, so that its answer is
// on the way while the window is made. Called once the toolkit is open.
void SendMainWindowRequests();

}  // namespace qinvara
