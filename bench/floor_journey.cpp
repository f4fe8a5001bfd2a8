// The least journey of a program that starts no result view before its
// window maps: floor_webkit's window and hidden counter view, and a result
// view where the program's stands, shown on RESULTS as soon as the window
// maps. No field, no typing: the start of the result view's web process at
// the map is all that is left.
// Usage: floor_journey COUNTER RESULTS
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

struct Journey {
    GtkWidget* view;
    const char* results;
};

gboolean Mapped(GtkWidget* window, GdkEvent*, gpointer data) {
    auto* journey = static_cast<Journey*>(data);
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(Mapped), data);
    gtk_widget_show(journey->view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(journey->view), journey->results);
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    gdk_set_allowed_backends("x11");
    gtk_init(&argc, &argv);
    if (argc != 3) {
        g_printerr("usage: %s COUNTER RESULTS\n", argv[0]);
        return 2;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "floor_journey");
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window), 1000, 600);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    // Both views in one session with the program's engine set-up, as the
    // program's are: its rendering path, one network process.
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    auto newView = [&] {
        return GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings",
                                       settings, nullptr));
    };
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), fixed);
    gtk_widget_show(fixed);
    GtkWidget* counter = newView();
    gtk_widget_set_size_request(counter, 16, 16);
    gtk_fixed_put(GTK_FIXED(fixed), counter, 0, 0);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(counter), argv[1]);

    GtkWidget* view = newView();
    g_object_unref(context);
    g_object_unref(settings);
    gtk_widget_set_size_request(view, 998, 570);
    gtk_fixed_put(GTK_FIXED(fixed), view, 1, 29);

    Journey journey{view, argv[2]};
    g_signal_connect(window, "map-event", G_CALLBACK(Mapped), &journey);
    gtk_widget_show(window);
    gtk_main();
    return 0;
}
