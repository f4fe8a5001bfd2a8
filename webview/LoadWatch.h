// The time a load of a view may take before the user is told.
//
// A load that has taken more than a moment shows that it is under way (a
// thin line over the top of the view), and a load that gets no answer at
// all (a server, a proxy or a name server that takes the request and stays
// silent) ends in the "no answer in time" page instead of a blank view that
// waits for minutes.
#pragma once

#include <chrono>
#include <optional>

#include "webview/FailedLoad.h"
#include "webview/PageProcess.h"

namespace qinvara::webview {

class LoadWatch {
  public:
    using Clock = std::chrono::steady_clock;
    // A load quicker than this shows nothing of itself.
    static constexpr std::chrono::milliseconds kBusyAfter{500};
    // From the request to the first answer of the page's server.
    static constexpr std::chrono::seconds kNoAnswerAfter{20};

    // A load of the view's main page started (or was redirected: the time
    // counts on from the first request).
    void Started(Clock::time_point now) {
        if (!startedAt_) startedAt_ = now;
        answered_ = false;
    }
    // The server answered: the page is arriving.
    void Answered() { answered_ = true; }
    // The load is over, whichever way.
    void Ended() {
        startedAt_.reset();
        answered_ = false;
    }

    bool Loading() const { return startedAt_.has_value(); }

    // Whether the view shows that it is loading at `now`.
    bool ShowsBusy(Clock::time_point now) const {
        return startedAt_ && now - *startedAt_ >= kBusyAfter;
    }
    // When the load, unanswered by then, ends in the time-out page; none
    // once the server has answered.
    std::optional<Clock::time_point> GivesUpAt() const {
        if (!startedAt_ || answered_) return std::nullopt;
        return *startedAt_ + kNoAnswerAfter;
    }

  private:
    std::optional<Clock::time_point> startedAt_;
    bool answered_ = false;
};

// The page a view shows when its load got no answer in time; none for the
// background page, whose load is simply stopped.
inline std::optional<LoadFailure> PageWhenNoAnswer(ViewState view) {
    if (view.Background()) return std::nullopt;
    return LoadFailure::Timeout;
}

}  // namespace qinvara::webview
