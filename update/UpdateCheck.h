// The update check made at every start, before MainWindow is first shown.
#pragma once

#include "forms/FormLayer.h"
#include "forms/FormTable.h"

namespace qinvara {

// Starts, on a thread of its own, what the check would otherwise wait for
// before its first request. Call it as early in the start as possible.
void PrepareUpdateCheck();

// Asks the update server for its switch and, when it reads exactly "1",
// shows the reminder modally.
void RunUpdateCheck(forms::FormLayer& layer);

// The reminder window's form.
const forms::Form& UpdateWindowForm();

}  // namespace qinvara
