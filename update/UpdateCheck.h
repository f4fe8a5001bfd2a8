// The update check made at every start, before MainWindow is first shown.
#pragma once

#include "forms/FormLayer.h"
#include "forms/FormTable.h"

namespace qinvara {

// Readies what the check's request needs (the system's proxy resolver) on a
// thread of its own, so that it loads while the toolkit starts.
void PrepareUpdateCheck();

// Sends the check's request on a thread of its own, so that its answer is
// on the way while the window is made; RunUpdateCheck takes it from there.
// Call it once the toolkit is open, when the start can no longer end for
// want of a display.
void BeginUpdateCheck();

// Asks the update server for its switch (or waits for the answer to the
// request BeginUpdateCheck sent) and, when it reads exactly "1", shows the
// reminder modally.
void RunUpdateCheck(forms::FormLayer& layer);

// The reminder window's form.
const forms::Form& UpdateWindowForm();

}  // namespace qinvara
