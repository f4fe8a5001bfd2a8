// A picture box: its picture drawn over the window's face; a press on it
// goes to the layer.
#include "forms/gtk/controls/ControlAdapters.h"

namespace qinvara::forms {
namespace {

class PictureWidget final : public ControlWidget {
  public:
    PictureWidget(const ControlPlace& place, const PictureProps& props, Bounds at)
        : ControlWidget(place), picture_(props.picture) {
        GtkWidget* area = DrawingArea(G_CALLBACK(OnDraw), GDK_BUTTON_PRESS_MASK);
        g_signal_connect(area, "button-press-event", G_CALLBACK(OnPress), this);
        Adopt(area, area, at);
    }

    void ShowPicture(Artwork picture) override {
        picture_ = picture;
        gtk_widget_queue_draw(Inner());
    }

  private:
    AccessibleParts PartsOfAccessible() const override { return {.click = true}; }

    static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
        auto* c = static_cast<PictureWidget*>(self);
        // A picture's clear pixels show the face colour, as a picture box's do.
        cairo_set_source_rgb(cr, kFace.r / 255.0, kFace.g / 255.0, kFace.b / 255.0);
        cairo_paint(cr);
        cairo_set_source_surface(
            cr, c->context_.pictures.Surface(c->picture_, gtk_widget_get_scale_factor(widget)), 0,
            0);
        cairo_paint(cr);
        return TRUE;
    }

    Artwork picture_;
};

}  // namespace

ControlAdapter MakeAdapter(const ControlPlace& place, const PictureProps& props, Bounds at) {
    return std::make_unique<PictureWidget>(place, props, at);
}

}  // namespace qinvara::forms
