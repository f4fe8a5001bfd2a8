/*
 * Holds the widget side shared by every control adapter: placing the widget in its window frame,
 * plain property setters and accessibility. Its press handler routes input to the platform
 * listener. Adopt must run before the setters do anything, since they act only once outer_ is set.
 * Controls without a widget, such as timers, leave every setter a no-op.
 */
#include "forms/gtk/ControlWidget.h"

#include "forms/gtk/ControlArea.h"
#include "forms/gtk/GtkInput.h"

namespace qinvara::forms {

ControlWidget::ControlWidget(const ControlPlace& place)
    : context_(place.context), frame_(place.frame), id_(place.id) {}

ControlWidget::~ControlWidget() { DestroyWidget(); }

// Safe to call more than once: destroyed_ is set even when there is no widget, so the destructor
// after an explicit call destroys nothing twice.
void ControlWidget::DestroyWidget() {
    if (outer_ && !destroyed_) gtk_widget_destroy(outer_.get());
    destroyed_ = true;
}

// Marking both widgets lets ControlOfWidget find this control's id from a press on either one.
void ControlWidget::Adopt(GtkWidget* outer, GtkWidget* inner, const Bounds& at) {
    outer_ = GObjectRef<GtkWidget>::Share(outer);
    inner_ = inner;
    gtk_widget_set_size_request(outer, at.width, at.height);
    MarkControl(outer, id_);
    if (inner != outer) MarkControl(inner, id_);
    frame_.Place(outer, at.left, at.top);
}

// The draw handler gets this control as its user data. `events` adds input masks a drawing area
// lacks by default, such as button presses.
GtkWidget* ControlWidget::DrawingArea(GCallback draw, GdkEventMask events) {
    GtkWidget* area = NewControlArea();
    gtk_widget_add_events(area, events);
    g_signal_connect(area, "draw", draw, this);
    return area;
}

// ---- properties ----

void ControlWidget::SetVisible(bool visible) {
    if (outer_) gtk_widget_set_visible(outer_.get(), visible);
}

void ControlWidget::Move(int left, int top) {
    if (outer_) frame_.MoveChild(outer_.get(), left, top);
}

void ControlWidget::Resize(int width, int height) {
    if (outer_) gtk_widget_set_size_request(outer_.get(), width, height);
}

void ControlWidget::Focus() {
    // The focus goes to the inner widget, which may sit inside outer_.
    if (inner_ != nullptr) gtk_widget_grab_focus(inner_);
}

namespace {

AtkRole AtkRoleOf(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::PushButton:
            return ATK_ROLE_PUSH_BUTTON;
        case AccessibleRole::Link:
            return ATK_ROLE_LINK;
        case AccessibleRole::Label:
            return ATK_ROLE_LABEL;
        case AccessibleRole::Text:
            return ATK_ROLE_TEXT;
        case AccessibleRole::Image:
            return ATK_ROLE_IMAGE;
        case AccessibleRole::Document:
            return ATK_ROLE_DOCUMENT_WEB;
        case AccessibleRole::None:
            break;
    }
    // None, and any value outside the switch, become ATK_ROLE_UNKNOWN.
    return ATK_ROLE_UNKNOWN;
}

}  // namespace

void ControlWidget::SetAccessible(const Accessible& accessible) {
    const AccessibleParts parts = PartsOfAccessible();
    // Example: a label whose text became "" sets emptyName, so its name is cleared to "". With the
    // default parts, an empty name leaves the previous name in place.
    const bool setRole = accessible.role != AccessibleRole::None && parts.role;
    const bool setName = !accessible.name.empty() || parts.emptyName;
    // With no inner widget, or neither role nor name to set, the click is skipped too.
    if (inner_ == nullptr || (!setRole && !setName)) return;
    AtkObject* atk = gtk_widget_get_accessible(inner_);
    if (setRole) atk_object_set_role(atk, AtkRoleOf(accessible.role));
    if (setName) atk_object_set_name(atk, accessible.name.c_str());
    if (accessible.clickable && parts.click) {
        // The control may be gone when the click runs; the layer then finds nothing.
        SetControlAreaClick(inner_, [context = &context_, id = id_] {
            if (context->listener != nullptr) context->listener->ControlActivated(id);
        });
    }
}

// ---- events ----

gboolean ControlWidget::OnPress(GtkWidget* widget, GdkEventButton* event, gpointer self) {
    auto* c = static_cast<ControlWidget*>(self);
    PressInput press;
    // A left press gets coordinates, modifiers and double-click detection. GTK's extra double or
    // triple press event carries only secondPress. Other buttons return FALSE, so GTK handles
    // them.
    if (IsLeftPress(event)) {
        press = PressOf(c->context_, widget, event);
    } else if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS) {
        // The toolkit's own report of a double press is a second press.
        press.secondPress = true;
    } else {
        return FALSE;
    }
    // TRUE stops GTK from passing the press on when the listener consumes it.
    return c->context_.listener->LeftPressed(c->frame_.Id(), c->id_, press) == PressRoute::Consumed
               ? TRUE
               : FALSE;
}

}  // namespace qinvara::forms
