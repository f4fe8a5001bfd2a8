#include "update/UpdateCheck.h"

#include <cstdlib>
#include <exception>
#include <optional>
#include <thread>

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
    explicit RunningCheck(FetchClock::time_point deadline) { runningCheckDeadline = deadline; }
    RunningCheck(const RunningCheck&) = delete;
    RunningCheck& operator=(const RunningCheck&) = delete;
    ~RunningCheck() { runningCheckDeadline.reset(); }
};

// The switch's fetch, begun while the window is still being made. The
// check's time starts with it.
struct BegunFetch {
    FetchClock::time_point deadline;
    Bytes answer;
    std::thread thread;
};

std::optional<BegunFetch>& Begun() {
    static std::optional<BegunFetch> fetch;
    return fetch;
}

// A start that fails after the fetch has begun ends the process under it;
// the end waits for the fetch, which its deadline bounds.
void WaitForBegunFetch() {
    if (Begun() && Begun()->thread.joinable()) Begun()->thread.join();
}

// The switch's answer: the begun fetch's, once it is in, or that of a fetch
// made now.
Bytes SwitchAnswer() {
    std::optional<BegunFetch>& begun = Begun();
    if (!begun) return HttpFetch(UpdateSwitchUrl(), {UpdateCheckDeadline(), kSwitchMostBytes});
    begun->thread.join();
    Bytes answer = std::move(begun->answer);
    begun.reset();
    return answer;
}

}  // namespace

FetchClock::time_point UpdateCheckDeadline() {
    return runningCheckDeadline ? *runningCheckDeadline : FetchClock::now() + kUpdateCheckTime;
}

void PrepareUpdateCheck() { PrepareSystemProxy(); }

void BeginUpdateCheck() {
    std::optional<BegunFetch>& begun = Begun();
    if (begun) return;
    begun.emplace().deadline = FetchClock::now() + kUpdateCheckTime;
    try {
        begun->thread = std::thread([&fetch = *begun] {
            fetch.answer = HttpFetch(UpdateSwitchUrl(), {fetch.deadline, kSwitchMostBytes});
        });
    } catch (const std::exception&) {
        begun.reset();  // no thread to spare: the check fetches when it runs
        return;
    }
    static const bool waitsAtExit = std::atexit(WaitForBegunFetch) == 0;
    (void)waitsAtExit;
}

void RunUpdateCheck(forms::FormLayer& layer) {
    const RunningCheck check(Begun() ? Begun()->deadline : FetchClock::now() + kUpdateCheckTime);
    if (BytesToText(SwitchAnswer()) == Text("1")) layer.LoadWindow(UpdateWindowForm(), true);
}

}  // namespace qinvara
