/*
 * Zooms a view from keys or the wheel, keeps the level in percent, and paints a notice of it over
 * the page. Both inputs end in Change, which sets the engine's zoom and raises the notice. The
 * view's draw handler must call Draw, which paints the notice and starts the timer that takes it
 * down.
 */
#include "webview/gtk/PageZoom.h"

#include <webkit2/webkit2.h>

#include <string>

#include "keys/gtk/KeyEvents.h"

namespace qinvara::webview {
namespace {

// The notice: white text on the title strip's blue, in a box at the top of
// the page, centred, clear of the progress line.
constexpr double kNoticeRed = 0 / 255.0, kNoticeGreen = 68 / 255.0, kNoticeBlue = 131 / 255.0;
constexpr int kNoticeTop = 12;
constexpr int kNoticePadX = 14, kNoticePadY = 6;
constexpr const char* kNoticeFont = "Sans Bold 14px";

}  // namespace

void PageZoom::Change(ZoomChange change) {
    level_ = ZoomedLevel(level_, change);
    // The level is a percentage: 125 becomes the engine's 1.25.
    webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(view_), level_ / 100.0);
    // The notice's time runs from its first paint, so that a busy moment
    // does not eat it.
    noticeUp_ = true;
    // A zoom while the notice is up drops the old timer, so the next paint starts a full showing
    // again.
    notice_.Cancel();
    gtk_widget_queue_draw(view_);
}

bool PageZoom::Scrolled(const GdkEventScroll* event) {
    if (!WheelZooms(ModifierBits(event->state))) return false;
    double deltaY = 0;
    // A notch up counts as -1 and a notch down as +1; smooth scrolling passes its own vertical
    // delta; sideways notches stay 0.
    if (event->direction == GDK_SCROLL_UP) {
        deltaY = -1;
    } else if (event->direction == GDK_SCROLL_DOWN) {
        deltaY = 1;
    } else if (event->direction == GDK_SCROLL_SMOOTH) {
        double deltaX = 0;
        gdk_event_get_scroll_deltas(reinterpret_cast<const GdkEvent*>(event), &deltaX, &deltaY);
    }
    if (auto change = wheel_.Turned(deltaY)) Change(*change);
    // Once the modifiers make the wheel zoom, the event is taken even if no step came of it.
    return true;
}

void PageZoom::Draw(cairo_t* cr) {
    if (!noticeUp_) return;
    // Later paints leave a running timer alone, so repaints do not stretch the showing.
    if (!notice_.Pending()) {
        notice_.Start(kZoomNoticeShown, [this] {
            noticeUp_ = false;
            gtk_widget_queue_draw(view_);
        });
    }
    const std::string text = ZoomNoticeText(level_);
    PangoLayout* layout = gtk_widget_create_pango_layout(view_, text.c_str());
    PangoFontDescription* font = pango_font_description_from_string(kNoticeFont);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    int textWidth = 0, textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    // Text 92 by 17 pixels gives a box 120 by 29; in a view 800 wide it starts at 340.
    const int width = textWidth + 2 * kNoticePadX;
    const int height = textHeight + 2 * kNoticePadY;
    const int left = (gtk_widget_get_allocated_width(view_) - width) / 2;
    cairo_save(cr);
    cairo_set_source_rgb(cr, kNoticeRed, kNoticeGreen, kNoticeBlue);
    cairo_rectangle(cr, left, kNoticeTop, width, height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, left + kNoticePadX, kNoticeTop + kNoticePadY);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

bool PageZoom::WindowKey(GtkWidget* window, const GdkEventKey* event) {
    const auto change = ZoomChangeOfKey(VirtualKeyOf(window, event), ModifierBits(event->state));
    if (!change) return false;
    Change(*change);
    return true;
}

}  // namespace qinvara::webview
