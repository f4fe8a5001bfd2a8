#include "webview/gtk/LoadWatch.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "toolkit/IdleWork.h"
#include "webview/gtk/FailedLoad.h"

namespace qinvara::webview {
namespace {

// The line: two pixels high, in the blue of the search button, over the
// page's top edge, so that nothing of the window's own moves.
constexpr int kLineHeight = 2;
constexpr double kLineRed = 0 / 255.0, kLineGreen = 160 / 255.0, kLineBlue = 242 / 255.0;
// An estimate of nothing yet still shows a short stretch of line.
constexpr double kLeastShown = 0.1;

}  // namespace

LoadWatcher::LoadWatcher(GtkWidget* view, std::function<ViewState()> state,
                         std::function<std::string()> address)
    : view_(view), state_(std::move(state)), address_(std::move(address)) {}

void LoadWatcher::LoadChanged(WebKitLoadEvent event) {
    switch (event) {
        case WEBKIT_LOAD_STARTED:
        case WEBKIT_LOAD_REDIRECTED:
            watch_.Started(LoadWatch::Clock::now());
            if (!busy_.Pending())
                busy_.Start(LoadWatch::kBusyAfter, [this] { gtk_widget_queue_draw(view_); });
            if (!giveUp_.Pending()) {
                if (auto at = watch_.GivesUpAt()) {
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        *at - LoadWatch::Clock::now());
                    giveUp_.Start(left, [this] { GiveUp(); });
                }
            }
            break;
        case WEBKIT_LOAD_COMMITTED:
            watch_.Answered();
            giveUp_.Cancel();
            break;
        case WEBKIT_LOAD_FINISHED:
            watch_.Ended();
            busy_.Cancel();
            giveUp_.Cancel();
            gtk_widget_queue_draw(view_);
            break;
    }
}

void LoadWatcher::GiveUp() {
    const std::string loading = address_();
    watch_.Ended();
    busy_.Cancel();
    gtk_widget_queue_draw(view_);
    std::optional<LoadFailure> page = PageWhenNoAnswer(state_());
    webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(view_));
    if (!page) return;
    // Once the engine has let go of the load, the page goes in under its address.
    g_object_ref(view_);
    PostIdle([view = view_, loading, failure = *page] {
        ShowFailedLoadPage(view, loading.c_str(), failure);
        g_object_unref(view);
    });
}

void LoadWatcher::ProgressChanged() {
    if (watch_.ShowsBusy(LoadWatch::Clock::now()))
        gtk_widget_queue_draw_area(view_, 0, 0, gtk_widget_get_allocated_width(view_), kLineHeight);
}

void LoadWatcher::Draw(cairo_t* cr) {
    if (!watch_.ShowsBusy(LoadWatch::Clock::now())) return;
    const double done = std::clamp(
        webkit_web_view_get_estimated_load_progress(WEBKIT_WEB_VIEW(view_)), kLeastShown, 1.0);
    cairo_save(cr);
    cairo_set_source_rgb(cr, kLineRed, kLineGreen, kLineBlue);
    cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(view_) * done, kLineHeight);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace qinvara::webview
