// What becomes of a page whose process ends or hangs, and which failure
// page a failed load gets.
#include <gtest/gtest.h>

#include <chrono>

#include "webview/FailedLoadCause.h"
#include "webview/PageProcess.h"

namespace qinvara::webview {
namespace {

using namespace std::chrono_literals;
using Action = AfterProcessEnd::Action;

// The four views used below as combinations of visible and silent: the results are shown and
// silent, the counter page is hidden and not silent, and a page's window is shown and not silent.
constexpr ViewState kResults{.visible = true, .silent = true};
constexpr ViewState kHiddenResults{.visible = false, .silent = true};
constexpr ViewState kCounter{.visible = false, .silent = false};
constexpr ViewState kPageWindow{.visible = true, .silent = false};

// One row: how the process ended, the view it served, whether a load the program started is
// waiting, and the expected action with its failure page.
struct EndCase {
    const char* what;
    ProcessEnd end;
    ViewState view;
    bool programLoadWaiting;
    AfterProcessEnd after;
};

// Two rules are checked beside the plain mapping of end to page. The counter page gets Nothing
// whatever the end. A hang while the program's load waits gets LoadAgain instead of a page, but a
// crash in the same state still shows the crash page.
TEST(PageProcess, AnEndedProcessIsExplainedExceptOnTheBackgroundPage) {
    const EndCase cases[] = {
        {"results crashed",
         ProcessEnd::Crashed,
         kResults,
         false,
         {Action::ShowPage, LoadFailure::Crashed}},
        {"results out of memory",
         ProcessEnd::OutOfMemory,
         kResults,
         false,
         {Action::ShowPage, LoadFailure::OutOfMemory}},
        {"results hung",
         ProcessEnd::EndedAsHung,
         kResults,
         false,
         {Action::ShowPage, LoadFailure::NotResponding}},
        {"hidden results crashed",
         ProcessEnd::Crashed,
         kHiddenResults,
         false,
         {Action::ShowPage, LoadFailure::Crashed}},
        {"page window crashed",
         ProcessEnd::Crashed,
         kPageWindow,
         false,
         {Action::ShowPage, LoadFailure::Crashed}},
        {"page window out of memory",
         ProcessEnd::OutOfMemory,
         kPageWindow,
         false,
         {Action::ShowPage, LoadFailure::OutOfMemory}},
        {"a hung page held up a search",
         ProcessEnd::EndedAsHung,
         kResults,
         true,
         {Action::LoadAgain}},
        {"a crash while a search loads is a crash",
         ProcessEnd::Crashed,
         kResults,
         true,
         {Action::ShowPage, LoadFailure::Crashed}},
        {"counter out of memory", ProcessEnd::OutOfMemory, kCounter, false, {Action::Nothing}},
        {"counter crashed", ProcessEnd::Crashed, kCounter, true, {Action::Nothing}},
        {"counter hung", ProcessEnd::EndedAsHung, kCounter, true, {Action::Nothing}},
    };
    // SCOPED_TRACE tags every failure inside this iteration with the row's text.
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AfterEnd(c.end, c.view, c.programLoadWaiting), c.after);
    }
}

// EndAt takes visibility and whether the program's load waits. While the page answers it gives no
// time. Once unresponsive, it gives t0 itself when the page is hidden or a load waits, and t0 plus
// kVisibleGrace only when the page is visible and nothing waits.
TEST(HangWatch, APageNobodySeesIsEndedAtOnceAVisibleOneAfterItsGrace) {
    // A default time_point is the clock's epoch, a fixed origin for the sums below.
    const PageClock::time_point t0{};
    HangWatch watch;
    EXPECT_FALSE(watch.EndAt(true, false)) << "a page that answers is never ended";
    watch.Unresponsive(t0);
    EXPECT_EQ(watch.EndAt(false, false), t0);
    EXPECT_EQ(watch.EndAt(true, false), t0 + HangWatch::kVisibleGrace);
    EXPECT_EQ(watch.EndAt(true, true), t0) << "a hung page must not hold up the program's load";
    // Bounds the constant itself, so lengthening the grace past five seconds fails here.
    EXPECT_LE(HangWatch::kVisibleGrace, 5s) << "a few seconds, not more";
}

// The grace counts from the first signal: a repeat at t0+2s still ends at t0+grace. Responsive
// clears the watch, so a later signal at t0+10s starts a new grace ending at t0+10s+grace.
TEST(HangWatch, TheGraceCountsFromTheFirstSignAndEndsWithAnAnswer) {
    const PageClock::time_point t0{};
    HangWatch watch;
    watch.Unresponsive(t0);
    watch.Unresponsive(t0 + 2s);  // the engine says so again: no fresh grace
    EXPECT_EQ(watch.EndAt(true, false), t0 + HangWatch::kVisibleGrace);
    watch.Responsive();
    EXPECT_FALSE(watch.Hung());
    EXPECT_FALSE(watch.EndAt(false, false));
    watch.Unresponsive(t0 + 10s);
    EXPECT_EQ(watch.EndAt(true, false), t0 + 10s + HangWatch::kVisibleGrace);
}

