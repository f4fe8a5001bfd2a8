// One view's zoom on the engine: the level webview/PageZoom.h steps through, a wheel
// turned over the view with Ctrl held, and the notice of a new level drawn
// over the page for a moment.
#pragma once

#include <gtk/gtk.h>

#include "toolkit/OneShot.h"
#include "webview/PageZoom.h"

namespace qinvara::webview {

class PageZoom {
  public:
    explicit PageZoom(GtkWidget* view);
    ~PageZoom();
    PageZoom(const PageZoom&) = delete;
    PageZoom& operator=(const PageZoom&) = delete;

    // Zooms a view that no form holds (a window a page opened) for as long
    // as the view lives, and the zoom keys of its `window` that the page
    // leaves go to it.
    static void Attach(GtkWidget* view, GtkWidget* window);

    void Change(ZoomChange change);

  private:
    static gboolean OnScroll(GtkWidget* view, GdkEventScroll* event, gpointer self);
    static gboolean OnDraw(GtkWidget* view, cairo_t* cr, gpointer self);
    static gboolean OnWindowKey(GtkWidget* window, GdkEventKey* event, gpointer self);

    GtkWidget* view_;
    int level_ = kNormalZoom;
    WheelZoom wheel_;
    bool noticeUp_ = false;  // from a change until its notice has shown its time
    OneShot notice_;         // the notice's time, from its first paint
};

}  // namespace qinvara::webview
