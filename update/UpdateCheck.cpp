/*
 * Fetches the update switch, either ahead on a worker thread that Begin starts or inline when Run
 * finds no such thread, and shows the reminder form modally when the answer reads exactly "1". One
 * deadline, fixed by whichever of Begin or Run comes first, bounds the switch and the reminder's
 * own fetches.
 */
#include "update/UpdateCheck.h"

#include <system_error>
#include <utility>

#include "update/BytesToText.h"
#include "update/SystemProxy.h"
#include "update/UpdateAddresses.h"
#include "update/UpdateLimits.h"
#include "update/UpdateWindow.h"

namespace qinvara {

UpdateCheck::~UpdateCheck() {
    if (sent_.joinable()) sent_.join();
}

void UpdateCheck::Prepare() { PrepareSystemProxy(); }

void UpdateCheck::Begin() {
    if (deadline_) return;
    deadline_ = FetchClock::now() + kUpdateCheckTime;
    try {
        sent_ = std::thread([this, deadline = *deadline_] {
            // Written only on this thread; SwitchAnswer reads it only after join, which orders the
            // write before the move.
            sentAnswer_ = HttpFetch(UpdateSwitchUrl(), {deadline, kSwitchMostBytes});
        });
    } catch (const std::system_error&) {
        // No thread to spare: the check fetches when it runs.
    }
}

Bytes UpdateCheck::SwitchAnswer(FetchClock::time_point deadline) {
    if (!sent_.joinable()) return HttpFetch(UpdateSwitchUrl(), {deadline, kSwitchMostBytes});
    sent_.join();
    return std::move(sentAnswer_);
}

void UpdateCheck::Run(forms::FormLayer& layer) {
    if (!deadline_) deadline_ = FetchClock::now() + kUpdateCheckTime;
    if (BytesToText(SwitchAnswer(*deadline_)) != Text("1")) return;
    reminder_ = UpdateWindowForm(*deadline_);
    layer.Exec(*reminder_);
    reminder_.reset();
}

}  // namespace qinvara
