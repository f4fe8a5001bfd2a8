#include "forms/gtk/TextLanguage.h"

#include <gtk/gtk.h>

namespace qinvara::forms {
namespace {

constexpr const char* kLanguage = "zh-cn";
constexpr const char* kTagName = "qinvara-language";

// A text view shapes with languages of its own (one per run of text, the
// locale's by default), so its whole text carries a language tag.
void TagAll(GtkTextBuffer* buffer) {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gtk_text_buffer_apply_tag_by_name(buffer, kTagName, &start, &end);
}

void OnInserted(GtkTextBuffer* buffer, GtkTextIter*, gchar*, gint, gpointer) { TagAll(buffer); }

void TagTextView(GtkTextView* view) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GtkTextTagTable* tags = gtk_text_buffer_get_tag_table(buffer);
    if (gtk_text_tag_table_lookup(tags, kTagName) != nullptr) return;
    gtk_text_buffer_create_tag(buffer, kTagName, "language", kLanguage, nullptr);
    TagAll(buffer);
    g_signal_connect_after(buffer, "insert-text", G_CALLBACK(OnInserted), nullptr);
}

gboolean OnRealize(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count == 0) return TRUE;
    auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
    if (widget == nullptr || GTK_IS_DRAWING_AREA(widget)) return TRUE;
    pango_context_set_language(gtk_widget_get_pango_context(widget), ChineseLanguage());
    if (GTK_IS_TEXT_VIEW(widget)) TagTextView(GTK_TEXT_VIEW(widget));
    return TRUE;  // stay for every widget to come
}

}  // namespace

PangoLanguage* ChineseLanguage() { return pango_language_from_string(kLanguage); }

bool HoldsChinese(const char* utf8) {
    for (const char* p = utf8; *p != '\0'; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (g_unichar_get_script(c) == G_UNICODE_SCRIPT_HAN) return true;
        if ((c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF)) return true;
    }
    return false;
}

void ShapeTextAsSimplifiedChinese() {
    // GTK gives each widget the locale's language when it makes the widget's
    // text context and has no setting for it; realizing is the one step
    // every widget takes before it draws.
    g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, OnRealize, nullptr,
                               nullptr);
}

}  // namespace qinvara::forms
