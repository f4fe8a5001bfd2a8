#include "forms/gtk/ControlWidget.h"

#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

#include "forms/EditLimit.h"
#include "forms/gtk/ControlArea.h"
#include "forms/gtk/GtkInput.h"
#include "forms/gtk/IdleWork.h"
#include "forms/gtk/WidgetFactory.h"

namespace qinvara::forms {

ControlWidget::ControlWidget(GtkContext& context, WindowFrame& frame, NativeControl id,
                             const ControlSpec& design)
    : context_(context), frame_(frame), id_(id), design_(design) {
    GtkWidget* outer = MakeWidget();
    if (outer == nullptr) return;  // a timer
    outer_ = GObjectRef<GtkWidget>::Share(outer);
    gtk_widget_set_size_request(outer, design_.at.width, design_.at.height);
    MarkControl(outer, id_);
    if (inner_ != outer) MarkControl(inner_, id_);
    frame_.Place(outer, design_.at.left, design_.at.top);
}

ControlWidget::~ControlWidget() {
    StopTimer();
    // A page that hangs would not notice its view going for seconds.
    if (browser_) browser_->EndWebProcess();
    if (outer_) gtk_widget_destroy(outer_.get());
}

GtkWidget* ControlWidget::DrawingArea(GCallback draw, GdkEventMask events) {
    GtkWidget* area = NewControlArea();
    gtk_widget_add_events(area, events);
    if (draw != nullptr) g_signal_connect(area, "draw", draw, this);
    inner_ = area;
    return area;
}

GtkWidget* ControlWidget::MakeWidget() {
    switch (design_.kind()) {
        case ControlKind::ImageButton: {
            picture_ = std::get<ImageButtonProps>(design_.props).normal;
            GtkWidget* area = DrawingArea(
                G_CALLBACK(OnDrawImageButton),
                static_cast<GdkEventMask>(GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                          GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                                          GDK_POINTER_MOTION_MASK));
            for (const char* signal :
                 {"button-press-event", "button-release-event", "enter-notify-event",
                  "leave-notify-event", "motion-notify-event"}) {
                g_signal_connect(area, signal, G_CALLBACK(OnButtonPointer), this);
            }
            return area;
        }
        case ControlKind::TransparentLabel: {
            const auto& label = std::get<LabelProps>(design_.props);
            text_ = label.text;
            inner_ = MakeTransparentLabel(label, text_);
            gtk_widget_add_events(inner_, GDK_BUTTON_PRESS_MASK);
            g_signal_connect(inner_, "button-press-event", G_CALLBACK(OnPress), this);
            return inner_;
        }
        case ControlKind::EditBox: {
            const auto& edit = std::get<EditProps>(design_.props);
            if (edit.multiLine) return MakeMultiLineEdit(edit, &inner_);
            inner_ = MakeSingleLineEdit(edit);
            if (edit.maxBytes > 0)
                g_signal_connect(inner_, "insert-text", G_CALLBACK(OnInsertText), this);
            g_signal_connect(inner_, "button-press-event", G_CALLBACK(OnPress), this);
            return inner_;
        }
        case ControlKind::PushButton:
            inner_ = MakePushButton(std::get<PushButtonProps>(design_.props));
            g_signal_connect(inner_, "clicked", G_CALLBACK(OnPushButtonClicked), this);
            return inner_;
        case ControlKind::RichTextBox:
            return MakeReadOnlyRichText(std::get<RichTextProps>(design_.props), &inner_);
        case ControlKind::PictureBox: {
            picture_ = std::get<PictureProps>(design_.props).picture;
            GtkWidget* area = DrawingArea(G_CALLBACK(OnDrawPicture), GDK_BUTTON_PRESS_MASK);
            g_signal_connect(area, "button-press-event", G_CALLBACK(OnPress), this);
            return area;
        }
        case ControlKind::WebView:
            browser_ = std::make_unique<BrowserView>(
                std::get<WebViewProps>(design_.props).silent,
                [context = &context_, window = frame_.Id(), id = id_](int key, int modifiers) {
                    if (context->listener == nullptr) return;
                    context->listener->KeyDown(window, {.virtualKey = key,
                                                        .modifiers = modifiers,
                                                        .focused = id,
                                                        .leftByBrowser = true});
                });
            inner_ = browser_->Widget();
            return inner_;
        case ControlKind::Timer:
            return nullptr;
    }
    return nullptr;
}

// ---- properties ----

void ControlWidget::SetVisible(bool visible) {
    if (outer_) gtk_widget_set_visible(outer_.get(), visible);
}

void ControlWidget::Move(int left, int top) {
    if (outer_) frame_.MoveChild(outer_.get(), left, top);
}

void ControlWidget::Resize(int width, int height) {
    if (outer_) gtk_widget_set_size_request(outer_.get(), width, height);
}

void ControlWidget::Focus() {
    if (inner_ != nullptr) gtk_widget_grab_focus(inner_);
}

std::string ControlWidget::Text() const {
    if (GTK_IS_ENTRY(inner_)) return gtk_entry_get_text(GTK_ENTRY(inner_));
    if (GTK_IS_TEXT_VIEW(inner_)) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(inner_));
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
        std::string result(text);
        g_free(text);
        return result;
    }
    if (GTK_IS_BUTTON(inner_)) return gtk_button_get_label(GTK_BUTTON(inner_));
    return text_;
}

