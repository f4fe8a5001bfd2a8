/*
 * Watches one web view's engine process for hangs and ends, and carries out what follows. The
 * view's signals and the guard's own probes (a trivial script whose answer shows the process runs)
 * feed hang_, which gives the deadline Decide waits for; EndAsHung terminates the process when it
 * passes, or when a hung view is hidden or about to load. The termination signal then reaches
 * ending_, whose verdict Ended carries out. Pending probes reach the guard only through self_,
 * which the destructor clears.
 */
#include "forms/gtk/PageGuard.h"

#include "forms/gtk/FailedLoads.h"

namespace qinvara::forms {
namespace {

constexpr const char* kGuardKey = "qinvara-page-guard";

struct PendingAnswer {
    // Weak, so that an answer arriving after the guard is destroyed finds an expired pointer or
    // the null the destructor wrote, and calls nothing.
    std::weak_ptr<PageGuard*> guard;
    std::function<void()> answered;
};

void Answered(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingAnswer> pending(static_cast<PendingAnswer*>(data));
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value != nullptr) g_object_unref(value);
    // A cancelled answer comes from the destructor's g_cancellable_cancel and says nothing about
    // the process.
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error(&error);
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
      self_(std::make_shared<PageGuard*>(this)) {
    g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(OnResponsiveChanged),
                     this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnTerminated), this);
    g_signal_connect(view_, "unmap", G_CALLBACK(OnUnmapped), this);
    g_signal_connect(view_, "map", G_CALLBACK(OnMapped), this);
    g_object_set_data(G_OBJECT(view_), kGuardKey, this);
}

PageGuard::~PageGuard() {
    *self_ = nullptr;
    g_cancellable_cancel(probes_.get());
    g_signal_handlers_disconnect_by_data(view_, this);
    // Cleared only while the key still names this guard, since a later guard on the same view may
    // have replaced it.
    if (Of(view_) == this) g_object_set_data(G_OBJECT(view_), kGuardKey, nullptr);
}

PageGuard* PageGuard::Of(GtkWidget* view) {
    return static_cast<PageGuard*>(g_object_get_data(G_OBJECT(view), kGuardKey));
}

// Runs the script "0" and calls `answered` when any result comes back, unless the probes were
// cancelled or the guard is gone by then.
void PageGuard::WhenAnswered(std::function<void()> answered) {
    // The page's own scripts do not see this one, which runs in a world of
    // the program's.
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view_), "0", -1, "qinvara", nullptr,
                                        probes_.get(), Answered,
                                        new PendingAnswer{self_, std::move(answered)});
}

void PageGuard::Attach(GtkWidget* view, bool silent) {
    // Its awaited address is always empty, and the view owns it: the guard is deleted when the
    // view's data is dropped.
    auto* guard = new PageGuard(view, silent, [] { return std::optional<std::string>(); });
    g_object_set_data_full(G_OBJECT(view), "qinvara-page-guard-owned", guard,
                           [](gpointer data) { delete static_cast<PageGuard*>(data); });
}

ViewState PageGuard::State() const {
    return {.visible = gtk_widget_get_mapped(view_) != FALSE, .silent = silent_};
}

void PageGuard::Hold() {
    // A counter, so holds nest; each Release undoes one, and while any is held the process counts
    // as responsive and no end or probe timer runs.
    ++held_;
    hang_.Responsive();
    endTimer_.Cancel();
    probeTimer_.Cancel();
}

void PageGuard::Release() {
    if (held_ > 0) --held_;
}

void PageGuard::NotAnswering() {
    if (held_ > 0) return;
    hang_.Unresponsive(PageClock::now());
    Decide();
}

void PageGuard::Probe() {
    if (probeTimer_.Pending() || held_ > 0) return;
    // Without an answer within kProbeTime the page is reported as not answering; a probe already
    // in flight, or a hold, makes this call do nothing.
    probeTimer_.Start(kProbeTime, [this] { NotAnswering(); });
    WhenAnswered([this] {
        probeTimer_.Cancel();
        // A late answer clears the page, unless the engine knows better.
        if (hang_.Hung() && webkit_web_view_get_is_web_process_responsive(WEBKIT_WEB_VIEW(view_))) {
            hang_.Responsive();
            Decide();
        }
    });
}

