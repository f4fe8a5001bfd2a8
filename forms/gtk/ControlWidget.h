// One control of a form on GTK: its widget, placed in its window, and what
// every kind of control answers. Each kind is an adapter of its own
// (forms/gtk/controls/), made by MakeControlWidget from the control's props.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "forms/Accessible.h"
#include "forms/FormTable.h"
#include "forms/Platform.h"
#include "forms/gtk/GtkContext.h"
#include "forms/gtk/WindowFrame.h"
#include "toolkit/GObjectRef.h"
#include "webview/gtk/WebView.h"

namespace qinvara::forms {

// Where a control is made: the platform's state, its window and its handle.
struct ControlPlace {
    GtkContext& context;
    WindowFrame& frame;
    NativeControl id;
};

class ControlWidget {
  public:
    explicit ControlWidget(const ControlPlace& place);
    virtual ~ControlWidget();
    ControlWidget(const ControlWidget&) = delete;
    ControlWidget& operator=(const ControlWidget&) = delete;

    NativeWindow Window() const { return frame_.Id(); }

    void SetVisible(bool visible);
    void Move(int left, int top);
    void Resize(int width, int height);
    virtual void Focus();
    void SetAccessible(const Accessible& accessible);

  protected:
    // What of its accessible a kind takes from the layer.
    struct AccessibleParts {
        bool role = true;        // false: the widget's own role stands (a page's document)
        bool emptyName = false;  // an empty name is set too (a label whose text went empty)
        bool click = false;      // a screen reader's click is the control's own (drawn controls)
    };
    virtual AccessibleParts PartsOfAccessible() const { return {}; }

    // Places `outer` in the window at `at`; `inner` takes the focus and the
    // accessible (the same widget, or one inside it).
    void Adopt(GtkWidget* outer, GtkWidget* inner, const Bounds& at);
    // A drawing area for a drawn control, painted by `draw` with this control.
    GtkWidget* DrawingArea(GCallback draw, GdkEventMask events);
    GtkWidget* Inner() const { return inner_; }
    // Takes the widget out of its window now, ahead of the adapter's own
    // state; the widget stays referenced until this control goes.
    void DestroyWidget();

    // A left press (or a double press) on a control that is not an image
    // button, for the layer to route.
    static gboolean OnPress(GtkWidget* widget, GdkEventButton* event, gpointer self);

    GtkContext& context_;
    WindowFrame& frame_;
    const NativeControl id_;

  private:
    GObjectRef<GtkWidget> outer_;  // what lies in the window; null for timers
    GtkWidget* inner_ = nullptr;
    bool destroyed_ = false;
};

// The calls only some kinds answer, each answered by the adapters of those
// kinds (image buttons and picture boxes: DrawnPicture). GtkPlatform reaches
// an adapter by the kind its call needs, which the layer's references keep
// right (forms/ControlRef.h): a control of another kind is a fault of the
// program, not a call that does nothing.
class TextWidget : public ControlWidget {
  public:
    using ControlWidget::ControlWidget;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& utf8) = 0;
};

class BrowserWidget : public ControlWidget {
  public:
    using ControlWidget::ControlWidget;
    virtual webview::WebView& Browser() const = 0;
};

class TimerWidget : public ControlWidget {
  public:
    using ControlWidget::ControlWidget;
    virtual void StartTimer(int periodMs) = 0;
    virtual void StopTimer() = 0;
};

// The adapter of the control's kind, chosen from its props.
std::unique_ptr<ControlWidget> MakeControlWidget(const ControlPlace& place,
                                                 const ControlSpec& design);

}  // namespace qinvara::forms
