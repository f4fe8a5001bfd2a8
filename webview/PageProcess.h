// What becomes of a page whose web process ends or stops answering.
//
// A page that hangs holds nobody: a page nobody can see has its process
// ended as soon as it is known to hang; a page on the screen gets a few
// seconds, as the user may be waiting for a slow script, and is then ended
// and explained. The hidden counter page is simply ended.
#pragma once

#include <chrono>
#include <optional>

#include "webview/FailedLoad.h"

namespace qinvara::webview {

using PageClock = std::chrono::steady_clock;

// Who can see a view's page at the moment.
struct ViewState {
    bool visible = false;  // on the screen
    bool silent = false;   // the view asks the user nothing
    // The page nobody ever sees and nobody answers for: the counter page.
    bool Background() const { return !visible && !silent; }
};

enum class ProcessEnd {
    Crashed,      // it ended by itself
    OutOfMemory,  // it passed the memory ceiling and was ended
    EndedAsHung,  // the program ended it for not answering
};

// What the view does once its process has ended.
struct AfterProcessEnd {
    enum class Action {
        Nothing,    // the background page, which nobody would read, is simply ended
        LoadAgain,  // the load the program asked for starts again in a new process
        ShowPage    // the failed-load page, with `page` as its reason
    };
    Action action = Action::Nothing;
    LoadFailure page = LoadFailure::Crashed;
    bool operator==(const AfterProcessEnd&) const = default;
};

// What the view does after its process ended: nothing for the background
// page, which nobody would read; the program's own load again when a hung
// page held it up; otherwise the failed-load page that says why.
inline AfterProcessEnd AfterEnd(ProcessEnd end, ViewState view, bool programLoadWaiting) {
    using Action = AfterProcessEnd::Action;
    if (view.Background()) return {};
    switch (end) {
        case ProcessEnd::Crashed:
            return {Action::ShowPage, LoadFailure::Crashed};
        case ProcessEnd::OutOfMemory:
            return {Action::ShowPage, LoadFailure::OutOfMemory};
        case ProcessEnd::EndedAsHung:
            if (programLoadWaiting) return {Action::LoadAgain};
            return {Action::ShowPage, LoadFailure::NotResponding};
    }
    return {};
}

// Watches one view's process for hanging.
class HangWatch {
  public:
    // How long a page on the screen may hang before its process is ended,
    // counted from when the engine found it not answering.
    static constexpr std::chrono::milliseconds kVisibleGrace{3000};

    // The engine found the process not answering (again) at `now`.
    void Unresponsive(PageClock::time_point now) {
        if (!since_) since_ = now;
    }
    // It answers again, or was ended.
    void Responsive() { since_.reset(); }

    bool Hung() const { return since_.has_value(); }

    // When the process is to be ended: at once for a page nobody sees or
    // one that holds up a load the program asked for (the load then starts
    // again in a new process), after the grace for one on the screen; none
    // while it answers.
    std::optional<PageClock::time_point> EndAt(bool visible, bool programLoadWaiting) const {
        if (!since_) return std::nullopt;
        return visible && !programLoadWaiting ? *since_ + kVisibleGrace : *since_;
    }

  private:
    std::optional<PageClock::time_point> since_;
};

}  // namespace qinvara::webview
