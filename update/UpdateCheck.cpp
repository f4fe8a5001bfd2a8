#include "update/UpdateCheck.h"

#include <optional>

#include "update/BytesToText.h"
#include "update/HttpFetch.h"
#include "update/SystemProxy.h"
#include "update/UpdateAddresses.h"
#include "update/UpdateDeadline.h"
#include "update/UpdateLimits.h"

namespace qinvara {
namespace {

// Set while a check runs, so that the reminder's fetches share its deadline.
std::optional<FetchClock::time_point> runningCheckDeadline;

// Clears the running check's deadline however the check ends.
class RunningCheck {
  public:
    RunningCheck() { runningCheckDeadline = FetchClock::now() + kUpdateCheckTime; }
    RunningCheck(const RunningCheck&) = delete;
    RunningCheck& operator=(const RunningCheck&) = delete;
    ~RunningCheck() { runningCheckDeadline.reset(); }
};

}  // namespace

FetchClock::time_point UpdateCheckDeadline() {
    return runningCheckDeadline ? *runningCheckDeadline : FetchClock::now() + kUpdateCheckTime;
}

void PrepareUpdateCheck() { WarmSystemProxy(); }

void RunUpdateCheck(forms::FormLayer& layer) {
    const RunningCheck check;
    const bool switchedOn =
        BytesToText(HttpFetch(UpdateSwitchUrl(), {UpdateCheckDeadline(), kSwitchMostBytes})) ==
        Text("1");
    if (switchedOn) layer.LoadWindow(UpdateWindowForm(), true);
}

}  // namespace qinvara
