#include "forms/gtk/WindowFrame.h"

#include <webkit2/webkit2.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "forms/gtk/GtkInput.h"
#include "forms/gtk/LaunchFeedback.h"
#include "forms/gtk/WindowLayout.h"
#include "keys/gtk/KeyEvents.h"
#include "toolkit/GObjectRef.h"
#include "webview/gtk/WebView.h"

namespace qinvara::forms {
namespace {

// Windows' frame of a fixed dialog: 3 pixels round, a 19-pixel caption.
constexpr int kFixedFrameWidth = 6;
constexpr int kFixedFrameHeight = 25;

// The engine hands a key its page left back through the window, and takes
// the next key that reaches the view for that one coming back. A key the
// window keeps must still pass the view, or the page misses the key after.
gboolean KeptFromView(const GObjectRef<GtkWidget>& view, GdkEventKey* event) {
    // The window's handling may have taken the view away.
    if (gtk_widget_get_realized(view.get()))
        gtk_widget_event(view.get(), reinterpret_cast<GdkEvent*>(event));
    return TRUE;
}

}  // namespace

WindowFrame::WindowFrame(GtkContext& context, NativeWindow id, const WindowSpec& design, bool owned)
    : context_(context), id_(id), design_(design), window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, design_.caption.c_str());
    gtk_window_set_resizable(window, FALSE);
    int clientWidth = design_.width, clientHeight = design_.height;
    if (design_.border == Border::None) {
        gtk_window_set_decorated(window, FALSE);
    } else {
        clientWidth -= kFixedFrameWidth;
        clientHeight -= kFixedFrameHeight;
    }
    // Connected after GTK's own handler, which sets functions of its own.
    g_signal_connect_after(window_, "realize", G_CALLBACK(OnRealized), this);
    if (owned) {
        gtk_window_set_transient_for(window, GTK_WINDOW(context_.owner));
        // A dialog is what window managers give the focus to when it opens.
        gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
        gtk_window_set_skip_taskbar_hint(window, TRUE);
        gtk_window_set_skip_pager_hint(window, TRUE);
    }
    if (design_.icon == WindowIcon::ProgramIcon) {
        gtk_window_set_icon(window, context_.pictures.Pixbuf(Artwork::ProgramIcon));
    } else if (design_.icon == WindowIcon::BlueG) {
        GList* icons = nullptr;
        for (Artwork size : {Artwork::BlueG16, Artwork::BlueG32}) {
            if (GdkPixbuf* icon = context_.pictures.Pixbuf(size))
                icons = g_list_append(icons, icon);
        }
        gtk_window_set_icon_list(window, icons);
        g_list_free(icons);
    }
    layout_ = NewWindowLayout();
    gtk_widget_add_events(layout_, GDK_BUTTON_PRESS_MASK);
    gtk_widget_set_size_request(layout_, clientWidth, clientHeight);
    gtk_container_add(GTK_CONTAINER(window_), layout_);
    gtk_widget_show(layout_);
    gtk_widget_add_events(window_, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(layout_, "draw", G_CALLBACK(OnDrawBackground), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(window_, "button-press-event", G_CALLBACK(OnBodyPress), this);
    g_signal_connect(window_, "notify::is-active", G_CALLBACK(OnActiveChanged), this);
    g_signal_connect(window_, "map-event", G_CALLBACK(OnMapped), this);
}

WindowFrame::~WindowFrame() { gtk_widget_destroy(window_); }

void WindowFrame::Move(int x, int y) {
    // A position the user chose: window managers keep it even when the
    // window sticks out of the screen, where they would pull a position the
    // program chose back onto it.
    GdkGeometry unused{};
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &unused, GDK_HINT_USER_POS);
    gtk_window_move(GTK_WINDOW(window_), x, y);
}

void WindowFrame::Show() {
    PlacePending();
    gtk_window_present(GTK_WINDOW(window_));
}

void WindowFrame::Activate() {
    if (gtk_widget_get_visible(window_)) gtk_window_present(GTK_WINDOW(window_));
}

void WindowFrame::ComeForward(const Launch& launch) {
    if (gtk_widget_get_visible(window_))
        ComeForwardForLaunch(GTK_WINDOW(window_), launch);
    else
        EndLaunchFeedback(launch);
}

