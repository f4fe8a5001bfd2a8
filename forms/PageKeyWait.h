// Keys a focused page was offered and has not yet answered for.
//
// A focused browser view gets its keys before the window's rules, and the
// engine hands back what the page leaves (BrowserKeyEcho). A page that
// hangs answers nothing, and Esc or Alt+Home would never reach the window.
// So each key offered to a page waits a short while for the page: once its
// process has dealt with the key (it took it, or handed it back), the wait
// ends; a key the page has not answered for in time goes to the window's
// rules on the page's behalf, and the page's late hand-back of it is
// dropped, so that no key acts twice.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "forms/Platform.h"

namespace qinvara::forms {

class PageKeyWait {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kAnswerTime{700};

    // A key event as the platform tells one from another.
    struct KeyEvent {
        std::uint32_t time = 0;
        std::uint16_t code = 0;
        bool operator==(const KeyEvent&) const = default;
    };

    // `input` was offered to the focused page at `now`.
    void Offered(KeyEvent event, const KeyInput& input, Clock::time_point now) {
        if (waiting_.size() == kMostTracked) waiting_.pop_front();
        waiting_.push_back({event, input, now + kAnswerTime});
    }

    // The page's process has dealt with `event`.
    void Answered(KeyEvent event) {
        std::erase_if(waiting_, [&](const Waiting& w) { return w.event == event; });
    }

    // The engine handed `event` back. True when the window's rules are to
    // apply to it now; false when they already did on the page's behalf.
    bool HandedBack(KeyEvent event) {
        for (auto it = appliedForPage_.begin(); it != appliedForPage_.end(); ++it) {
            if (*it == event) {
                appliedForPage_.erase(it);
                return false;
            }
        }
        Answered(event);
        return true;
    }

    // The keys not answered for by `now`, oldest first, each given once:
    // the window applies its rules to them as if the page had left them.
    std::vector<KeyInput> Overdue(Clock::time_point now) {
        std::vector<KeyInput> overdue;
        while (!waiting_.empty() && waiting_.front().deadline <= now) {
            overdue.push_back(waiting_.front().input);
            overdue.back().leftByBrowser = true;
            if (appliedForPage_.size() == kMostTracked) appliedForPage_.pop_front();
            appliedForPage_.push_back(waiting_.front().event);
            waiting_.pop_front();
        }
        return overdue;
    }

    // When the next key's wait runs out; none while nothing waits.
    std::optional<Clock::time_point> NextDeadline() const {
        if (waiting_.empty()) return std::nullopt;
        return waiting_.front().deadline;
    }

  private:
    // Far more than anyone types during one wait.
    static constexpr std::size_t kMostTracked = 64;

    struct Waiting {
        KeyEvent event;
        KeyInput input;
        Clock::time_point deadline;
    };
    std::deque<Waiting> waiting_;
    std::deque<KeyEvent> appliedForPage_;
};

}  // namespace qinvara::forms
