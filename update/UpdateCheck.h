// The update check made at every start, before MainWindow is first shown.
#pragma once

#include <optional>
#include <thread>

#include "forms/FormLayer.h"
#include "forms/FormTable.h"
#include "update/FetchLimits.h"
#include "update/HttpFetch.h"

namespace qinvara {

// One start's check: the switch's request, sent ahead while the window is
// made, and the check's deadline, which the reminder's fetches share.
class UpdateCheck {
  public:
    UpdateCheck() = default;
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;
    // Waits for a request still on its way (a start that failed after
    // sending it); the check's deadline bounds the wait.
    ~UpdateCheck();

    // Readies what the check's request needs (the system's proxy resolver)
    // on a thread of its own, so that it loads while the toolkit starts.
    static void Prepare();

    // Sends the switch's request on a thread of its own, so that its answer
    // is on the way while the window is made; Run takes it from there. Call
    // it once the toolkit is open, when the start can no longer end for want
    // of a display. Once is enough: a second call sends nothing.
    void Begin();

    // Asks the update server for its switch (or waits for the answer to the
    // request Begin sent) and, when it reads exactly "1", shows the reminder
    // modally.
    void Run(forms::FormLayer& layer);

  private:
    Bytes SwitchAnswer(FetchClock::time_point deadline);

    // The check's time starts with the first request, sent ahead or not.
    std::optional<FetchClock::time_point> deadline_;
    std::thread sent_;
    Bytes sentAnswer_;
    // Kept while the reminder is loaded: its window refers to its form.
    std::optional<forms::Form> reminder_;
};

}  // namespace qinvara
