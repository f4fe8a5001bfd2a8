// Holds back the keys that follow a press into a view until its page has
// taken the press, as the rule says (webview/PageKeyHold.h), and then lets
// them go on their way in the order they came. The view's owner (WebView)
// tells it the presses, the keys and the page's word.
#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <memory>

#include "toolkit/OneShot.h"
#include "webview/PageKeyHold.h"

namespace qinvara::webview {

class PageKeyHolder {
  public:
    PageKeyHolder() = default;
    PageKeyHolder(const PageKeyHolder&) = delete;
    PageKeyHolder& operator=(const PageKeyHolder&) = delete;

    // A button pressed in the view, before the engine sees it.
    void Pressed(const GdkEventButton* event);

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

    void WaitForThePage();
    void LetHeldKeysGo();

    PageKeyHold hold_;
    std::deque<HeldEvent> held_;
    OneShot giveUp_;
    bool lettingGo_ = false;
};

}  // namespace qinvara::webview
