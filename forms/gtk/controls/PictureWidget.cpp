// A picture box: its picture drawn over the window's face; a press on it
// goes to the layer.
#include "forms/gtk/controls/ControlAdapters.h"
#include "forms/gtk/controls/DrawnPicture.h"

namespace qinvara::forms {
namespace {

class PictureWidget final : public DrawnPicture {
  public:
    // A picture's clear pixels show the face colour, as a picture box's do.
    PictureWidget(const ControlPlace& place, const PictureProps& props, Bounds at)
        : DrawnPicture(place, props.picture, kFace) {
        GtkWidget* area = PictureArea(GDK_BUTTON_PRESS_MASK);
        g_signal_connect(area, "button-press-event", G_CALLBACK(OnPress), this);
        Adopt(area, area, at);
    }
};

}  // namespace

ControlAdapter MakeAdapter(const ControlPlace& place, const PictureProps& props, Bounds at) {
    return std::make_unique<PictureWidget>(place, props, at);
}

}  // namespace qinvara::forms
