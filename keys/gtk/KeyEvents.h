// GDK's key events in the program's numbers (keys/KeyCodes.h).
#pragma once

#include <gtk/gtk.h>

namespace qinvara {

// The modifier bits (Ctrl, Shift, Alt) of a GDK state.
int ModifierBits(guint state);

// The virtual key of a key event: the key's own code, whatever Shift or
// Caps Lock made of it; Num Lock still decides between the keypad's digits
// and its arrows.
int VirtualKeyOf(GtkWidget* widget, const GdkEventKey* event);

}  // namespace qinvara
