/*
 * Defines a GtkLayout subtype whose accessible reports only the visible children. ShownCount and
 * RefShown rebuild the visible list on every call, so they always match the current visibility.
 * When the accessible is initialized it watches the "visible" property of each child already
 * present and of each child added later. A child that changes visibility is announced as a
 * children-changed add or remove. NewWindowLayout is the one way out of this file to make the
 * layout.
 */
#include "forms/gtk/WindowLayout.h"

#include <gtk/gtk-a11y.h>

namespace {

GtkWidget* LayoutOf(AtkObject* accessible) {
    return gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
}

// The layout's visible children, in the layout's order.
GList* ShownChildren(GtkWidget* layout) {
    GList* shown = nullptr;
    // gtk_container_get_children gives a new list that the caller owns, but not the widgets in it,
    // so only the list is freed below.
    GList* children = gtk_container_get_children(GTK_CONTAINER(layout));
    for (GList* child = children; child != nullptr; child = child->next) {
        if (gtk_widget_get_visible(GTK_WIDGET(child->data)))
            shown = g_list_prepend(shown, child->data);
    }
    g_list_free(children);
    return g_list_reverse(shown);
}

}  // namespace

// GObject types, in the toolkit's naming: the layout and its accessible.
struct QinvaraWindowLayout {
    GtkLayout parent;
};
struct QinvaraWindowLayoutClass {
    GtkLayoutClass parent_class;
};
struct QinvaraWindowLayoutAccessible {
    GtkContainerAccessible parent;
};
struct QinvaraWindowLayoutAccessibleClass {
    GtkContainerAccessibleClass parent_class;
};

G_DEFINE_TYPE(QinvaraWindowLayoutAccessible, qinvara_window_layout_accessible,
              GTK_TYPE_CONTAINER_ACCESSIBLE)

static gint ShownCount(AtkObject* self) {
    GtkWidget* layout = LayoutOf(self);
    if (layout == nullptr) return 0;
    GList* shown = ShownChildren(layout);
    const auto count = static_cast<gint>(g_list_length(shown));
    g_list_free(shown);
    return count;
}

static AtkObject* RefShown(AtkObject* self, gint index) {
    GtkWidget* layout = LayoutOf(self);
    if (layout == nullptr || index < 0) return nullptr;
    GList* shown = ShownChildren(layout);
    // An index past the last visible child makes g_list_nth_data return null, so this returns
    // nullptr rather than failing.
    auto* child = static_cast<GtkWidget*>(g_list_nth_data(shown, static_cast<guint>(index)));
    g_list_free(shown);
    if (child == nullptr) return nullptr;
    AtkObject* accessible = gtk_widget_get_accessible(child);
    // A child finds its index among the children its parent lists.
    atk_object_set_parent(accessible, self);
    // ref_child must hand back a new reference, which the caller releases.
    return ATK_OBJECT(g_object_ref(accessible));
}

// A control shown or hidden comes or goes, as if added or removed.
static void OnChildVisibility(GtkWidget* child, GParamSpec*, gpointer self) {
    auto* accessible = ATK_OBJECT(self);
    AtkObject* childAccessible = gtk_widget_get_accessible(child);
    if (gtk_widget_get_visible(child)) {
        GtkWidget* layout = LayoutOf(accessible);
        GList* shown = layout != nullptr ? ShownChildren(layout) : nullptr;
        // The child is already visible here, so it appears in the list. If the layout is gone, the
        // list is null and the index is -1.
        const gint index = g_list_index(shown, child);
        g_list_free(shown);
        g_signal_emit_by_name(accessible, "children-changed::add", index, childAccessible);
    } else {
        // -1 is used because a hidden child no longer appears in the visible list, so its old
        // index cannot be found there.
        g_signal_emit_by_name(accessible, "children-changed::remove", -1, childAccessible);
    }
}

static void Watch(GtkWidget* child, gpointer self) {
    // Connecting with g_signal_connect_object ends the connection when the accessible is
    // finalized, so the handler never receives a dead accessible.
    g_signal_connect_object(child, "notify::visible", G_CALLBACK(OnChildVisibility), self,
                            G_CONNECT_DEFAULT);
}

static void OnChildAdded(GtkContainer*, GtkWidget* child, gpointer self) { Watch(child, self); }

static void qinvara_window_layout_accessible_init(QinvaraWindowLayoutAccessible*) {}

static void qinvara_window_layout_accessible_class_init(QinvaraWindowLayoutAccessibleClass* type) {
    auto* atk = ATK_OBJECT_CLASS(type);
    atk->get_n_children = ShownCount;
    atk->ref_child = RefShown;
    // A static holds the parent's initialize so the lambda can call it without capturing anything,
    // which lets it convert to a plain function pointer.
    static void (*parentInitialize)(AtkObject*, gpointer) = atk->initialize;
    atk->initialize = [](AtkObject* self, gpointer data) {
        parentInitialize(self, data);
        auto* layout = GTK_CONTAINER(data);
        // The data passed to initialize is the widget, which is the layout. Existing children are
        // watched first, then "add" covers children placed later.
        gtk_container_foreach(layout, Watch, self);
        g_signal_connect_object(layout, "add", G_CALLBACK(OnChildAdded), self, G_CONNECT_DEFAULT);
    };
}

G_DEFINE_TYPE(QinvaraWindowLayout, qinvara_window_layout, GTK_TYPE_LAYOUT)

static void qinvara_window_layout_init(QinvaraWindowLayout*) {}
static void qinvara_window_layout_class_init(QinvaraWindowLayoutClass* layout) {
    // Every instance of the layout gets the filtering accessible in place of GtkLayout's own.
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(layout),
                                         qinvara_window_layout_accessible_get_type());
}

namespace qinvara::forms {

GtkWidget* NewWindowLayout() {
    // The widget starts with a floating reference, which the container it is added to takes over.
    return GTK_WIDGET(g_object_new(qinvara_window_layout_get_type(), nullptr));
}

}  // namespace qinvara::forms
