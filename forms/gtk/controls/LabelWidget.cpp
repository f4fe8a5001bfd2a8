// A transparent label: one line of text drawn over whatever lies behind it;
// a press on it goes to the layer.
#include <string>

#include "forms/gtk/WidgetFactory.h"
#include "forms/gtk/controls/ControlAdapters.h"

namespace qinvara::forms {
namespace {

class LabelWidget final : public TextWidget {
  public:
    LabelWidget(const ControlPlace& place, const LabelProps& props, Bounds at)
        : TextWidget(place), text_(props.text) {
        GtkWidget* label = MakeTransparentLabel(props, text_);
        gtk_widget_add_events(label, GDK_BUTTON_PRESS_MASK);
        g_signal_connect(label, "button-press-event", G_CALLBACK(OnPress), this);
        Adopt(label, label, at);
    }

    std::string Text() const override { return text_; }
    void SetText(const std::string& utf8) override {
        text_ = utf8;
        gtk_widget_queue_draw(Inner());
    }

  private:
    // A label whose text went empty says nothing rather than its old text.
    AccessibleParts PartsOfAccessible() const override {
        return {.emptyName = true, .click = true};
    }

    std::string text_;  // the label draws it at every paint
};

}  // namespace

ControlAdapter MakeAdapter(const ControlPlace& place, const LabelProps& props, Bounds at) {
    return std::make_unique<LabelWidget>(place, props, at);
}

}  // namespace qinvara::forms