void PageGuard::ProbeWhileShown() {
    Probe();
    // Reschedules itself, so a shown view is probed every kProbeEvery until OnUnmapped cancels the
    // timer.
    shownTimer_.Start(kProbeEvery, [this] { ProbeWhileShown(); });
}

void PageGuard::OnMapped(GtkWidget*, gpointer self) {
    auto* guard = static_cast<PageGuard*>(self);
    guard->shownTimer_.Start(kProbeEvery, [guard] { guard->ProbeWhileShown(); });
}

void PageGuard::BeforeLoad() {
    // A view about to load that is hung, or that the engine already reports unresponsive, has its
    // process ended first, with `explain` false.
    if (hang_.Hung() || !webkit_web_view_get_is_web_process_responsive(WEBKIT_WEB_VIEW(view_)))
        EndAsHung(false);
}

void PageGuard::Decide() {
    const bool waiting = awaited_().has_value();
    // Whether the view is shown and whether an address is awaited decide the deadline; with none,
    // no end is pending and the timer is dropped.
    std::optional<PageClock::time_point> endAt = hang_.EndAt(State().visible, waiting);
    if (!endAt) {
        endTimer_.Cancel();
        return;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*endAt - PageClock::now());
    // Example: a deadline 1500 ms ahead sets the end timer for 1500 ms, which runs Decide again; a
    // deadline reached or passed ends the process now.
    if (left.count() <= 0) {
        EndAsHung();
    } else {
        endTimer_.Start(left, [this] { Decide(); });
    }
}

void PageGuard::EndAsHung(bool explain) {
    endTimer_.Cancel();
    probeTimer_.Cancel();
    hang_.Responsive();
    ending_.EndingAsHung(explain);
    // The termination comes back through web-process-terminated as ended by the program, so
    // ending_ is told beforehand that it was for a hang.
    webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(view_));
}

void PageGuard::Ended(ProcessEnd end) {
    hang_.Responsive();
    endTimer_.Cancel();
    probeTimer_.Cancel();
    std::optional<std::string> awaited = awaited_();
    const AfterProcessEnd after = ending_.After(end, State(), awaited);
    switch (after.action) {
        case AfterProcessEnd::Action::Nothing:
            return;
        case AfterProcessEnd::Action::LoadAgain:
            webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), awaited->c_str());
            return;
        case AfterProcessEnd::Action::ShowPage: {
            // The awaited address, else the view's current one, else an empty string when the view
            // has none.
            const std::string address =
                awaited ? *awaited
                        : std::string(webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view_))
                                          ? webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view_))
                                          : "");
            ShowFailedLoadPage(view_, address.c_str(), after.page);
            return;
        }
    }
}

void PageGuard::OnResponsiveChanged(GObject* view, GParamSpec*, gpointer self) {
    auto* guard = static_cast<PageGuard*>(self);
    // Changes during a hold are dropped, and Release does not read the state again.
    if (guard->held_ > 0) return;
    if (webkit_web_view_get_is_web_process_responsive(WEBKIT_WEB_VIEW(view))) {
        guard->hang_.Responsive();
    } else {
        guard->hang_.Unresponsive(PageClock::now());
    }
    guard->Decide();
}

void PageGuard::OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                             gpointer self) {
    auto* guard = static_cast<PageGuard*>(self);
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
    if (!why) return;
    if (std::optional<ProcessEnd> end = guard->ending_.Ended(*why)) guard->Ended(*end);
}

void PageGuard::OnUnmapped(GtkWidget*, gpointer self) {
    auto* guard = static_cast<PageGuard*>(self);
    guard->shownTimer_.Cancel();
    // A hung view that is hidden is ended at once; otherwise it is probed once more, since its
    // shown timer has just been cancelled.
    if (guard->hang_.Hung()) {
        guard->EndAsHung();
    } else {
        guard->Probe();
    }
}

}  // namespace qinvara::forms
