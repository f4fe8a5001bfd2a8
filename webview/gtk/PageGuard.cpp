/*
 * Turns the view's and the engine's events into calls on hang_ and carries out each step that
 * comes back: three timers restarted or stopped, a probe script sent, the web process ended, then
 * a reload or a failure page. Every event, including a timer firing and a probe's answer, goes in
 * through Feed, which stamps it with the time of the moment. A probe's answer finds the guard only
 * through self_, which the destructor clears before it cancels the probes still under way. The
 * page's process id comes in a message from the program's module and is forgotten when the process
 * ends.
 */
#include "webview/gtk/PageGuard.h"

#include "webview/gtk/FailedLoad.h"
#include "webview/gtk/webprocess/Messages.h"

namespace qinvara::webview {
namespace {

// Allocated for each probe and handed to the engine's call, so the guard needs no list of probes
// still open.
struct PendingAnswer {
    std::weak_ptr<PageGuard*> guard;
    std::function<void()> answered;
};

void Answered(GObject* view, GAsyncResult* result, gpointer data) {
    // Ownership comes back here, so the record is freed on an answer, an error and a cancel alike.
    std::unique_ptr<PendingAnswer> pending(static_cast<PendingAnswer*>(data));
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value != nullptr) g_object_unref(value);
    // A cancel comes from the destructor cancelling probes_, so the guard is gone and `answered`
    // must not run.
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error(&error);
    // The weak pointer expires once self_ goes; a null inside it means the destructor has already
    // run.
    std::shared_ptr<PageGuard*> alive = pending->guard.lock();
    // Any answer, an error of the script's included, comes from a process
    // that runs.
    if (!cancelled && alive && *alive != nullptr) pending->answered();
}

}  // namespace

PageGuard::PageGuard(GtkWidget* view, bool silent, AwaitedLoad awaited)
    : view_(view),
      silent_(silent),
      awaited_(std::move(awaited)),
      probes_(GObjectRef<GCancellable>::Adopt(g_cancellable_new())),
      self_(std::make_shared<PageGuard*>(this)) {}

PageGuard::~PageGuard() {
    *self_ = nullptr;
    g_cancellable_cancel(probes_.get());
}

void PageGuard::WhenAnswered(std::function<void()> answered) {
    // The page's own scripts do not see this one, which runs in a world of
    // the program's.
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view_), "0", -1, "qinvara", nullptr,
                                        probes_.get(), Answered,
                                        new PendingAnswer{self_, std::move(answered)});
}

ViewState PageGuard::State() const {
    return {.visible = gtk_widget_get_mapped(view_) != FALSE, .silent = silent_};
}

void PageGuard::Hold() {
    Feed([this](PageClock::time_point) { return hang_.Hold(); });
}

void PageGuard::Release() { hang_.Release(); }

void PageGuard::NotAnswering() {
    Feed([this](PageClock::time_point now) { return hang_.NotAnswering(Moment(now)); });
}

void PageGuard::Probe() {
    Feed([this](PageClock::time_point now) { return hang_.Probe(now); });
}

void PageGuard::BeforeLoad() {
    Feed([this](PageClock::time_point) { return hang_.BeforeLoad(EngineResponsive()); });
}

HangMoment PageGuard::Moment(PageClock::time_point now) const {
    return {.now = now, .visible = State().visible, .programLoadWaiting = awaited_().has_value()};
}

bool PageGuard::EngineResponsive() const {
    return webkit_web_view_get_is_web_process_responsive(WEBKIT_WEB_VIEW(view_)) != FALSE;
}

void PageGuard::Feed(const Event& event) {
    // Taking the time once means the step and the timer delays worked out from it agree on the
    // same moment.
    const PageClock::time_point now = PageClock::now();
    Apply(event(now), now);
}

void PageGuard::Apply(const GuardStep& step, PageClock::time_point now) {
    Follow(probeTimer_, step.probeWait, now,
           [this](PageClock::time_point at) { return hang_.ProbeUnanswered(Moment(at)); });
    Follow(endTimer_, step.weigh, now,
           [this](PageClock::time_point at) { return hang_.Weigh(Moment(at)); });
    Follow(shownTimer_, step.shownProbe, now,
           [this](PageClock::time_point at) { return hang_.ShownProbeDue(at); });
    // The answer comes back as an event of its own, with responsiveness read when it arrives
    // rather than when sent.
    if (step.probe) {
        WhenAnswered([this] {
            Feed([this](PageClock::time_point at) {
                return hang_.ProbeAnswered(EngineResponsive(), Moment(at));
            });
        });
    }
    // The process is ended before the step after it, so a reload or failure page is not handed to
    // the hung process.
    if (step.end != HungEnd::None) webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(view_));
    switch (step.after.action) {
        case AfterProcessEnd::Action::Nothing:
            return;
        case AfterProcessEnd::Action::LoadAgain:
            webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), step.address.c_str());
            return;
        case AfterProcessEnd::Action::ShowPage:
            ShowFailedLoadPage(view_, step.address.c_str(), step.after.page);
            return;
    }
}

void PageGuard::Follow(OneShot& timer, GuardTimer change, PageClock::time_point now, Event fired) {
    switch (change.change) {
        case GuardTimer::Change::Keep:
            return;
        case GuardTimer::Change::Stop:
            timer.Cancel();
            return;
        case GuardTimer::Change::Start:
            // The delay is truncated to whole milliseconds: a step due 1999.9 ms from now waits
            // 1999 ms; when it fires, Feed takes a new time.
            timer.Start(std::chrono::duration_cast<std::chrono::milliseconds>(change.at - now),
                        [this, fired = std::move(fired)] { Feed(fired); });
            return;
    }
}

void PageGuard::Mapped() {
    Feed([this](PageClock::time_point now) { return hang_.Shown(now); });
}

void PageGuard::Unmapped() {
    Feed([this](PageClock::time_point now) { return hang_.Hidden(now); });
}

void PageGuard::ResponsiveChanged() {
    Feed([this](PageClock::time_point now) {
        return hang_.EngineSays(EngineResponsive(), Moment(now));
    });
}

bool PageGuard::Message(WebKitUserMessage* message) {
    if (g_strcmp0(webkit_user_message_get_name(message), webprocess::kWebProcessId) != 0)
        return false;
    GVariant* pid = webkit_user_message_get_parameters(message);
    // Any other payload leaves the id as it was, yet the message still counts as the guard's.
    if (pid != nullptr && g_variant_is_of_type(pid, G_VARIANT_TYPE_INT32))
        processId_ = g_variant_get_int32(pid);
    return true;
}

void PageGuard::Terminated(WebKitWebProcessTerminationReason reason) {
    processId_ = 0;  // the next process tells its own
    std::optional<EngineEnd> why;
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            why = EngineEnd::Crashed;
            break;
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            why = EngineEnd::OutOfMemory;
            break;
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            why = EngineEnd::ByProgram;
            break;
    }
    if (!why) return;  // a reason of a newer engine's, not known here
    Feed([this, why](PageClock::time_point) {
        // Read when the event runs, so the rules see the load still awaited at that moment.
        const std::optional<std::string> awaited = awaited_();
        const gchar* shown = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view_));
        return hang_.Ended(*why, State(), awaited, shown != nullptr ? shown : "");
    });
}

}  // namespace qinvara::webview
