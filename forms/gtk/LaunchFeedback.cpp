#include "forms/gtk/LaunchFeedback.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <string>

namespace qinvara::forms {
namespace {

LaunchDisplay DisplayKind(GdkDisplay* display) {
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display)) return LaunchDisplay::Wayland;
#endif
    (void)display;
    return LaunchDisplay::X11;
}

}  // namespace

void ComeForwardForLaunch(GtkWindow* window, const Launch& launch) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    const std::string& answer = LaunchAnswer(launch, DisplayKind(display));
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display)) {
        // GDK hands the token to the compositor with the next activation;
        // without one the compositor may only mark the window as wanting
        // attention.
        if (!answer.empty())
            gdk_wayland_display_set_startup_notification_id(display, answer.c_str());
        gtk_window_present(window);
        return;
    }
#endif
    // On the window that comes forward GTK takes the click's time as the
    // window's user time, names the launch on it and ends its notification,
    // so that the window manager's focus-stealing prevention lets it come.
    if (!answer.empty()) gtk_window_set_startup_id(window, answer.c_str());
    gtk_window_present_with_time(window, LaunchTime(answer));
}

void EndLaunchFeedback(const Launch& launch) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return;
    const std::string& answer = LaunchAnswer(launch, DisplayKind(display));
    // Wayland's launchers end their feedback when the token expires.
    if (answer.empty() || DisplayKind(display) == LaunchDisplay::Wayland) return;
    gdk_display_notify_startup_complete(display, answer.c_str());
}

}  // namespace qinvara::forms
