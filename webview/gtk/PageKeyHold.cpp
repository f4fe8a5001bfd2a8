#include "webview/gtk/PageKeyHold.h"

#include <chrono>

namespace qinvara::webview {

void PageKeyHolder::Pressed(const GdkEventButton* event) {
    // A double click's second and third presses come as presses of their
    // own before these: the page sees those alone.
    if (event->type == GDK_BUTTON_PRESS) hold_.Pressed(PageKeyHold::Clock::now());
}

bool PageKeyHolder::Hold(const GdkEventKey* event) {
    if (lettingGo_) return false;
    if (!hold_.Holds(PageKeyHold::Clock::now())) {
        // The hold ran out before its timer came round: the keys held go
        // before this one.
        LetHeldKeysGo();
        return false;
    }
    held_.emplace_back(gdk_event_copy(reinterpret_cast<const GdkEvent*>(event)));
    WaitForThePage();
    return true;
}

void PageKeyHolder::WaitForThePage() {
    const PageKeyHold::Clock::time_point now = PageKeyHold::Clock::now();
    if (!hold_.Holds(now)) {
        LetHeldKeysGo();
        return;
    }
    // A later press may have made the wait longer.
    giveUp_.Start(std::chrono::ceil<std::chrono::milliseconds>(*hold_.Until() - now),
                  [this] { WaitForThePage(); });
}

void PageKeyHolder::Taken() {
    if (hold_.Taken()) LetHeldKeysGo();
}

void PageKeyHolder::LetHeldKeysGo() {
    giveUp_.Cancel();
    // Each goes through the toolkit again as if it had just come: through
    // the window's rules and the input method to the view. It passes this
    // holder on its way, which must let it by rather than send the next one
    // ahead of it.
    if (lettingGo_) return;
    lettingGo_ = true;
    while (!held_.empty()) {
        HeldEvent event = std::move(held_.front());
        held_.pop_front();
        gtk_main_do_event(event.get());
    }
    lettingGo_ = false;
}

}  // namespace qinvara::webview
