// Holds back the keys that follow a press into a view until its page has
// taken the press, as PageKeyHold says, and then lets them go on their way
// in the order they came.
#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <memory>

#include "toolkit/OneShot.h"
#include "webview/PageKeyHold.h"

namespace qinvara::webview {

class PageKeyHolder {
  public:
    explicit PageKeyHolder(GtkWidget* view);
    ~PageKeyHolder();
    PageKeyHolder(const PageKeyHolder&) = delete;
    PageKeyHolder& operator=(const PageKeyHolder&) = delete;

    // The holder of `view`; null for a view without one.
    static PageKeyHolder* Of(GtkWidget* view);

    // A key for the view as it reaches its window, before anything else sees
    // it. True when it is held: it comes again, as it was, once it may go.
    bool Hold(const GdkEventKey* event);

    // The page reports a press taken.
    void Taken();

  private:
    struct EventFree {
        void operator()(GdkEvent* event) const { gdk_event_free(event); }
    };
    using HeldEvent = std::unique_ptr<GdkEvent, EventFree>;

    static gboolean OnPress(GtkWidget* view, GdkEventButton* event, gpointer self);
    static gboolean OnRelease(GtkWidget* view, GdkEventKey* event, gpointer self);
    void WaitForThePage();
    void LetHeldKeysGo();

    GtkWidget* view_;
    PageKeyHold hold_;
    std::deque<HeldEvent> held_;
    OneShot giveUp_;
    bool lettingGo_ = false;
};

}  // namespace qinvara::webview
