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

PageZoom::PageZoom(GtkWidget* view) : view_(view) {
    // Connected ahead of the engine: a turn under Ctrl zooms and never
    // scrolls the page.
    g_signal_connect(view_, "scroll-event", G_CALLBACK(OnScroll), this);
    g_signal_connect_after(view_, "draw", G_CALLBACK(OnDraw), this);
}

PageZoom::~PageZoom() { g_signal_handlers_disconnect_by_data(view_, this); }

void PageZoom::Attach(GtkWidget* view, GtkWidget* window) {
    auto* zoom = new PageZoom(view);
    g_object_set_data_full(G_OBJECT(view), "qinvara-view-zoom", zoom,
                           [](gpointer data) { delete static_cast<PageZoom*>(data); });
    // After the window's own handling: only what the page left arrives here.
    g_signal_connect_object(window, "key-press-event", G_CALLBACK(OnWindowKey), view,
                            G_CONNECT_AFTER);
}

void PageZoom::Change(ZoomChange change) {
    level_ = ZoomedLevel(level_, change);
    webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(view_), level_ / 100.0);
    // The notice's time runs from its first paint, so that a busy moment
    // does not eat it.
    noticeUp_ = true;
    notice_.Cancel();
    gtk_widget_queue_draw(view_);
}

gboolean PageZoom::OnScroll(GtkWidget*, GdkEventScroll* event, gpointer self) {
    if (!WheelZooms(ModifierBits(event->state))) return FALSE;
    double deltaY = 0;
    if (event->direction == GDK_SCROLL_UP) {
        deltaY = -1;
    } else if (event->direction == GDK_SCROLL_DOWN) {
        deltaY = 1;
    } else if (event->direction == GDK_SCROLL_SMOOTH) {
        double deltaX = 0;
        gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(event), &deltaX, &deltaY);
    }
    auto* zoom = static_cast<PageZoom*>(self);
    if (auto change = zoom->wheel_.Turned(deltaY)) zoom->Change(*change);
    return TRUE;
}

gboolean PageZoom::OnDraw(GtkWidget* view, cairo_t* cr, gpointer self) {
    auto* zoom = static_cast<PageZoom*>(self);
    if (!zoom->noticeUp_) return FALSE;
    if (!zoom->notice_.Pending()) {
        zoom->notice_.Start(kZoomNoticeShown, [zoom] {
            zoom->noticeUp_ = false;
            gtk_widget_queue_draw(zoom->view_);
        });
    }
    const std::string text = ZoomNoticeText(zoom->level_);
    PangoLayout* layout = gtk_widget_create_pango_layout(view, text.c_str());
    PangoFontDescription* font = pango_font_description_from_string(kNoticeFont);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    int textWidth = 0, textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    const int width = textWidth + 2 * kNoticePadX;
    const int height = textHeight + 2 * kNoticePadY;
    const int left = (gtk_widget_get_allocated_width(view) - width) / 2;
    cairo_save(cr);
    cairo_set_source_rgb(cr, kNoticeRed, kNoticeGreen, kNoticeBlue);
    cairo_rectangle(cr, left, kNoticeTop, width, height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, left + kNoticePadX, kNoticeTop + kNoticePadY);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
    return FALSE;
}

gboolean PageZoom::OnWindowKey(GtkWidget* window, GdkEventKey* event, gpointer view) {
    const auto change = ZoomChangeOfKey(VirtualKeyOf(window, event), ModifierBits(event->state));
    auto* zoom = static_cast<PageZoom*>(g_object_get_data(G_OBJECT(view), "qinvara-view-zoom"));
    if (!change || zoom == nullptr) return FALSE;
    zoom->Change(*change);
    return TRUE;
}

}  // namespace qinvara::webview
