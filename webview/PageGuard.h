// One view's guard against a page that hangs, as a state machine: the view
// tells it what happens (the engine's word, probes and their answers, the
// view shown or hidden, a dialog of the page's held open, the process's end)
// and does what each step says. When a hang ends the process is HangWatch's
// (PageProcess.h); what follows an end, PageEnding's.
//
// A page held by a dialog the program opened for it (printing) waits for the
// user: it does not count as hanging meanwhile. A page that leaves the screen
// while it hangs is ended at once; one that leaves it otherwise is asked
// whether it answers, and one on the screen is asked now and then. Before
// the program sends the view elsewhere, a page that hangs by the guard's or
// the engine's account is ended, so that the new page gets a process that
// answers.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "webview/PageEnding.h"
#include "webview/PageProcess.h"

namespace qinvara::webview {

// One of the guard's timers, as a step leaves it.
struct GuardTimer {
    enum class Change { Keep, Stop, Start };
    Change change = Change::Keep;
    PageClock::time_point at{};  // when a started timer fires

    static constexpr GuardTimer Stop() { return {Change::Stop, {}}; }
    static constexpr GuardTimer StartAt(PageClock::time_point at) { return {Change::Start, at}; }
    bool operator==(const GuardTimer&) const = default;
};

// The process ended now by the program, for hanging.
enum class HungEnd {
    None,
    Explained,  // the view says why afterwards
    ForNewLoad  // a load of the program's takes the page's place: nothing to say
};

// What the view does after one event, in the order of the fields.
struct GuardStep {
    GuardTimer probeWait;   // fires ProbeUnanswered
    GuardTimer weigh;       // fires Weigh
    GuardTimer shownProbe;  // fires ShownProbeDue
    bool probe = false;     // ask the process to answer; its answer is ProbeAnswered
    HungEnd end = HungEnd::None;
    AfterProcessEnd after;  // what follows a process that has ended
    std::string address;    // where LoadAgain goes, or the address ShowPage names
    bool operator==(const GuardStep&) const = default;
};

// The view as an event finds it: what a hang is weighed against.
struct HangMoment {
    PageClock::time_point now{};
    bool visible = false;             // on the screen
    bool programLoadWaiting = false;  // a load the program asked for has yet to arrive
};

class PageHangGuard {
  public:
    // How long a probe may go unanswered before the page counts as hanging.
    static constexpr std::chrono::milliseconds kProbeTime{1000};
    // A page on the screen is asked now and then: the engine itself asks
    // only pages nobody sees, and those the user has just sent input to.
    static constexpr std::chrono::milliseconds kProbeEvery{5000};

    // The program opened a dialog of the page's; until Release, the page
    // waits for it and does not count as hanging. Holds nest.
    GuardStep Hold();
    void Release();

    // The page got no answer to a key in time: it counts as hanging.
    GuardStep NotAnswering(HangMoment at);
    // The engine found the process answering, or not.
    GuardStep EngineSays(bool responsive, HangMoment at);

    // Asks the process to answer within kProbeTime; one probe at a time.
    GuardStep Probe(PageClock::time_point now);
    // The probe's time ran out without an answer.
    GuardStep ProbeUnanswered(HangMoment at);
    // The process answered a probe, however late; `engineResponsive` is the
    // engine's word at that moment.
    GuardStep ProbeAnswered(bool engineResponsive, HangMoment at);

    // The hang is weighed again, when an earlier step asked.
    GuardStep Weigh(HangMoment at);

    // The program is about to send the view elsewhere.
    GuardStep BeforeLoad(bool engineResponsive);

    // The view came on the screen, left it, or has been on it for a while.
    GuardStep Shown(PageClock::time_point now);
    GuardStep Hidden(PageClock::time_point now);
    GuardStep ShownProbeDue(PageClock::time_point now);

    // The engine reports the process ended for `why`, while the program's
    // load of `awaited` (if any) has yet to arrive and the engine shows
    // `engineAddress`.
    GuardStep Ended(EngineEnd why, ViewState view, std::optional<std::string_view> awaited,
                    std::string_view engineAddress);

    // The program is ending the process for passing the memory ceiling; the
    // end it reports next is explained as that.
    void EndingForMemory() { ending_.EndingForMemory(); }

    bool Hung() const { return watch_.Hung(); }
    bool Held() const { return held_ > 0; }

  private:
    GuardStep Decide(HangMoment at);
    GuardStep EndAsHung(HungEnd end);

    HangWatch watch_;
    PageEnding ending_;
    int held_ = 0;
    bool probing_ = false;  // a probe waits for its answer or its time
};

}  // namespace qinvara::webview
