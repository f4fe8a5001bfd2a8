// What picture boxes and image buttons share: one of the artwork's pictures
// drawn in a drawing area over a colour that shows through its clear pixels,
// and another picture shown on the layer's word.
#pragma once

#include "forms/gtk/ControlWidget.h"

namespace qinvara::forms {

class DrawnPicture : public ControlWidget {
  public:
    void ShowPicture(Artwork picture);

  protected:
    DrawnPicture(const ControlPlace& place, Artwork picture, Rgb under);
    // The drawing area the picture is drawn in; it also takes `events`.
    GtkWidget* PictureArea(GdkEventMask events);

  private:
    AccessibleParts PartsOfAccessible() const override { return {.click = true}; }
    static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self);

    Artwork picture_;
    Rgb under_;
};

}  // namespace qinvara::forms
