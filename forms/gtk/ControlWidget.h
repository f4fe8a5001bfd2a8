// One control of a form on GTK: its widget, its properties and the events
// it forwards. Timers are controls without a widget; browser views keep
// their engine state in a BrowserView.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "forms/FormTable.h"
#include "forms/Platform.h"
#include "forms/gtk/BrowserView.h"
#include "forms/gtk/GObjectRef.h"
#include "forms/gtk/GtkContext.h"
#include "forms/gtk/WindowFrame.h"

namespace qinvara::forms {

class ControlWidget {
  public:
    ControlWidget(GtkContext& context, WindowFrame& frame, NativeControl id,
                  const ControlSpec& design);
    ~ControlWidget();
    ControlWidget(const ControlWidget&) = delete;
    ControlWidget& operator=(const ControlWidget&) = delete;

    NativeWindow Window() const { return frame_.Id(); }

    void SetVisible(bool visible);
    void Move(int left, int top);
    void Resize(int width, int height);
    void Focus();
    std::string Text() const;
    void SetText(const std::string& utf8);
    void ShowPicture(Artwork picture);
    void SetAccessible(const Accessible& accessible);
    BrowserView* Browser() const { return browser_.get(); }
    void StartTimer(int periodMs);
    void StopTimer();

  private:
    GtkWidget* MakeWidget();
    GtkWidget* DrawingArea(GCallback draw, GdkEventMask events);

    static gboolean OnPress(GtkWidget* widget, GdkEventButton* event, gpointer self);
    static gboolean OnButtonPointer(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean OnDrawImageButton(GtkWidget* widget, cairo_t* cr, gpointer self);
    static gboolean OnDrawPicture(GtkWidget* widget, cairo_t* cr, gpointer self);
    static void OnPushButtonClicked(GtkButton* button, gpointer self);
    static void OnInsertText(GtkEditable* editable, gchar* text, gint length, gint* position,
                             gpointer self);
    static gboolean OnTimer(gpointer self);

    // GDK paints at G_PRIORITY_HIGH_IDLE + 20.
    static constexpr int kTickPriority = G_PRIORITY_HIGH_IDLE + 30;

    GtkContext& context_;
    WindowFrame& frame_;
    NativeControl id_;
    ControlSpec design_;
    GObjectRef<GtkWidget> outer_;  // what lies in the window; null for timers
    GtkWidget* inner_ = nullptr;   // what takes the focus and holds the text
    std::unique_ptr<BrowserView> browser_;
    Artwork picture_{};
    std::string text_;  // labels draw this
    guint timer_ = 0;
    bool settingText_ = false;
};

}  // namespace qinvara::forms