// One row: an engine error, the failure page expected (nullopt when no page is shown), and whether
// the page may suggest the proxy as the cause.
struct CauseCase {
    EngineError error;
    std::optional<LoadFailure> page;
    bool proxyMayBeTheCause;
};

// Only NameNotFound and Unreachable flag a possible proxy cause. Broken shares Unreachable's
// Connection page without the flag, and Stopped gives no page at all.
TEST(LoadFailureCause, EachEngineErrorGetsItsPage) {
    const CauseCase cases[] = {
        {EngineError::NameNotFound, LoadFailure::Name, true},
        {EngineError::UntrustedCertificate, LoadFailure::Certificate, false},
        {EngineError::SecureConnection, LoadFailure::SecureConnection, false},
        {EngineError::Proxy, LoadFailure::Proxy, false},
        {EngineError::TimedOut, LoadFailure::Timeout, false},
        {EngineError::Unreachable, LoadFailure::Connection, true},
        {EngineError::Broken, LoadFailure::Connection, false},
        {EngineError::CannotShowAddress, LoadFailure::UnsupportedAddress, false},
        {EngineError::Stopped, std::nullopt, false},
    };
    for (const CauseCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.error));
        const std::optional<FailureCause> cause = CauseOf(c.error, 100ms);
        // ASSERT_EQ ends the test before an empty optional could be dereferenced below.
        ASSERT_EQ(cause.has_value(), c.page.has_value());
        if (!cause) continue;
        EXPECT_EQ(cause->direct, *c.page);
        EXPECT_EQ(cause->proxyMayBeTheCause, c.proxyMayBeTheCause);
    }
}

// A look-up that fails for want of an answer is a silent name server when it
// waited, and no network at all when it failed at once.
TEST(LoadFailureCause, ALookUpWithoutAnAnswerIsNoAnswerInTimeOnlyAfterAWait) {
    // The network stack's own give-up after a wait is no answer in time.
    EXPECT_EQ(CauseOf(EngineError::NetworkGaveUp, kSilentNameServerAfter)->direct,
              LoadFailure::Timeout);
    EXPECT_FALSE(
        CauseOf(EngineError::NetworkGaveUp, kSilentNameServerAfter)->certificateMayBeTheCause);
    // Boundary pairs: one millisecond under kSilentNameServerAfter is still a missing name, while
    // exactly that long is already a time-out, so the threshold is inclusive.
    const std::pair<std::chrono::milliseconds, LoadFailure> cases[] = {
        {0ms, LoadFailure::Name},
        {kSilentNameServerAfter - 1ms, LoadFailure::Name},
        {kSilentNameServerAfter, LoadFailure::Timeout},
        {10s, LoadFailure::Timeout},
    };
    for (const auto& [took, page] : cases) {
        const std::optional<FailureCause> cause = CauseOf(EngineError::NameNotAnswered, took);
        ASSERT_TRUE(cause) << took.count();
        EXPECT_EQ(cause->direct, page) << took.count();
        EXPECT_TRUE(cause->proxyMayBeTheCause);
    }
    // Duration matters only for NameNotAnswered; a definite no from the server stays Name even
    // after ten seconds.
    EXPECT_EQ(CauseOf(EngineError::NameNotFound, 10s)->direct, LoadFailure::Name)
        << "a name the server says does not exist is never a time-out";
}

// The engine now and then drops a load at once with no reason given where it
// refused the site's certificate: the page waits for the program's own look
// at the certificate, and names it only when the look finds it refused.
TEST(LoadFailureCause, ALoadDroppedAtOnceWithoutAReasonNamesTheCertificateOnlyIfItIsRefused) {
    // Every duration under the threshold counts as dropped at once: 0, 200ms and the threshold
    // less 1ms.
    for (const std::chrono::milliseconds took : {0ms, 200ms, kSilentNameServerAfter - 1ms}) {
        SCOPED_TRACE(took.count());
        const std::optional<FailureCause> cause = CauseOf(EngineError::NetworkGaveUp, took);
        ASSERT_TRUE(cause) << "the engine's English page would show";
        EXPECT_TRUE(cause->certificateMayBeTheCause);
        EXPECT_FALSE(cause->proxyMayBeTheCause);
        // The second argument is whether the program's own look refused the certificate. True
        // names Certificate; false falls back to Connection.
        EXPECT_EQ(AfterCertificateCheck(*cause, true), LoadFailure::Certificate);
        EXPECT_EQ(AfterCertificateCheck(*cause, false), LoadFailure::Connection);
    }
    // A cause the engine named keeps its page whatever a look would find.
    for (const EngineError error : {EngineError::Unreachable, EngineError::SecureConnection,
                                    EngineError::UntrustedCertificate, EngineError::Proxy}) {
        SCOPED_TRACE(static_cast<int>(error));
        const std::optional<FailureCause> cause = CauseOf(error, 100ms);
        ASSERT_TRUE(cause);
        EXPECT_FALSE(cause->certificateMayBeTheCause);
        // For errors the engine named, a refused certificate changes nothing and the direct page
        // stands.
        EXPECT_EQ(AfterCertificateCheck(*cause, true), cause->direct);
    }
}

}  // namespace
}  // namespace qinvara::webview
