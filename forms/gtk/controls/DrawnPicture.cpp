/*
 * Picture boxes and image buttons draw through this class. OnDraw fills the area with the under
 * colour, then paints the current picture at the widget's scale factor. ShowPicture swaps the
 * picture and queues a redraw.
 */
#include "forms/gtk/controls/DrawnPicture.h"

namespace qinvara::forms {

DrawnPicture::DrawnPicture(const ControlPlace& place, Artwork picture, Rgb under)
    : ControlWidget(place), picture_(picture), under_(under) {}

GtkWidget* DrawnPicture::PictureArea(GdkEventMask events) {
    return DrawingArea(G_CALLBACK(OnDraw), events);
}

void DrawnPicture::ShowPicture(Artwork picture) {
    picture_ = picture;
    gtk_widget_queue_draw(Inner());
}

gboolean DrawnPicture::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
    // self was registered as a ControlWidget pointer, so the cast goes through that base before
    // the downcast.
    auto* c = static_cast<DrawnPicture*>(static_cast<ControlWidget*>(self));
    cairo_set_source_rgb(cr, c->under_.r / 255.0, c->under_.g / 255.0, c->under_.b / 255.0);
    cairo_paint(cr);
    cairo_set_source_surface(
        cr, c->context_.pictures.Surface(c->picture_, gtk_widget_get_scale_factor(widget)), 0, 0);
    cairo_paint(cr);
    // Returning TRUE stops any later draw handlers.
    return TRUE;
}

}  // namespace qinvara::forms
