/*
 * Gives drawn controls a GTK drawing area whose accessible object implements ATK's action
 * interface. The action exists only while a click callback is stored on the widget under
 * kClickKey. SetControlAreaClick stores that callback on the widget. Each ATK call reaches it
 * through the accessible's widget via ClickOf. do_action only posts the click to the idle queue,
 * so the screen reader's request returns before the click runs.
 */
#include "forms/gtk/ControlArea.h"

#include <gtk/gtk-a11y.h>

#include <utility>

#include "toolkit/IdleWork.h"

namespace {

constexpr const char* kClickKey = "qinvara-click";

using Click = std::function<void()>;

// Null when the accessible has outlived its widget or no click was ever set; every action call
// then reports no action.
const Click* ClickOf(AtkAction* action) {
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(action));
    if (widget == nullptr) return nullptr;  // the widget is gone
    return static_cast<const Click*>(g_object_get_data(G_OBJECT(widget), kClickKey));
}

}  // namespace

// GObject types, in the toolkit's naming: the area and its accessible.
struct QinvaraControlArea {
    GtkDrawingArea parent;
};
struct QinvaraControlAreaClass {
    GtkDrawingAreaClass parent_class;
};
struct QinvaraControlAreaAccessible {
    GtkWidgetAccessible parent;
};
struct QinvaraControlAreaAccessibleClass {
    GtkWidgetAccessibleClass parent_class;
};

static void qinvara_control_area_accessible_action_init(AtkActionIface* action);

G_DEFINE_TYPE_WITH_CODE(QinvaraControlAreaAccessible, qinvara_control_area_accessible,
                        GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION,
                                              qinvara_control_area_accessible_action_init))

static void qinvara_control_area_accessible_init(QinvaraControlAreaAccessible*) {}
static void qinvara_control_area_accessible_class_init(QinvaraControlAreaAccessibleClass*) {}

static void qinvara_control_area_accessible_action_init(AtkActionIface* action) {
    // One action with a click, none without, so index 0 is the only valid index.
    action->get_n_actions = [](AtkAction* self) -> gint {
        return ClickOf(self) != nullptr ? 1 : 0;
    };
    action->get_name = [](AtkAction* self, gint i) -> const gchar* {
        return i == 0 && ClickOf(self) != nullptr ? "click" : nullptr;
    };
    action->get_localized_name = [](AtkAction* self, gint i) -> const gchar* {
        return i == 0 && ClickOf(self) != nullptr ? "单击" : nullptr;
    };
    // Returns FALSE for any index but 0, or when there is no click.
    action->do_action = [](AtkAction* self, gint i) -> gboolean {
        const Click* click = ClickOf(self);
        if (i != 0 || click == nullptr) return FALSE;
        // Answered at once; the click runs from the event loop.
        qinvara::PostIdle(*click);
        return TRUE;
    };
}

G_DEFINE_TYPE(QinvaraControlArea, qinvara_control_area, GTK_TYPE_DRAWING_AREA)

static void qinvara_control_area_init(QinvaraControlArea*) {}
// Makes gtk_widget_get_accessible on this area build a QinvaraControlAreaAccessible, which is what
// carries the action interface.
static void qinvara_control_area_class_init(QinvaraControlAreaClass* area) {
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(area),
                                         qinvara_control_area_accessible_get_type());
}

namespace qinvara::forms {

GtkWidget* NewControlArea() {
    return GTK_WIDGET(g_object_new(qinvara_control_area_get_type(), nullptr));
}

void SetControlAreaClick(GtkWidget* area, std::function<void()> click) {
    // Setting the same key again runs the destroy notify on the previous callback, so a second
    // call replaces and frees the first; the last one is freed with the widget.
    g_object_set_data_full(G_OBJECT(area), kClickKey, new Click(std::move(click)),
                           [](gpointer data) { delete static_cast<Click*>(data); });
}

}  // namespace qinvara::forms