void WindowFrame::BeginMoveByBody() {
    GdkEvent* event = gtk_get_current_event();
    if (event == nullptr) return;
    if (event->type == GDK_BUTTON_PRESS) {
        gtk_window_begin_move_drag(GTK_WINDOW(window_), static_cast<gint>(event->button.button),
                                   static_cast<gint>(event->button.x_root),
                                   static_cast<gint>(event->button.y_root), event->button.time);
    }
    gdk_event_free(event);
}

void WindowFrame::Place(GtkWidget* control, int left, int top) {
    if (placed_) {
        gtk_layout_put(GTK_LAYOUT(layout_), control, left, top);
    } else {
        pending_.push_back({control, left, top});
    }
}

void WindowFrame::MoveChild(GtkWidget* control, int left, int top) {
    if (gtk_widget_get_parent(control) != nullptr) {
        gtk_layout_move(GTK_LAYOUT(layout_), control, left, top);
        return;
    }
    for (Pending& p : pending_) {
        if (p.widget == control) {
            p.left = left;
            p.top = top;
        }
    }
}

void WindowFrame::PlacePending() {
    if (placed_) return;
    placed_ = true;
    // The layout paints later children over earlier ones; the first control
    // of a form lies on top, so they go in from the last.
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
        gtk_layout_put(GTK_LAYOUT(layout_), it->widget, it->left, it->top);
    }
    pending_.clear();
}

// A framed window's size counts its frame and title bar, whose sizes only
// the window manager knows: once it has framed the window, the client area
// is made what is left of the outer size.
void WindowFrame::FitOuterSize() {
    GdkWindow* gdk = gtk_widget_get_window(window_);
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    int frameWidth = frame.width - gdk_window_get_width(gdk);
    int frameHeight = frame.height - gdk_window_get_height(gdk);
    if (frameWidth <= 0 && frameHeight <= 0) return;  // not framed (yet)
    gtk_widget_set_size_request(layout_, design_.width - frameWidth, design_.height - frameHeight);
}

// ---- the window's events ----

void WindowFrame::OnRealized(GtkWidget* widget, gpointer self) {
    const WindowSpec& design = static_cast<WindowFrame*>(self)->design_;
    GdkWindow* gdk = gtk_widget_get_window(widget);
#ifdef GDK_WINDOWING_WAYLAND
    // A borderless window paints its own strip; a compositor that would frame
    // it is told so, as X11's window managers are by the missing decorations.
    if (GDK_IS_WAYLAND_WINDOW(gdk) && design.border == Border::None) {
        gdk_wayland_window_announce_csd(gdk);
        return;
    }
#endif
    if (design.border == Border::None) return;
    int functions = GDK_FUNC_MOVE | GDK_FUNC_CLOSE;
    if (design.minimizeBox) functions |= GDK_FUNC_MINIMIZE;
    if (design.maximizeBox) functions |= GDK_FUNC_MAXIMIZE;
    gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(functions));
    gdk_window_set_decorations(
        gdk, static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
}

gboolean WindowFrame::OnMapped(GtkWidget*, GdkEvent*, gpointer self) {
    auto* frame = static_cast<WindowFrame*>(self);
    if (frame->design_.border == Border::Fixed) frame->FitOuterSize();
    return FALSE;
}

gboolean WindowFrame::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* frame = static_cast<WindowFrame*>(self);
    frame->context_.listener->CloseRequested(frame->id_);
    return TRUE;  // the layer destroys the window itself
}

