// One window of a form on GTK: the top-level window, its frame and the
// layout its controls lie in; it forwards the window's own events.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "forms/FormTable.h"
#include "forms/PageKeyWait.h"
#include "forms/Platform.h"
#include "forms/gtk/GtkContext.h"
#include "toolkit/OneShot.h"

namespace qinvara::webview {
class WebView;
}  // namespace qinvara::webview

namespace qinvara::forms {

class WindowFrame {
  public:
    WindowFrame(GtkContext& context, NativeWindow id, const WindowSpec& design, bool owned);
    ~WindowFrame();
    WindowFrame(const WindowFrame&) = delete;
    WindowFrame& operator=(const WindowFrame&) = delete;

    NativeWindow Id() const { return id_; }
    GtkWidget* Widget() const { return window_; }

    void Move(int x, int y);
    void Show();  // shows and activates
    void Hide() { gtk_widget_hide(window_); }
    void Activate();
    void ComeForward(const Launch& launch);
    void Minimize() { gtk_window_iconify(GTK_WINDOW(window_)); }
    void SetEnabled(bool enabled) { gtk_widget_set_sensitive(window_, enabled); }
    bool IsEnabled() const { return gtk_widget_get_sensitive(window_) != FALSE; }
    void BeginMoveByBody();

    // A control's widget goes into the layout at `left`, `top`; controls
    // created before the first show go in then, in stacking order.
    void Place(GtkWidget* control, int left, int top);
    void MoveChild(GtkWidget* control, int left, int top);

  private:
    void PlacePending();
    void OfferToPage(webview::WebView& page, PageKeyWait::KeyEvent event, const KeyInput& key);
    void KeysOverdue();
    void FitOuterSize();

    static void OnRealized(GtkWidget* widget, gpointer self);
    static gboolean OnMapped(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self);
    static gboolean OnBodyPress(GtkWidget* widget, GdkEventButton* event, gpointer self);
    static void OnActiveChanged(GObject* window, GParamSpec* property, gpointer self);
    static gboolean OnDrawBackground(GtkWidget* widget, cairo_t* cr, gpointer self);

    struct Pending {
        GtkWidget* widget;
        int left, top;
    };

    GtkContext& context_;
    NativeWindow id_;
    WindowSpec design_;
    GtkWidget* window_ = nullptr;
    // A layout, not a GtkFixed: a control may stick out of the window (the
    // reminder's clipped separator), and a GtkFixed would grow to hold it.
    GtkWidget* layout_ = nullptr;
    std::vector<Pending> pending_;  // in form order
    bool placed_ = false;
    // Keys a focused page has yet to answer for (PageKeyWait).
    PageKeyWait pageKeys_;
    OneShot pageKeyTimer_;
    std::shared_ptr<WindowFrame*> self_ = std::make_shared<WindowFrame*>(this);
};

}  // namespace qinvara::forms
