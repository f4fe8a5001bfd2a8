// A push button: its label, and its clicks handed to the layer.
#include <string>

#include "forms/gtk/WidgetFactory.h"
#include "forms/gtk/controls/ControlAdapters.h"
#include "toolkit/IdleWork.h"

namespace qinvara::forms {
namespace {

class PushButtonWidget final : public TextWidget {
  public:
    PushButtonWidget(const ControlPlace& place, const PushButtonProps& props, Bounds at)
        : TextWidget(place) {
        GtkWidget* button = MakePushButton(props);
        g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), this);
        Adopt(button, button, at);
    }

    std::string Text() const override { return gtk_button_get_label(GTK_BUTTON(Inner())); }
    void SetText(const std::string& utf8) override {
        gtk_button_set_label(GTK_BUTTON(Inner()), utf8.c_str());
    }

  private:
    static void OnClicked(GtkButton*, gpointer self) {
        auto* c = static_cast<PushButtonWidget*>(self);
        GdkEvent* event = gtk_get_current_event();
        if (event != nullptr) {
            gdk_event_free(event);
            c->context_.listener->ButtonClicked(c->id_);
            return;
        }
        // No input behind it: a screen reader's click, made while the toolkit
        // answers its request. What the click starts may wait in a loop of its
        // own (a message box), and the screen reader could not read it
        // meanwhile, so it runs from the event loop, as the drawn controls' clicks do.
        PostIdle([context = &c->context_, id = c->id_] {
            if (context->listener != nullptr) context->listener->ButtonClicked(id);
        });
    }
};

}  // namespace

ControlAdapter MakeAdapter(const ControlPlace& place, const PushButtonProps& props, Bounds at) {
    return std::make_unique<PushButtonWidget>(place, props, at);
}

}  // namespace qinvara::forms
