// The drawing area that image buttons, labels and pictures paint in. It
// differs from GTK's own only in what assistive technologies see: its
// accessible object can carry a "click" action.
#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace qinvara::forms {

GtkWidget* NewControlArea();

// Gives the area's accessible a "click" action that runs `click` from the
// event loop, after the screen reader's request has been answered: what it
// starts may wait in a loop of its own (a modal window, a message box).
void SetControlAreaClick(GtkWidget* area, std::function<void()> click);

}  // namespace qinvara::forms