void ControlWidget::SetText(const std::string& utf8) {
    if (GTK_IS_ENTRY(inner_)) {
        // The byte limit is for what the user types and pastes, not for the program.
        settingText_ = true;
        gtk_entry_set_text(GTK_ENTRY(inner_), utf8.c_str());
        settingText_ = false;
    } else if (GTK_IS_TEXT_VIEW(inner_)) {
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(inner_)), utf8.c_str(), -1);
    } else if (GTK_IS_BUTTON(inner_)) {
        gtk_button_set_label(GTK_BUTTON(inner_), utf8.c_str());
    } else {
        text_ = utf8;
        if (inner_ != nullptr) gtk_widget_queue_draw(inner_);
    }
}

void ControlWidget::ShowPicture(Artwork picture) {
    picture_ = picture;
    if (inner_ != nullptr) gtk_widget_queue_draw(inner_);
}

namespace {

AtkRole AtkRoleOf(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::PushButton:
            return ATK_ROLE_PUSH_BUTTON;
        case AccessibleRole::Link:
            return ATK_ROLE_LINK;
        case AccessibleRole::Label:
            return ATK_ROLE_LABEL;
        case AccessibleRole::Text:
            return ATK_ROLE_TEXT;
        case AccessibleRole::Image:
            return ATK_ROLE_IMAGE;
        case AccessibleRole::Document:
            return ATK_ROLE_DOCUMENT_WEB;
        case AccessibleRole::None:
            break;
    }
    return ATK_ROLE_UNKNOWN;
}

}  // namespace

void ControlWidget::SetAccessible(const Accessible& accessible) {
    const ControlKind kind = design_.kind();
    // A browser view's accessible stands for the page it shows: only its name is ours.
    const bool setRole = accessible.role != AccessibleRole::None && kind != ControlKind::WebView;
    // A label whose text went empty says nothing rather than its old text.
    const bool setName = !accessible.name.empty() || kind == ControlKind::TransparentLabel;
    if (inner_ == nullptr || (!setRole && !setName)) return;
    AtkObject* atk = gtk_widget_get_accessible(inner_);
    if (setRole) atk_object_set_role(atk, AtkRoleOf(accessible.role));
    if (setName) atk_object_set_name(atk, accessible.name.c_str());
    const bool drawn = kind == ControlKind::ImageButton || kind == ControlKind::TransparentLabel ||
                       kind == ControlKind::PictureBox;
    if (accessible.clickable && drawn) {
        // The control may be gone when the click runs; the layer then finds nothing.
        SetControlAreaClick(inner_, [context = &context_, id = id_] {
            if (context->listener != nullptr) context->listener->ControlActivated(id);
        });
    }
}

// Below input, the engine's work and painting, but above the idle work that
// would otherwise starve it; a late tick is not made up for.
void ControlWidget::StartTimer(int periodMs) {
    StopTimer();
    timer_ =
        g_timeout_add_full(kTickPriority, static_cast<guint>(periodMs), OnTimer, this, nullptr);
}

void ControlWidget::StopTimer() {
    if (timer_ != 0) g_source_remove(std::exchange(timer_, 0));
}

// ---- events ----

gboolean ControlWidget::OnPress(GtkWidget* widget, GdkEventButton* event, gpointer self) {
    auto* c = static_cast<ControlWidget*>(self);
    PressInput press;
    if (IsLeftPress(event)) {
        press = PressOf(c->context_, widget, event);
    } else if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS) {
        // The toolkit's own report of a double press is a second press.
        press.secondPress = true;
    } else {
        return FALSE;
    }
    return c->context_.listener->LeftPressed(c->frame_.Id(), c->id_, press) == PressRoute::Consumed
               ? TRUE
               : FALSE;
}

