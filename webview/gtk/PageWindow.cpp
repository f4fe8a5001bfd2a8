#include "webview/gtk/PageWindow.h"

#include <webkit2/webkit2.h>

#include <string>
#include <utility>

#include "keys/gtk/KeyEvents.h"
#include "webview/PageWindow.h"
#include "webview/gtk/WebView.h"

namespace qinvara::webview {

void PageWindow::Open(std::unique_ptr<WebView> view, GtkWidget* opener, int alreadyOpen,
                      std::function<void()> closed) {
    // Deletes itself as its window goes.
    new PageWindow(std::move(view), opener, alreadyOpen, std::move(closed));
}

PageWindow::PageWindow(std::unique_ptr<WebView> view, GtkWidget* opener, int alreadyOpen,
                       std::function<void()> closed)
    : window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
      view_(std::move(view)),
      owner_(nullptr),
      alreadyOpen_(alreadyOpen),
      closed_(std::move(closed)) {
    GtkWidget* top = gtk_widget_get_toplevel(opener);
    if (GTK_IS_WINDOW(top)) {
        owner_ = GTK_WINDOW(top);
        // The program's icon, as its own windows have it.
        if (GList* icons = gtk_window_get_icon_list(owner_)) {
            gtk_window_set_icon_list(GTK_WINDOW(window_), icons);
            g_list_free(icons);
        }
    }
    gtk_window_set_default_size(GTK_WINDOW(window_), kPageWindowWidth, kPageWindowHeight);
    // The view with its find bar under it.
    gtk_container_add(GTK_CONTAINER(window_), view_->Outer());
    // After the window's own handling: only the zoom and find keys the page
    // and the find bar left arrive there.
    g_signal_connect_after(window_, "key-press-event", G_CALLBACK(OnKeyLeft), this);
    TitleChanged();
    view_->HeldBy(this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(OnDestroy), this);
}

PageWindow::~PageWindow() {
    if (closed_) closed_();
}

void PageWindow::TitleChanged() {
    auto* view = WEBKIT_WEB_VIEW(view_->Widget());
    const gchar* title = webkit_web_view_get_title(view);
    const gchar* address = webkit_web_view_get_uri(view);
    const std::string shown =
        PageWindowTitle(title != nullptr ? title : "", address != nullptr ? address : "");
    gtk_window_set_title(GTK_WINDOW(window_), shown.c_str());
}

// Where the window manager lets a program place its windows (X11); under
// Wayland the compositor places them and the move is ignored.
void PageWindow::Place() {
    int askedWidth = 0;
    int askedHeight = 0;
    if (WebKitWindowProperties* asked =
            webkit_web_view_get_window_properties(WEBKIT_WEB_VIEW(view_->Widget()))) {
        GdkRectangle geometry{};
        webkit_window_properties_get_geometry(asked, &geometry);
        askedWidth = geometry.width;
        askedHeight = geometry.height;
    }
    ScreenBox owner;
    ScreenBox workArea;
    if (owner_ != nullptr && gtk_widget_get_realized(GTK_WIDGET(owner_))) {
        gtk_window_get_position(owner_, &owner.x, &owner.y);
        gtk_window_get_size(owner_, &owner.width, &owner.height);
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(owner_));
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(owner_));
        if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, gdk)) {
            GdkRectangle area{};
            gdk_monitor_get_workarea(monitor, &area);
            workArea = {area.x, area.y, area.width, area.height};
        }
    }
    const ScreenBox box = PageWindowBox(owner, askedWidth, askedHeight, alreadyOpen_, workArea);
    gtk_window_set_default_size(GTK_WINDOW(window_), box.width, box.height);
    if (owner_ != nullptr) gtk_window_move(GTK_WINDOW(window_), box.x, box.y);
}

void PageWindow::ReadyToShow() {
    Place();
    gtk_widget_show_all(window_);
}

// The window goes, and this with it: the caller returns at once.
void PageWindow::CloseAsked() { gtk_widget_destroy(window_); }

// Before the page sees them, as a browser's own keys.
gboolean PageWindow::OnKeyPress(GtkWidget* window, GdkEventKey* event, gpointer self) {
    auto* page = static_cast<PageWindow*>(self);
    auto* view = WEBKIT_WEB_VIEW(page->view_->Widget());
    switch (PageWindowKeyOf(VirtualKeyOf(window, event), ModifierBits(event->state))) {
        case PageWindowKey::None:
            return FALSE;
        case PageWindowKey::Back:
            webkit_web_view_go_back(view);
            return TRUE;
        case PageWindowKey::Forward:
            webkit_web_view_go_forward(view);
            return TRUE;
        case PageWindowKey::Reload:
            webkit_web_view_reload(view);
            return TRUE;
        case PageWindowKey::Close:
            gtk_widget_destroy(page->window_);
            return TRUE;
    }
    return FALSE;
}

gboolean PageWindow::OnKeyLeft(GtkWidget* window, GdkEventKey* event, gpointer self) {
    WebView& view = *static_cast<PageWindow*>(self)->view_;
    return view.ZoomKey(window, event) || view.FindKey(window, event) ? TRUE : FALSE;
}

void PageWindow::OnDestroy(GtkWidget*, gpointer self) { delete static_cast<PageWindow*>(self); }

}  // namespace qinvara::webview
