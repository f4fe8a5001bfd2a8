// One view's guard against a hanging page: events in, steps out, at the
// time points each event names.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string_view>

#include "webview/PageGuard.h"

namespace qinvara::webview {

// Lets gtest print a GuardTimer in failure messages. A start shows its due time in microseconds
// since the clock's start, so a timer started at t0 prints as "start at 1000000000us".
void PrintTo(const GuardTimer& timer, std::ostream* out) {
    // Each of the three changes returns from its own case, so nothing follows the switch.
    switch (timer.change) {
        case GuardTimer::Change::Keep:
            *out << "keep";
            return;
        case GuardTimer::Change::Stop:
            *out << "stop";
            return;
        case GuardTimer::Change::Start:
            *out << "start at "
                 << std::chrono::duration_cast<std::chrono::microseconds>(
                        timer.at.time_since_epoch())
                        .count()
                 << "us";
            return;
    }
}

// Prints every field of a GuardStep, so a failed EXPECT_EQ shows which field differs. The end, the
// action and the page are printed as their numbers.
void PrintTo(const GuardStep& step, std::ostream* out) {
    *out << "{probeWait ";
    PrintTo(step.probeWait, out);
    *out << ", weigh ";
    PrintTo(step.weigh, out);
    *out << ", shownProbe ";
    PrintTo(step.shownProbe, out);
    *out << ", probe " << step.probe << ", end " << static_cast<int>(step.end) << ", after "
         << static_cast<int>(step.after.action) << "/" << static_cast<int>(step.after.page)
         << ", address \"" << step.address << "\"}";
}

namespace {

using namespace std::chrono_literals;
using Action = AfterProcessEnd::Action;

// Far from the clock's start, so that a step back in time would show.
const PageClock::time_point t0 = PageClock::time_point{} + 1000s;

// Two view states handed to Ended. kResults is visible and silent, and kCounter is neither. In the
// address test below, kCounter's page gets no follow-up and no address, while kResults gets one.
constexpr ViewState kResults{.visible = true, .silent = true};
constexpr ViewState kCounter{.visible = false, .silent = false};

// Builds the HangMoment the guard's calls take. Only the time, the visibility and whether a load
// from the program waits vary.
HangMoment OnScreen(PageClock::time_point now) { return {.now = now, .visible = true}; }
HangMoment OffScreen(PageClock::time_point now) { return {.now = now, .visible = false}; }
HangMoment OnScreenAwaitingLoad(PageClock::time_point now) {
    return {.now = now, .visible = true, .programLoadWaiting = true};
}

// Builders for expected steps. Each sets only the fields the expectation is about and leaves the
// rest at their defaults, which are what kNothing holds.
GuardStep WeighAt(PageClock::time_point at) { return {.weigh = GuardTimer::StartAt(at)}; }
GuardStep WeighNoMore() { return {.weigh = GuardTimer::Stop()}; }
// A probe sent at now is expected to set probe and to start the probe wait, due kProbeTime later.
GuardStep ProbeSentAt(PageClock::time_point now) {
    return {.probeWait = GuardTimer::StartAt(now + PageHangGuard::kProbeTime), .probe = true};
}
// Ending a hung page stops both the probe wait and the weigh timer, and names the kind of end.
GuardStep EndNow(HungEnd end) {
    return {.probeWait = GuardTimer::Stop(), .weigh = GuardTimer::Stop(), .end = end};
}
// After a process ends, both timers stop, and the step carries what to do next and which address
// to name.
GuardStep Followed(AfterProcessEnd after, std::string_view address) {
    return {.probeWait = GuardTimer::Stop(),
            .weigh = GuardTimer::Stop(),
            .after = after,
            .address = std::string(address)};
}

// A default GuardStep. A call that changes nothing returns one equal to this.
const GuardStep kNothing{};
// The follow-up for a page ended as hung with no load awaited: show the page with a not-responding
// failure.
const AfterProcessEnd kNotResponding{Action::ShowPage, LoadFailure::NotResponding};

// An unanswered key, the engine's word and an unanswered probe are three signs of a hang. For the
// same moment, each must give the same step.
TEST(PageHangGuard, AHangIsWeighedByWhoSeesThePage) {
    struct Case {
        const char* what;
        HangMoment at;
        GuardStep step;
    };
    const Case cases[] = {
        {"on the screen: a grace for a slow script", OnScreen(t0),
         WeighAt(t0 + HangWatch::kVisibleGrace)},
        {"nobody sees it: ended at once", OffScreen(t0), EndNow(HungEnd::Explained)},
        {"it holds up the program's load: ended at once", OnScreenAwaitingLoad(t0),
         EndNow(HungEnd::Explained)},
    };
    // Each sign gets a fresh guard, so no hang, timer or probe carries over from one sign to the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageHangGuard byKey;
        EXPECT_EQ(byKey.NotAnswering(c.at), c.step) << "a key not answered";
        PageHangGuard byEngine;
        EXPECT_EQ(byEngine.EngineSays(false, c.at), c.step) << "the engine's word";
        PageHangGuard byProbe;
        // The probe goes exactly kProbeTime before the moment, so its wait has run out when
        // ProbeUnanswered is called at c.at.now.
        ASSERT_EQ(byProbe.Probe(c.at.now - PageHangGuard::kProbeTime),
                  ProbeSentAt(c.at.now - PageHangGuard::kProbeTime));
        EXPECT_EQ(byProbe.ProbeUnanswered(c.at), c.step) << "a probe not answered";
    }
}

TEST(PageHangGuard, APageOnTheScreenIsEndedWhenItsGraceRunsOutAndThenExplained) {
    PageHangGuard guard;
    // The due time of a grace counts from the first sign, here t0.
    const PageClock::time_point due = t0 + HangWatch::kVisibleGrace;
    ASSERT_EQ(guard.NotAnswering(OnScreen(t0)), WeighAt(due));
    // A second sign 2s later keeps the due time of the first instead of granting a fresh grace.
    EXPECT_EQ(guard.NotAnswering(OnScreen(t0 + 2s)), WeighAt(due)) << "no fresh grace";
    // Weighing 1ms before the due time keeps the timer at the due time. At 500us before, the page
    // is ended, because less than a millisecond left counts as due.
    EXPECT_EQ(guard.Weigh(OnScreen(due - 1ms)), WeighAt(due)) << "a timer that fired early";
    EXPECT_EQ(guard.Weigh(OnScreen(due - 500us)), EndNow(HungEnd::Explained))
        << "less than a millisecond left is due";
    // Once the page is ended, Hung is false, yet Ended still treats the end as a hang's: it
    // answers with the not-responding page at the engine's address.
    EXPECT_FALSE(guard.Hung());
    EXPECT_EQ(guard.Ended(EngineEnd::ByProgram, kResults, std::nullopt, "https://r.test/q"),
              Followed(kNotResponding, "https://r.test/q"));
}

// The guard weighs the view as each new moment gives it, not as it stood at the first sign.
TEST(PageHangGuard, AHangIsWeighedAgainstTheViewAsItIsNow) {
    PageHangGuard guard;
    ASSERT_EQ(guard.NotAnswering(OnScreen(t0)), WeighAt(t0 + HangWatch::kVisibleGrace));
    // A page that left the screen before its grace ran out is ended when weighed, with no further
    // wait.
    EXPECT_EQ(guard.Weigh(OffScreen(t0 + 1s)), EndNow(HungEnd::Explained))
        << "the view left the screen meanwhile";

    PageHangGuard loading;
    ASSERT_EQ(loading.EngineSays(false, OnScreen(t0)), WeighAt(t0 + HangWatch::kVisibleGrace));
    // A second sign from the engine, arriving while a load from the program waits, ends the page
    // at once, although its grace runs until t0 + kVisibleGrace.
    EXPECT_EQ(loading.EngineSays(false, OnScreenAwaitingLoad(t0 + 1s)), EndNow(HungEnd::Explained))
        << "the program asked for a load meanwhile";
}

// The engine reporting the page responsive stops only the weigh timer and clears the hang.
TEST(PageHangGuard, TheEnginesWordClearsAHang) {
    PageHangGuard guard;
    ASSERT_EQ(guard.EngineSays(false, OnScreen(t0)), WeighAt(t0 + HangWatch::kVisibleGrace));
    EXPECT_EQ(guard.EngineSays(true, OnScreen(t0 + 2s)), WeighNoMore());
    EXPECT_FALSE(guard.Hung());
    // A hang after a cleared one starts its own grace: a sign at t0 + 10s is due at t0 + 10s +
    // kVisibleGrace.
    EXPECT_EQ(guard.EngineSays(false, OnScreen(t0 + 10s)),
              WeighAt(t0 + 10s + HangWatch::kVisibleGrace))
        << "a new hang has a grace of its own";
}

// While one probe waits, Probe returns kNothing. Once its wait has run out, the next probe may go.
TEST(PageHangGuard, OneProbeAtATimeAndItsAnswerClearsTheHang) {
    PageHangGuard guard;
    ASSERT_EQ(guard.Probe(t0), ProbeSentAt(t0));
    EXPECT_EQ(guard.Probe(t0 + 500ms), kNothing) << "the first probe still waits";
    const PageClock::time_point timedOut = t0 + PageHangGuard::kProbeTime;
    // An unanswered probe is itself a sign of a hang. Its grace counts from the time the probe ran
    // out.
    ASSERT_EQ(guard.ProbeUnanswered(OnScreen(timedOut)),
              WeighAt(timedOut + HangWatch::kVisibleGrace));
    EXPECT_EQ(guard.Probe(timedOut + 1ms), ProbeSentAt(timedOut + 1ms))
        << "the next probe may go once the first has run out";
    // An answer saying the page responds stops both the probe wait and the weigh timer. This holds
    // even for a probe sent after the hang began.
    GuardStep cleared = WeighNoMore();
    cleared.probeWait = GuardTimer::Stop();
    EXPECT_EQ(guard.ProbeAnswered(true, OnScreen(timedOut + 2s)), cleared)
        << "a late answer clears the page";
    EXPECT_FALSE(guard.Hung());
    EXPECT_EQ(guard.Probe(timedOut + 3s), ProbeSentAt(timedOut + 3s));
}

// An answer saying the page does not respond stops only the probe wait. The hang stays, and its
// grace still counts from t0.
TEST(PageHangGuard, ALateAnswerLeavesTheHangWhileTheEngineSaysOtherwise) {
    PageHangGuard guard;
    ASSERT_EQ(guard.EngineSays(false, OnScreen(t0)), WeighAt(t0 + HangWatch::kVisibleGrace));
    ASSERT_EQ(guard.Probe(t0 + 1s), ProbeSentAt(t0 + 1s));
    EXPECT_EQ(guard.ProbeAnswered(false, OnScreen(t0 + 1500ms)),
              GuardStep{.probeWait = GuardTimer::Stop()});
    EXPECT_TRUE(guard.Hung());
    EXPECT_EQ(guard.Weigh(OnScreen(t0 + HangWatch::kVisibleGrace)), EndNow(HungEnd::Explained))
        << "the grace still counts from the first sign";
}

// With no hang, an answer only ends the probe's wait, so the next probe may go 10ms later.
TEST(PageHangGuard, AnAnswerToAPageThatAnswersOnlyEndsTheProbe) {
    PageHangGuard guard;
    ASSERT_EQ(guard.Probe(t0), ProbeSentAt(t0));
    EXPECT_EQ(guard.ProbeAnswered(true, OnScreen(t0 + 10ms)),
              GuardStep{.probeWait = GuardTimer::Stop()});
    EXPECT_EQ(guard.Probe(t0 + 20ms), ProbeSentAt(t0 + 20ms));
}

// A page held by the print dialog waits for the user: nothing it does or
// fails to do meanwhile counts as hanging.
TEST(PageHangGuard, APageHeldByADialogIsNotHung) {
    // Hold stops both timers and forgets the hang and the probe that was out before it.
    PageHangGuard guard;
    ASSERT_EQ(guard.NotAnswering(OnScreen(t0)), WeighAt(t0 + HangWatch::kVisibleGrace));
    ASSERT_EQ(guard.Probe(t0), ProbeSentAt(t0));
    EXPECT_EQ(guard.Hold(),
              (GuardStep{.probeWait = GuardTimer::Stop(), .weigh = GuardTimer::Stop()}))
        << "the hang before it is forgotten";
    EXPECT_FALSE(guard.Hung());

    // While the page is held, every sign, the engine's word and Probe return kNothing, even for a
    // page off the screen. Hidden still stops the timer for probes of a shown page.
    const HangMoment later = OffScreen(t0 + 10s);
    EXPECT_EQ(guard.NotAnswering(later), kNothing);
    EXPECT_EQ(guard.EngineSays(false, later), kNothing);
    EXPECT_EQ(guard.EngineSays(true, later), kNothing);
    EXPECT_EQ(guard.Probe(later.now), kNothing);
    EXPECT_EQ(guard.Hidden(later.now), (GuardStep{.shownProbe = GuardTimer::Stop()}))
        << "no probe while held";
    EXPECT_FALSE(guard.Hung());

    // After the release, no probe is counted as waiting, so one goes at once. An off-screen sign
    // again ends the page.
    guard.Release();
    EXPECT_FALSE(guard.Held());
    EXPECT_EQ(guard.Probe(t0 + 20s), ProbeSentAt(t0 + 20s))
        << "the probe out before the hold no longer counts";
    EXPECT_EQ(guard.NotAnswering(OffScreen(t0 + 20s)), EndNow(HungEnd::Explained));
}

// Holds are counted, so each Hold needs its own Release. A Release with no hold standing is
// ignored rather than counted against the next Hold.
TEST(PageHangGuard, HoldsNestAndAReleaseWithoutAHoldCountsForNothing) {
    PageHangGuard guard;
    guard.Release();
    guard.Hold();
    EXPECT_TRUE(guard.Held()) << "an earlier stray release must not cancel this hold";
    guard.Hold();
    guard.Release();
    EXPECT_EQ(guard.NotAnswering(OffScreen(t0)), kNothing) << "one hold still stands";
    guard.Release();
    EXPECT_FALSE(guard.Held());
    EXPECT_EQ(guard.NotAnswering(OffScreen(t0)), EndNow(HungEnd::Explained));
}

// BeforeLoad ends the page for the new load if either the guard or the engine finds it hung. Ended
// then returns kNothing, because the new load replaces the page.
TEST(PageHangGuard, BeforeALoadAPageHungByEitherAccountIsEndedWithoutAWord) {
    struct Case {
        const char* what;
        bool hungByGuard;
        bool engineResponsive;
        GuardStep step;
    };
    const Case cases[] = {
        {"it answers", false, true, kNothing},
        {"the guard finds it hung", true, true, EndNow(HungEnd::ForNewLoad)},
        {"the engine finds it hung", false, false, EndNow(HungEnd::ForNewLoad)},
        {"both do", true, false, EndNow(HungEnd::ForNewLoad)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageHangGuard guard;
        // Only the cases hung by the guard see a sign before the load.
        if (c.hungByGuard) {
            ASSERT_EQ(guard.NotAnswering(OnScreen(t0)), WeighAt(t0 + HangWatch::kVisibleGrace));
        }
        EXPECT_EQ(guard.BeforeLoad(c.engineResponsive), c.step);
        EXPECT_FALSE(guard.Hung());
        EXPECT_EQ(
            guard.Ended(EngineEnd::ByProgram, kResults, "https://new.test/", "https://old.test/"),
            kNothing)
            << "the new load takes the page's place";
    }
}

// Hidden always stops the timer for probes of a shown page. A hung page is ended. A page that
// answers is probed, unless a probe is already out.
TEST(PageHangGuard, AHiddenPageIsEndedIfItHangsAndAskedOtherwise) {
    struct Case {
        const char* what;
        bool hung;
        bool probing;
        bool probeGoesAfter;  // an ended page's new process may be asked at once
        GuardStep step;
    };
    // The expected steps are the usual end and probe steps, each with the shown-probe timer
    // stopped as well.
    GuardStep ended = EndNow(HungEnd::Explained);
    ended.shownProbe = GuardTimer::Stop();
    GuardStep asked = ProbeSentAt(t0);
    asked.shownProbe = GuardTimer::Stop();
    const Case cases[] = {
        {"hung", true, false, true, ended},
        {"hung with a probe out", true, true, true, ended},
        {"answering", false, false, false, asked},
        {"answering with a probe out", false, true, false, {.shownProbe = GuardTimer::Stop()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageHangGuard guard;
        if (c.probing) {
            ASSERT_EQ(guard.Probe(t0 - 100ms), ProbeSentAt(t0 - 100ms));
        }
        // A sign at t0 - 1s is due at t0 + 2s, so in this build the grace is 3s.
        if (c.hung) {
            ASSERT_EQ(guard.NotAnswering(OnScreen(t0 - 1s)), WeighAt(t0 + 2s));
        }
        EXPECT_EQ(guard.Hidden(t0), c.step);
        EXPECT_FALSE(guard.Hung());
        // After an end, the process is not waiting on a probe, so a new probe goes. When a probe
        // was sent or was already out, it still waits at t0 + 1s.
        EXPECT_EQ(guard.Probe(t0 + 1s), c.probeGoesAfter ? ProbeSentAt(t0 + 1s) : kNothing);
    }
}

// Shown starts a timer kProbeEvery ahead. Each time it runs out, a probe is sent and the next
// round is set. If the last probe still waits, only the next round is set.
TEST(PageHangGuard, APageOnTheScreenIsAskedNowAndThen) {
    PageHangGuard guard;
    const auto every = PageHangGuard::kProbeEvery;
    ASSERT_EQ(guard.Shown(t0), (GuardStep{.shownProbe = GuardTimer::StartAt(t0 + every)}));
    GuardStep asked = ProbeSentAt(t0 + every);
    asked.shownProbe = GuardTimer::StartAt(t0 + 2 * every);
    EXPECT_EQ(guard.ShownProbeDue(t0 + every), asked);
    EXPECT_EQ(guard.ShownProbeDue(t0 + 2 * every),
              (GuardStep{.shownProbe = GuardTimer::StartAt(t0 + 3 * every)}))
        << "the last probe still waits: only the next round is set";
}

// Which address the view's explanation or its load again names.
TEST(PageHangGuard, AnEndedPageNamesTheAwaitedLoadElseTheEnginesAddress) {
    // Ended picks the follow-up from the kind of end, the view and whether the page ended as hung.
    // It names the awaited load if there is one, else the engine's address.
    struct Case {
        const char* what;
        bool endedAsHung;
        ViewState view;
        EngineEnd why;
        std::optional<std::string_view> awaited;
        std::string_view engineAddress;
        GuardStep step;
    };
    // A hung page with a load awaited is loaded again at that address. A crash with a load awaited
    // is shown as crashed at the awaited address. The counter view gets no follow-up and no
    // address. The program ending a page that did not hang gets kNothing.
    const Case cases[] = {
        {"hung, nothing awaited", true, kResults, EngineEnd::ByProgram, std::nullopt,
         "https://r.test/q", Followed(kNotResponding, "https://r.test/q")},
        {"hung while the program's load waited", true, kResults, EngineEnd::ByProgram,
         "https://next.test/", "https://r.test/q",
         Followed({Action::LoadAgain}, "https://next.test/")},
        {"crashed while the program's load waited", false, kResults, EngineEnd::Crashed,
         "https://next.test/", "https://r.test/q",
         Followed({Action::ShowPage, LoadFailure::Crashed}, "https://next.test/")},
        {"out of memory, the engine shows nothing", false, kResults, EngineEnd::OutOfMemory,
         std::nullopt, "", Followed({Action::ShowPage, LoadFailure::OutOfMemory}, "")},
        {"the counter page", true, kCounter, EngineEnd::ByProgram, "https://next.test/",
         "https://c.test/", Followed({Action::Nothing}, "")},
        {"the program's end of a page that did not hang", false, kResults, EngineEnd::ByProgram,
         "https://next.test/", "https://r.test/q", kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageHangGuard guard;
        // Only these cases end the page as hung first. An off-screen sign does this at once.
        if (c.endedAsHung) {
            ASSERT_EQ(guard.NotAnswering(OffScreen(t0)), EndNow(HungEnd::Explained));
        }
        EXPECT_EQ(guard.Ended(c.why, c.view, c.awaited, c.engineAddress), c.step);
    }
}

// A load held up by a hang is started again only once. When its new page hangs as well, the
// not-responding page is shown, still naming the awaited load.
TEST(PageHangGuard, AHeldUpLoadStartsAgainOnceThenItsHangIsExplained) {
    PageHangGuard guard;
    const std::string_view search = "https://r.test/?q=1";
    ASSERT_EQ(guard.NotAnswering(OnScreenAwaitingLoad(t0)), EndNow(HungEnd::Explained));
    ASSERT_EQ(guard.Ended(EngineEnd::ByProgram, kResults, search, "https://r.test/old"),
              Followed({Action::LoadAgain}, search));
    ASSERT_EQ(guard.NotAnswering(OnScreenAwaitingLoad(t0 + 5s)), EndNow(HungEnd::Explained));
    EXPECT_EQ(guard.Ended(EngineEnd::ByProgram, kResults, search, "https://r.test/old"),
              Followed(kNotResponding, search))
        << "the awaited load is named, not the page the engine still shows";
}

// A crash while a hang and a probe were pending clears both. The hang is forgotten, and the new
// process is not counted as waiting on the old probe.
TEST(PageHangGuard, AnEndFromOutsideClearsTheHangAndItsTimers) {
    PageHangGuard guard;
    ASSERT_EQ(guard.NotAnswering(OnScreen(t0)), WeighAt(t0 + HangWatch::kVisibleGrace));
    ASSERT_EQ(guard.Probe(t0), ProbeSentAt(t0));
    EXPECT_EQ(guard.Ended(EngineEnd::Crashed, kResults, std::nullopt, "https://r.test/q"),
              Followed({Action::ShowPage, LoadFailure::Crashed}, "https://r.test/q"));
    EXPECT_FALSE(guard.Hung());
    EXPECT_EQ(guard.Probe(t0 + 1s), ProbeSentAt(t0 + 1s)) << "the new process may be asked";
}

}  // namespace
}  // namespace qinvara::webview
