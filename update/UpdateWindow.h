// The reminder that a newer version is out: the latest version and its
// notes, fetched as the window is made, and the way to the download page.
#pragma once

#include "forms/FormTable.h"
#include "update/FetchLimits.h"

namespace qinvara {

// The reminder's form; its fetches end by `deadline`, the check's own.
forms::Form UpdateWindowForm(FetchClock::time_point deadline);

}  // namespace qinvara
