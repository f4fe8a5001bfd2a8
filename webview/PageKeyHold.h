// Keys typed right after a press into a page wait until the page has taken
// the press.
//
// The engine sends a page its presses and its keys along separate ways.
// While the page's process is slow, a key typed just after a click can reach
// the page before the click, and go wherever the focus was, not into the
// field the click was for. So the keys that follow a press into a page are
// held back until the page reports the press taken, and then given to it in
// the order they came. A press the page never reports (one on a scroll bar,
// or in a page that has stopped) holds them no longer than kMostHold.
#pragma once

#include <chrono>
#include <optional>

namespace qinvara::webview {

class PageKeyHold {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kMostHold{1000};

    // A press went to the page at `now`.
    void Pressed(Clock::time_point now) {
        ++unanswered_;
        until_ = now + kMostHold;
    }

    // The page reports a press taken. True when the keys held may go now.
    bool Taken() {
        if (unanswered_ > 0) --unanswered_;
        return unanswered_ == 0;
    }

    // A key for the page at `now`: true when it is to be held back.
    bool Holds(Clock::time_point now) {
        if (unanswered_ > 0 && now >= until_) unanswered_ = 0;
        return unanswered_ > 0;
    }

    // When the keys held go even without the page's word (and presses
    // unreported are forgotten); none while no press waits.
    std::optional<Clock::time_point> Until() const {
        if (unanswered_ == 0) return std::nullopt;
        return until_;
    }

  private:
    int unanswered_ = 0;
    Clock::time_point until_{};
};

}  // namespace qinvara::webview