gboolean ControlWidget::OnButtonPointer(GtkWidget* widget, GdkEvent* event, gpointer self) {
    auto* c = static_cast<ControlWidget*>(self);
    GtkAllocation area;
    gtk_widget_get_allocation(widget, &area);
    auto over = [&](double x, double y) {
        return x >= 0 && y >= 0 && x < area.width && y < area.height;
    };
    PlatformListener* listener = c->context_.listener;
    const NativeControl id = c->id_;
    switch (event->type) {
        case GDK_ENTER_NOTIFY:
            listener->ImageButtonPointer(
                id, {PointerAction::Enter, over(event->crossing.x, event->crossing.y)});
            break;
        case GDK_LEAVE_NOTIFY:
            listener->ImageButtonPointer(
                id, {PointerAction::Leave, over(event->crossing.x, event->crossing.y)});
            break;
        case GDK_MOTION_NOTIFY:
            listener->ImageButtonPointer(
                id, {PointerAction::Motion, over(event->motion.x, event->motion.y)});
            break;
        case GDK_BUTTON_PRESS: {
            if (event->button.button != GDK_BUTTON_PRIMARY) break;
            const PressInput press = PressOf(c->context_, widget, &event->button);
            listener->ImageButtonPointer(
                id, {press.secondPress ? PointerAction::DoublePress : PointerAction::Press, true,
                     press.x, press.y, press.modifiers});
            break;
        }
        case GDK_BUTTON_RELEASE:
            if (event->button.button != GDK_BUTTON_PRIMARY) break;
            listener->ImageButtonPointer(
                id, {PointerAction::Release, over(event->button.x, event->button.y)});
            break;
        default:
            break;
    }
    return TRUE;  // presses on a button never reach the window's body
}

gboolean ControlWidget::OnDrawImageButton(GtkWidget* widget, cairo_t* cr, gpointer self) {
    auto* c = static_cast<ControlWidget*>(self);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_surface(
        cr, c->context_.pictures.Surface(c->picture_, gtk_widget_get_scale_factor(widget)), 0, 0);
    cairo_paint(cr);
    return TRUE;
}

gboolean ControlWidget::OnDrawPicture(GtkWidget* widget, cairo_t* cr, gpointer self) {
    auto* c = static_cast<ControlWidget*>(self);
    // A picture's clear pixels show the face colour, as a picture box's do.
    cairo_set_source_rgb(cr, kFace.r / 255.0, kFace.g / 255.0, kFace.b / 255.0);
    cairo_paint(cr);
    cairo_set_source_surface(
        cr, c->context_.pictures.Surface(c->picture_, gtk_widget_get_scale_factor(widget)), 0, 0);
    cairo_paint(cr);
    return TRUE;
}

void ControlWidget::OnPushButtonClicked(GtkButton*, gpointer self) {
    auto* c = static_cast<ControlWidget*>(self);
    GdkEvent* event = gtk_get_current_event();
    if (event != nullptr) {
        gdk_event_free(event);
        c->context_.listener->ButtonClicked(c->id_);
        return;
    }
    // No input behind it: a screen reader's click, made while the toolkit
    // answers its request. What the click starts may wait in a loop of its
    // own (a message box), and the screen reader could not read it meanwhile,
    // so it runs from the event loop, as the drawn controls' clicks do.
    PostIdle([context = &c->context_, id = c->id_] {
        if (context->listener != nullptr) context->listener->ButtonClicked(id);
    });
}

void ControlWidget::OnInsertText(GtkEditable* editable, gchar* text, gint length, gint* position,
                                 gpointer self) {
    auto* c = static_cast<ControlWidget*>(self);
    if (c->settingText_) return;
    std::string_view insertion(text,
                               length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
    std::string fitting =
        FittingInsertion(gtk_entry_get_text(GTK_ENTRY(editable)), insertion,
                         static_cast<std::size_t>(std::get<EditProps>(c->design_.props).maxBytes));
    if (fitting.size() == insertion.size()) return;
    // Insert only what fits, in place of what was asked.
    g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(OnInsertText), self);
    if (!fitting.empty())
        gtk_editable_insert_text(editable, fitting.c_str(), static_cast<gint>(fitting.size()),
                                 position);
    g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(OnInsertText), self);
    g_signal_stop_emission_by_name(editable, "insert-text");
    if (fitting.empty()) gtk_widget_error_bell(GTK_WIDGET(editable));
}

gboolean ControlWidget::OnTimer(gpointer self) {
    auto* c = static_cast<ControlWidget*>(self);
    c->context_.listener->TimerTicked(c->id_);
    return G_SOURCE_CONTINUE;
}

}  // namespace qinvara::forms
