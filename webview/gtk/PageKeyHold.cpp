#include "webview/gtk/PageKeyHold.h"

#include <chrono>

namespace qinvara::webview {
namespace {

constexpr const char* kHolderKey = "qinvara-page-key-holder";

}  // namespace

PageKeyHolder::PageKeyHolder(GtkWidget* view) : view_(view) {
    gtk_widget_add_events(view_, GDK_BUTTON_PRESS_MASK | GDK_KEY_RELEASE_MASK);
    // Before the engine's own handlers, which run last.
    g_signal_connect(view_, "button-press-event", G_CALLBACK(OnPress), this);
    g_signal_connect(view_, "key-release-event", G_CALLBACK(OnRelease), this);
    g_object_set_data(G_OBJECT(view_), kHolderKey, this);
}

PageKeyHolder::~PageKeyHolder() {
    g_signal_handlers_disconnect_by_data(view_, this);
    if (Of(view_) == this) g_object_set_data(G_OBJECT(view_), kHolderKey, nullptr);
}

PageKeyHolder* PageKeyHolder::Of(GtkWidget* view) {
    return static_cast<PageKeyHolder*>(g_object_get_data(G_OBJECT(view), kHolderKey));
}

gboolean PageKeyHolder::OnPress(GtkWidget*, GdkEventButton* event, gpointer self) {
    // A double click's second and third presses come as presses of their
    // own before these: the page sees those alone.
    if (event->type == GDK_BUTTON_PRESS)
        static_cast<PageKeyHolder*>(self)->hold_.Pressed(PageKeyHold::Clock::now());
    return FALSE;
}

// A key's release reaches the view itself, its press having gone by the
// window: one held stays behind its press.
gboolean PageKeyHolder::OnRelease(GtkWidget*, GdkEventKey* event, gpointer self) {
    return static_cast<PageKeyHolder*>(self)->Hold(event) ? TRUE : FALSE;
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
