// The layout a window's controls stand in. It differs from GTK's own only in
// what assistive technologies see: a control that is hidden (the counter
// page, the result view before a search) is not among its children, so no
// screen reader reads a page nobody can see.
#pragma once

#include <gtk/gtk.h>

namespace qinvara::forms {

GtkWidget* NewWindowLayout();

}  // namespace qinvara::forms
