#include "forms/gtk/TextSize.h"

#include <gtk/gtk.h>

#include "forms/FormTextSize.h"

namespace qinvara::forms {

static_assert(kFontSizeUnit == PANGO_SCALE);

void FitDesktopFontToForms() {
    GtkSettings* settings = gtk_settings_get_default();
    gchar* name = nullptr;
    g_object_get(settings, "gtk-font-name", &name, nullptr);
    if (name == nullptr) return;
    PangoFontDescription* font = pango_font_description_from_string(name);
    g_free(name);
    const FontSize desktop{pango_font_description_get_size(font),
                           pango_font_description_get_size_is_absolute(font) != FALSE};
    const FontSize taken = FormTextSize(desktop);
    if (taken != desktop) {
        if (taken.absolute) {
            pango_font_description_set_absolute_size(font, taken.size);
        } else {
            pango_font_description_set_size(font, taken.size);
        }
        // Set by the program, the font outranks the desktop's (GSettings on
        // Wayland, XSETTINGS on X11) for the rest of the run.
        gchar* fitted = pango_font_description_to_string(font);
        g_object_set(settings, "gtk-font-name", fitted, nullptr);
        g_free(fitted);
    }
    pango_font_description_free(font);
}

}  // namespace qinvara::forms
