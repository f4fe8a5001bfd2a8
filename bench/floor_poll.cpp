// The least a window showing search results with a home-page watch does: a
// 1000 x 600 borderless window whose browser view stands where the program's
// results do and loads ADDRESS, and a 10 ms timer that reads the view's
// address and hides the view on a home page. With --no-timer the timer is
// left out, which shows what the page and the engine cost by themselves.
// With --counter a second, hidden view loads COUNTER, as the program's
// counter view does: what a second view costs the idle loop.
// Usage: floor_poll ADDRESS [--no-timer | --counter COUNTER]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <cstring>
#include <string>

namespace {

struct Watch {
    WebKitWebView* view;
    std::array<std::string, 5> homes;
};

gboolean Tick(gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    // One fresh read per home address, as the program's watch does.
    for (const std::string& home : watch->homes) {
        const gchar* at = webkit_web_view_get_uri(watch->view);
        if (home == (at != nullptr ? at : "")) gtk_widget_hide(GTK_WIDGET(watch->view));
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    gdk_set_allowed_backends("x11");
    gtk_init(&argc, &argv);
    const bool timer = !(argc == 3 && std::strcmp(argv[2], "--no-timer") == 0);
    const char* counterPage =
        argc == 4 && std::strcmp(argv[2], "--counter") == 0 ? argv[3] : nullptr;
    if (argc < 2 || argc > 4 || (argc == 3 && timer) || (argc == 4 && counterPage == nullptr)) {
        g_printerr("usage: %s ADDRESS [--no-timer | --counter COUNTER]\n", argv[0]);
        return 2;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), !timer                   ? "floor_poll --no-timer"
                                             : counterPage != nullptr ? "floor_poll --counter"
                                                                      : "floor_poll");
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window), 1000, 600);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), fixed);
    GtkWidget* view = webkit_web_view_new();
    gtk_widget_set_size_request(view, 998, 570);
    gtk_fixed_put(GTK_FIXED(fixed), view, 1, 29);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    GtkWidget* counter = nullptr;
    if (counterPage != nullptr) {
        counter = webkit_web_view_new();
        gtk_widget_set_size_request(counter, 16, 16);
        gtk_fixed_put(GTK_FIXED(fixed), counter, 0, 0);
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(counter), counterPage);
    }

    // The home addresses of a mirror: the page's own origin with the
    // program's paths, so that the comparisons are as long as its.
    const std::string address = argv[1];
    const std::string::size_type path = address.find('/', address.find("//") + 2);
    const std::string origin = address.substr(0, path);
    Watch watch{WEBKIT_WEB_VIEW(view),
                {origin + "/webhp?hl=zh-CN", origin + "/webhp?hl=en", origin + "/",
                 "http" + origin.substr(origin.find(':')) + "/", ""}};
    if (timer) g_timeout_add(10, Tick, &watch);

    gtk_widget_show_all(window);
    if (counter != nullptr) gtk_widget_hide(counter);
    gtk_main();
    return 0;
}
