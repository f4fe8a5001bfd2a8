// Keeps one view's page from holding the program: its web process is
// ended when it hangs, and an ended process is explained in the view. What
// the view does when is the rule's to say (webview/PageGuard.h); the view's
// owner (WebView) tells this the engine's and the view's events, and this
// does what the rule says.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/GObjectRef.h"
#include "toolkit/OneShot.h"
#include "webview/PageGuard.h"
#include "webview/PageProcess.h"

namespace qinvara::webview {

class PageGuard {
  public:
    // `awaited` tells the address of a load the program asked for that has
    // yet to arrive, if any.
    using AwaitedLoad = std::function<std::optional<std::string>()>;

    PageGuard(GtkWidget* view, bool silent, AwaitedLoad awaited);
    ~PageGuard();
    PageGuard(const PageGuard&) = delete;
    PageGuard& operator=(const PageGuard&) = delete;

    // ---- the view's events ----
    void Mapped();
    void Unmapped();
    void ResponsiveChanged();
    void Terminated(WebKitWebProcessTerminationReason reason);
    // A message of the program's module in the page's process; false for
    // one that is not the guard's.
    bool Message(WebKitUserMessage* message);

    // Runs `answered` once the page's process has dealt with everything
    // sent to it so far (a key, say); never while it hangs, and never after
    // the guard is gone.
    void WhenAnswered(std::function<void()> answered);

    // The page got no answer to a key in time: it counts as hanging.
    void NotAnswering();
    // Asks the page's process to answer within a moment; if it does not,
    // the page counts as hanging.
    void Probe();
    // Before the program sends the view elsewhere: a hung page is ended
    // first, so that the new page gets a process that answers.
    void BeforeLoad();

    // While the program holds a dialog of the page's open (printing), the
    // page waits for it: it does not count as hanging meanwhile.
    void Hold();
    void Release();
    // Finds the guard later, if it is still there.
    std::weak_ptr<PageGuard*> Weak() const { return self_; }

    ViewState State() const;

    // The id of the page's web process, as the program's module in it told
    // (0 while unknown: a process without the module, or one just ended).
    int ProcessId() const { return processId_; }
    // The program is ending the page's process for passing the memory
    // ceiling: the end is explained as that.
    void EndingForMemory() { hang_.EndingForMemory(); }

  private:
    // An event for the guard's rules, at the time it happens.
    using Event = std::function<GuardStep(PageClock::time_point now)>;

    // Hands `event` to the rules and does what their step says.
    void Feed(const Event& event);
    void Apply(const GuardStep& step, PageClock::time_point now);
    void Follow(OneShot& timer, GuardTimer change, PageClock::time_point now, Event fired);
    HangMoment Moment(PageClock::time_point now) const;
    bool EngineResponsive() const;

    GtkWidget* view_;
    bool silent_;
    AwaitedLoad awaited_;
    PageHangGuard hang_;
    OneShot endTimer_;
    OneShot probeTimer_;
    OneShot shownTimer_;
    int processId_ = 0;
    GObjectRef<GCancellable> probes_;
    std::shared_ptr<PageGuard*>
        self_;  // probe answers find the guard through it, if it is still there
};

}  // namespace qinvara::webview
