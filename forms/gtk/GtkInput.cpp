/*
 * Tags widgets with control ids so that input found on any widget can be traced back to its
 * control, and turns button presses into PressInput.
 */
#include "forms/gtk/GtkInput.h"

#include "keys/gtk/KeyEvents.h"

namespace qinvara::forms {
namespace {

constexpr const char* kControlKey = "qinvara-control";

}  // namespace

void MarkControl(GtkWidget* widget, NativeControl control) {
    g_object_set_data(G_OBJECT(widget), kControlKey,
                      GUINT_TO_POINTER(static_cast<std::uint32_t>(control)));
}

NativeControl ControlOfWidget(GtkWidget* widget) {
    // Walks up the parents, so an unmarked child of a marked container still resolves to its
    // control.
    for (; widget != nullptr; widget = gtk_widget_get_parent(widget)) {
        gpointer id = g_object_get_data(G_OBJECT(widget), kControlKey);
        if (id != nullptr) return static_cast<NativeControl>(GPOINTER_TO_UINT(id));
    }
    return NativeControl::None;
}

PressInput PressOf(GtkContext& context, GtkWidget* widget, const GdkEventButton* event) {
    // Coordinates are truncated to whole pixels. IsSecondPress uses root coordinates and runs on
    // every press, so the detector always sees the latest press.
    return {static_cast<int>(event->x), static_cast<int>(event->y), ModifierBits(event->state),
            context.clicks.IsSecondPress(widget, event->time, static_cast<int>(event->x_root),
                                         static_cast<int>(event->y_root))};
}

}  // namespace qinvara::forms
