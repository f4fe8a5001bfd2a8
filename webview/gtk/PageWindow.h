// A window that a page opened: a normal framed window of its own around the
// page's view, placed over the window of the view that opened it, titled
// after its page, with a browser's keys (PageWindow.h). It lives as
// long as its window; the page's guards come with the view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace qinvara::webview {

class PageWindow {
  public:
    // Puts `view` in a window of its own, shown once its page is ready;
    // `alreadyOpen` windows of pages are open besides; `closed` runs as it goes.
    static void Open(GtkWidget* view, WebKitWebView* opener, int alreadyOpen,
                     std::function<void()> closed);

    PageWindow(const PageWindow&) = delete;
    PageWindow& operator=(const PageWindow&) = delete;

  private:
    PageWindow(GtkWidget* view, WebKitWebView* opener, int alreadyOpen,
               std::function<void()> closed);
    ~PageWindow();

    void Place();
    void FollowTitle();
    static void OnReadyToShow(WebKitWebView* view, gpointer self);
    static void OnClose(WebKitWebView* view, gpointer self);
    static void OnTitleChanged(GObject* view, GParamSpec*, gpointer self);
    static gboolean OnKeyPress(GtkWidget* window, GdkEventKey* event, gpointer self);
    static void OnDestroy(GtkWidget* window, gpointer self);

    GtkWidget* window_;
    GtkWidget* view_;
    GtkWindow* owner_;  // the opener's window, if it still has one when asked
    int alreadyOpen_;
    std::function<void()> closed_;
};

}  // namespace qinvara::webview