gboolean WindowFrame::OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self) {
    auto* frame = static_cast<WindowFrame*>(self);
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
    if (focus != nullptr && WEBKIT_IS_WEB_VIEW(focus)) {
        // A key right after a press into the page waits for the page to take
        // the press; it comes here again once it may go.
        if (webview::WebView* page = webview::WebView::Of(focus); page && page->HoldKey(event))
            return TRUE;
    }
    KeyInput key;
    key.virtualKey = VirtualKeyOf(widget, event);
    key.modifiers = ModifierBits(event->state);
    key.focused = ControlOfWidget(focus);
    GObjectRef<GtkWidget> handedBackBy;
    if (focus != nullptr && WEBKIT_IS_WEB_VIEW(focus)) {
        key.leftByBrowser =
            frame->context_.keyEcho.IsHandedBack(event->time, event->hardware_keycode);
        const PageKeyWait::KeyEvent offered{event->time, event->hardware_keycode};
        if (key.leftByBrowser) {
            handedBackBy = GObjectRef<GtkWidget>::Share(focus);
            // Done on the page's behalf.
            if (!frame->pageKeys_.HandedBack(offered)) return KeptFromView(handedBackBy, event);
        } else if (webview::WebView* page = webview::WebView::Of(focus)) {
            frame->OfferToPage(*page, offered, key);
        }
    }
    // The window may be gone once the layer has dealt with the key.
    if (frame->context_.listener->KeyDown(frame->id_, key) == KeyRoute::ToControl) return FALSE;
    return handedBackBy ? KeptFromView(handedBackBy, event) : TRUE;
}

// The page has a moment to take or leave the key; past it, the key counts as
// left, and the page as hanging.
void WindowFrame::OfferToPage(webview::WebView& page, PageKeyWait::KeyEvent event,
                              const KeyInput& key) {
    pageKeys_.Offered(event, key, PageKeyWait::Clock::now());
    // The view may outlive this window's frame for a moment.
    page.WhenAnswered([frame = std::weak_ptr<WindowFrame*>(self_), event] {
        if (auto alive = frame.lock()) (*alive)->pageKeys_.Answered(event);
    });
    if (!pageKeyTimer_.Pending())
        pageKeyTimer_.Start(PageKeyWait::kAnswerTime, [this] { KeysOverdue(); });
}

void WindowFrame::KeysOverdue() {
    const auto now = PageKeyWait::Clock::now();
    for (const KeyInput& key : pageKeys_.Overdue(now)) {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window_));
        if (focus != nullptr && WEBKIT_IS_WEB_VIEW(focus)) {
            if (webview::WebView* page = webview::WebView::Of(focus)) page->NotAnswering();
        }
        if (context_.listener != nullptr) context_.listener->KeyDown(id_, key);
    }
    if (auto next = pageKeys_.NextDeadline()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*next - now);
        pageKeyTimer_.Start(left, [this] { KeysOverdue(); });
    }
}

gboolean WindowFrame::OnBodyPress(GtkWidget* widget, GdkEventButton* event, gpointer self) {
    auto* frame = static_cast<WindowFrame*>(self);
    if (!IsLeftPress(event)) return FALSE;
    const PressInput press = PressOf(frame->context_, widget, event);
    return frame->context_.listener->LeftPressed(frame->id_, NativeControl::None, press) ==
                   PressRoute::Consumed
               ? TRUE
               : FALSE;
}

void WindowFrame::OnActiveChanged(GObject* object, GParamSpec*, gpointer self) {
    auto* frame = static_cast<WindowFrame*>(self);
    GtkWindow* window = GTK_WINDOW(object);
    if (gtk_window_is_active(window)) {
        frame->context_.listener->Activated(frame->id_);
    } else {
        frame->context_.listener->Deactivated(frame->id_,
                                              ControlOfWidget(gtk_window_get_focus(window)));
    }
}

gboolean WindowFrame::OnDrawBackground(GtkWidget* widget, cairo_t* cr, gpointer self) {
    auto* frame = static_cast<WindowFrame*>(self);
    const Rgb& colour = frame->design_.backgroundColour;
    cairo_set_source_rgb(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
    cairo_paint(cr);
    if (const auto& picture = frame->design_.backgroundPicture) {
        cairo_pattern_t* tile = cairo_pattern_create_for_surface(
            frame->context_.pictures.Surface(*picture, gtk_widget_get_scale_factor(widget)));
        cairo_pattern_set_extend(tile, CAIRO_EXTEND_REPEAT);
        cairo_set_source(cr, tile);
        cairo_paint(cr);
        cairo_pattern_destroy(tile);
    }
    return FALSE;  // the controls are drawn next
}

}  // namespace qinvara::forms
