// One view's zoom on the engine: the level the rule steps through
// (webview/PageZoom.h), a wheel turned over the view with Ctrl held, and
// the notice of a new level drawn over the page for a moment. The view's
// owner (WebView) hands it the wheel and has it paint.
#pragma once

#include <gtk/gtk.h>

#include "toolkit/OneShot.h"
#include "webview/PageZoom.h"

namespace qinvara::webview {

class PageZoom {
  public:
    explicit PageZoom(GtkWidget* view) : view_(view) {}
    PageZoom(const PageZoom&) = delete;
    PageZoom& operator=(const PageZoom&) = delete;

    void Change(ZoomChange change);
    // A wheel turned over the view: true when it zoomed, and the page is not
    // to scroll.
    bool Scrolled(const GdkEventScroll* event);
    // A key of `window` that the page left: true when it zoomed.
    bool WindowKey(GtkWidget* window, const GdkEventKey* event);
    // Paints the notice over the page, while it shows.
    void Draw(cairo_t* cr);

  private:
    GtkWidget* view_;
    int level_ = kNormalZoom;
    WheelZoom wheel_;
    bool noticeUp_ = false;  // from a change until its notice has shown its time
    OneShot notice_;         // the notice's time, from its first paint
};

}  // namespace qinvara::webview
