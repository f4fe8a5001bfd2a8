// Translates GDK's input into the form layer's terms.
#pragma once

#include <gtk/gtk.h>

#include "forms/Platform.h"
#include "forms/gtk/GtkContext.h"

namespace qinvara::forms {

// Marks `widget` as (part of) a control, and finds the control a widget
// belongs to: the nearest marked ancestor; None for none.
void MarkControl(GtkWidget* widget, NativeControl control);
NativeControl ControlOfWidget(GtkWidget* widget);

// A left press as the layer sees it, with whether it is the second press of
// a double-click on the same widget.
PressInput PressOf(GtkContext& context, GtkWidget* widget, const GdkEventButton* event);

// Whether `event` is a left press the layer should hear about: GTK reports
// the presses of a double-click once more as a double press, which the
// layer never hears.
inline bool IsLeftPress(const GdkEventButton* event) {
    return event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY;
}

}  // namespace qinvara::forms
