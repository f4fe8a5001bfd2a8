/*
 * Turns GDK key events into the program's modifier bits and virtual keys, reading the key as if no
 * Shift or Caps Lock were held.
 */
#include "keys/gtk/KeyEvents.h"

#include "keys/KeyCodes.h"

namespace qinvara {

int ModifierBits(guint state) {
    int bits = 0;
    if ((state & GDK_CONTROL_MASK) != 0) bits |= modifier::Ctrl;
    if ((state & GDK_SHIFT_MASK) != 0) bits |= modifier::Shift;
    if ((state & GDK_MOD1_MASK) != 0) bits |= modifier::Alt;
    return bits;
}

int VirtualKeyOf(GtkWidget* widget, const GdkEventKey* event) {
    guint keyval = event->keyval;
    guint unshifted = 0;
    // Only MOD2 (Num Lock) stays, so the keypad still gives digits or arrows.
    if (gdk_keymap_translate_keyboard_state(
            gdk_keymap_get_for_display(gtk_widget_get_display(widget)), event->hardware_keycode,
            static_cast<GdkModifierType>(event->state & GDK_MOD2_MASK), event->group, &unshifted,
            nullptr, nullptr, nullptr)) {
        keyval = unshifted;
    }
    int key = VirtualKeyFromKeysym(keyval);
    // Falls back to the typed keyval when the unshifted one has no code.
    return key != 0 ? key : VirtualKeyFromKeysym(event->keyval);
}

}  // namespace qinvara
