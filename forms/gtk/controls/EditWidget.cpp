// An edit field: one line (an entry, its byte limit kept as the user types
// and pastes) or several (a text view in a scrolled frame).
#include <cstring>
#include <string>
#include <string_view>

#include "forms/EditLimit.h"
#include "forms/gtk/WidgetFactory.h"
#include "forms/gtk/controls/ControlAdapters.h"

namespace qinvara::forms {
namespace {

class EditWidget final : public TextWidget {
  public:
    EditWidget(const ControlPlace& place, const EditProps& props, Bounds at)
        : TextWidget(place), maxBytes_(props.maxBytes) {
        if (props.multiLine) {
            GtkWidget* view = nullptr;
            GtkWidget* frame = MakeMultiLineEdit(props, &view);
            Adopt(frame, view, at);
            return;
        }
        entry_ = MakeSingleLineEdit(props);
        if (maxBytes_ > 0) g_signal_connect(entry_, "insert-text", G_CALLBACK(OnInsertText), this);
        g_signal_connect(entry_, "button-press-event", G_CALLBACK(OnPress), this);
        Adopt(entry_, entry_, at);
    }

    std::string Text() const override {
        if (entry_ != nullptr) return gtk_entry_get_text(GTK_ENTRY(entry_));
        return TextViewText(Inner());
    }

    void SetText(const std::string& utf8) override {
        if (entry_ == nullptr) {
            SetTextViewText(Inner(), utf8);
            return;
        }
        // The byte limit is for what the user types and pastes, not for the program.
        settingText_ = true;
        gtk_entry_set_text(GTK_ENTRY(entry_), utf8.c_str());
        settingText_ = false;
    }

  private:
    static void OnInsertText(GtkEditable* editable, gchar* text, gint length, gint* position,
                             gpointer self) {
        auto* c = static_cast<EditWidget*>(self);
        if (c->settingText_) return;
        std::string_view insertion(
            text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
        std::string fitting =
            FittingInsertion(gtk_entry_get_text(GTK_ENTRY(editable)), insertion, c->maxBytes_);
        if (fitting.size() == insertion.size()) return;
        // Insert only what fits, in place of what was asked.
        g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(OnInsertText), self);
        if (!fitting.empty())
            gtk_editable_insert_text(editable, fitting.c_str(), static_cast<gint>(fitting.size()),
                                     position);
        g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(OnInsertText), self);
        g_signal_stop_emission_by_name(editable, "insert-text");
        if (fitting.empty()) gtk_widget_error_bell(GTK_WIDGET(editable));
    }

    std::size_t maxBytes_;        // in the program's code page; 0 means no limit
    GtkWidget* entry_ = nullptr;  // the one-line field; null for several lines
    bool settingText_ = false;
};

}  // namespace

ControlAdapter MakeAdapter(const ControlPlace& place, const EditProps& props, Bounds at) {
    return std::make_unique<EditWidget>(place, props, at);
}

}  // namespace qinvara::forms
