#include "webview/gtk/ChooserSettings.h"

// The memory backend is part of GIO's interface for backends.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#include <gtk/gtk.h>

#include "toolkit/GObjectRef.h"

namespace qinvara::webview {
namespace {

constexpr const char* kSchema = "org.gtk.Settings.FileChooser";
// Where GTK keeps the choosers' settings, on the screen's GtkSettings; it
// makes them on the desktop's backend only when none are there.
constexpr const char* kChooserSettingsKey = "-gtk-file-chooser-settings";

}  // namespace

void KeepChooserSettingsInMemory() {
    GtkSettings* screen = gtk_settings_get_default();
    if (screen == nullptr) return;
    const GQuark key = g_quark_from_static_string(kChooserSettingsKey);
    if (g_object_get_qdata(G_OBJECT(screen), key) != nullptr) return;
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) return;
    g_autoptr(GSettingsSchema) schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
    if (schema == nullptr) return;  // GTK's own schema missing: GTK has no settings to write

    g_autoptr(GSettingsBackend) memory = g_memory_settings_backend_new();
    GSettings* own = g_settings_new_full(schema, memory, nullptr);
    auto desktop = GObjectRef<GSettings>::Adopt(g_settings_new_full(schema, nullptr, nullptr));
    g_auto(GStrv) names = g_settings_schema_list_keys(schema);
    for (gchar** name = names; *name != nullptr; ++name) {
        g_autoptr(GVariant) value = g_settings_get_user_value(desktop.get(), *name);
        if (value != nullptr) g_settings_set_value(own, *name, value);
    }
    // As GTK's own: written only when the chooser applies them.
    g_settings_delay(own);
    g_object_set_qdata_full(G_OBJECT(screen), key, own, g_object_unref);
}

}  // namespace qinvara::webview
