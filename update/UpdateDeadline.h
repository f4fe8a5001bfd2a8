// The deadline shared by the update check's fetches.
#pragma once

#include "update/FetchLimits.h"

namespace qinvara {

// The running check's deadline; a fresh one when the reminder is loaded
// without a check (nothing else loads it today).
FetchClock::time_point UpdateCheckDeadline();

}  // namespace qinvara
