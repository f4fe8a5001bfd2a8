#include "forms/gtk/GtkInput.h"

#include "forms/KeyCodes.h"

namespace qinvara::forms {
namespace {

constexpr const char* kControlKey = "qinvara-control";

}  // namespace

int ModifierBits(guint state) {
    int bits = 0;
    if ((state & GDK_CONTROL_MASK) != 0) bits |= modifier::Ctrl;
    if ((state & GDK_SHIFT_MASK) != 0) bits |= modifier::Shift;
    if ((state & GDK_MOD1_MASK) != 0) bits |= modifier::Alt;
    return bits;
}

void MarkControl(GtkWidget* widget, NativeControl control) {
    g_object_set_data(G_OBJECT(widget), kControlKey,
                      GUINT_TO_POINTER(static_cast<std::uint32_t>(control)));
}

NativeControl ControlOfWidget(GtkWidget* widget) {
    for (; widget != nullptr; widget = gtk_widget_get_parent(widget)) {
        gpointer id = g_object_get_data(G_OBJECT(widget), kControlKey);
        if (id != nullptr) return static_cast<NativeControl>(GPOINTER_TO_UINT(id));
    }
    return NativeControl::None;
}

int VirtualKeyOf(GtkWidget* widget, const GdkEventKey* event) {
    guint keyval = event->keyval;
    guint unshifted = 0;
    if (gdk_keymap_translate_keyboard_state(
            gdk_keymap_get_for_display(gtk_widget_get_display(widget)), event->hardware_keycode,
            static_cast<GdkModifierType>(event->state & GDK_MOD2_MASK), event->group, &unshifted,
            nullptr, nullptr, nullptr)) {
        keyval = unshifted;
    }
    int key = VirtualKeyFromKeysym(keyval);
    return key != 0 ? key : VirtualKeyFromKeysym(event->keyval);
}

PressInput PressOf(GtkContext& context, GtkWidget* widget, const GdkEventButton* event) {
    return {static_cast<int>(event->x), static_cast<int>(event->y), ModifierBits(event->state),
            context.clicks.IsSecondPress(widget, event->time, static_cast<int>(event->x_root),
                                         static_cast<int>(event->y_root))};
}

}  // namespace qinvara::forms
