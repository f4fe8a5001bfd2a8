// A window that a page opened: a normal framed window of its own around the
// page's view, placed over the window of the view that opened it, titled
// after its page, with a browser's keys (webview/PageWindow.h). It holds
// the view's owner, a WebView like every other, and lives as long as its
// window.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

namespace qinvara::webview {

class WebView;

class PageWindow {
  public:
    // Puts `view`, which `opener`'s page opened, in a window of its own,
    // shown once its page is ready; `alreadyOpen` windows of pages are open
    // besides; `closed` runs as it goes.
    static void Open(std::unique_ptr<WebView> view, GtkWidget* opener, int alreadyOpen,
                     std::function<void()> closed);

    PageWindow(const PageWindow&) = delete;
    PageWindow& operator=(const PageWindow&) = delete;

    // ---- what its view tells it ----
    void ReadyToShow();
    void CloseAsked();
    void TitleChanged();

  private:
    PageWindow(std::unique_ptr<WebView> view, GtkWidget* opener, int alreadyOpen,
               std::function<void()> closed);
    ~PageWindow();

    void Place();
    static gboolean OnKeyPress(GtkWidget* window, GdkEventKey* event, gpointer self);
    static gboolean OnKeyLeft(GtkWidget* window, GdkEventKey* event, gpointer self);
    static void OnDestroy(GtkWidget* window, gpointer self);

    GtkWidget* window_;
    std::unique_ptr<WebView> view_;
    GtkWindow* owner_;  // the opener's window, if it still has one when asked
    int alreadyOpen_;
    std::function<void()> closed_;
};

}  // namespace qinvara::webview
