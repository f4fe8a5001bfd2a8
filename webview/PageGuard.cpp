/*
 * Carries out PageHangGuard's steps. Each event updates the shared HangWatch, the hold count and
 * the probing flag, then returns a GuardStep whose timers the view sets or stops. Hang events go
 * through Decide, which asks the watch when a hang ends the process and either arms the weigh
 * timer or ends the process now. EndAsHung tells PageEnding that the coming end is the program's
 * own, so the engine's later report is read through it in Ended.
 */
#include "webview/PageGuard.h"

namespace qinvara::webview {

GuardStep PageHangGuard::Hold() {
    ++held_;
    probing_ = false;
    watch_.Responsive();
    // Both timers stop, so a pending probe's time-out or weigh cannot fire against a page that is
    // waiting for the user.
    return {.probeWait = GuardTimer::Stop(), .weigh = GuardTimer::Stop()};
}

void PageHangGuard::Release() {
    // Extra Releases leave held_ at zero, so later Holds still count.
    if (held_ > 0) --held_;
}

GuardStep PageHangGuard::NotAnswering(HangMoment at) {
    // While held, the step is empty: every timer keeps its state.
    if (Held()) return {};
    watch_.Unresponsive(at.now);
    return Decide(at);
}

GuardStep PageHangGuard::EngineSays(bool responsive, HangMoment at) {
    if (Held()) return {};
    if (responsive) {
        watch_.Responsive();
    } else {
        watch_.Unresponsive(at.now);
    }
    return Decide(at);
}

GuardStep PageHangGuard::Probe(PageClock::time_point now) {
    // A second probe leaves the first one's timer running as it is.
    if (probing_ || Held()) return {};
    probing_ = true;
    return {.probeWait = GuardTimer::StartAt(now + kProbeTime), .probe = true};
}

GuardStep PageHangGuard::ProbeUnanswered(HangMoment at) {
    probing_ = false;
    return NotAnswering(at);
}

GuardStep PageHangGuard::ProbeAnswered(bool engineResponsive, HangMoment at) {
    probing_ = false;
    GuardStep step;
    // A late answer clears the page, unless the engine knows better.
    if (watch_.Hung() && engineResponsive) {
        watch_.Responsive();
        step = Decide(at);
    }
    // The probe timer stops whatever the answer, so ProbeUnanswered cannot follow an answer.
    step.probeWait = GuardTimer::Stop();
    return step;
}

GuardStep PageHangGuard::Weigh(HangMoment at) { return Decide(at); }

GuardStep PageHangGuard::BeforeLoad(bool engineResponsive) {
    // Either account is enough. ForNewLoad makes PageEnding treat the coming end as one needing no
    // word.
    if (watch_.Hung() || !engineResponsive) return EndAsHung(HungEnd::ForNewLoad);
    return {};
}

GuardStep PageHangGuard::Shown(PageClock::time_point now) {
    return {.shownProbe = GuardTimer::StartAt(now + kProbeEvery)};
}

GuardStep PageHangGuard::Hidden(PageClock::time_point now) {
    // Nobody waits for a hidden page that hangs.
    GuardStep step = watch_.Hung() ? EndAsHung(HungEnd::Explained) : Probe(now);
    step.shownProbe = GuardTimer::Stop();
    return step;
}

GuardStep PageHangGuard::ShownProbeDue(PageClock::time_point now) {
    GuardStep step = Probe(now);
    // The timer is re-armed each time, even when Probe did nothing because a probe was pending or
    // the page held.
    step.shownProbe = GuardTimer::StartAt(now + kProbeEvery);
    return step;
}

GuardStep PageHangGuard::Ended(EngineEnd why, ViewState view,
                               std::optional<std::string_view> awaited,
                               std::string_view engineAddress) {
    const std::optional<ProcessEnd> end = ending_.Ended(why);
    // An end needing no word leaves timers and watch as they are.
    if (!end) return {};
    watch_.Responsive();
    probing_ = false;
    GuardStep step{.probeWait = GuardTimer::Stop(), .weigh = GuardTimer::Stop()};
    step.after = ending_.After(*end, view, awaited);
    // The page explains the load the program asked for, if it was on its
    // way, rather than the page it replaces.
    if (step.after.action != AfterProcessEnd::Action::Nothing)
        step.address = std::string(awaited ? *awaited : engineAddress);
    return step;
}

GuardStep PageHangGuard::Decide(HangMoment at) {
    const std::optional<PageClock::time_point> endAt =
        watch_.EndAt(at.visible, at.programLoadWaiting);
    if (!endAt) return {.weigh = GuardTimer::Stop()};
    // Timers count whole milliseconds: less than one left is due now.
    if (std::chrono::duration_cast<std::chrono::milliseconds>(*endAt - at.now).count() <= 0)
        return EndAsHung(HungEnd::Explained);
    return {.weigh = GuardTimer::StartAt(*endAt)};
}

GuardStep PageHangGuard::EndAsHung(HungEnd end) {
    probing_ = false;
    watch_.Responsive();
    // Only Explained asks for an explanation. With ForNewLoad, the engine's ByProgram report later
    // yields no ProcessEnd.
    ending_.EndingAsHung(end == HungEnd::Explained);
    return {.probeWait = GuardTimer::Stop(), .weigh = GuardTimer::Stop(), .end = end};
}

}  // namespace qinvara::webview
