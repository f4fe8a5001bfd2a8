#include "webview/gtk/PageFind.h"

#include <string>
#include <utility>

#include "keys/KeyCodes.h"
#include "keys/gtk/KeyEvents.h"

namespace qinvara::webview {
namespace {

// The title strip's blue with its lighter edge on top; the search button's
// blues on the step buttons; the close box's X white, orange under the
// pointer and red pressed, as in the title strip.
constexpr const char* kBarStyle = R"(
.qinvara-find-bar { background-color: rgb(0,68,131); background-image: none;
                    border-top: 1px solid rgb(32,91,147); }
.qinvara-find-bar label { color: white; }
.qinvara-find-bar entry { color: black; caret-color: black; background-color: white;
                          background-image: none; border: 1px solid rgb(98,140,179);
                          border-radius: 0; box-shadow: none; min-height: 22px;
                          padding: 0 4px; }
.qinvara-find-bar button { background-image: none; border: none; border-radius: 0;
                           box-shadow: none; text-shadow: none; -gtk-icon-shadow: none;
                           outline-color: white; min-height: 22px; min-width: 0; }
.qinvara-find-bar button.step { background-color: rgb(0,160,242); padding: 0 10px; }
.qinvara-find-bar button.step:hover { background-color: rgb(0,69,225); }
.qinvara-find-bar button.step:active { background-color: rgb(0,68,131);
                                       border: 1px solid rgb(163,190,232); }
.qinvara-find-bar button.close { background-color: transparent; padding: 0 6px; }
.qinvara-find-bar button.close label { font-weight: bold; }
.qinvara-find-bar button.close:hover label { color: rgb(255,96,0); }
.qinvara-find-bar button.close:active label { color: rgb(167,0,0); }
)";

// The engine looks from the page's selection on; with none, from the top
// (from the bottom backwards). Run in the program's own script world.
constexpr const char* kDropSelection = "getSelection().removeAllRanges()";
constexpr const char* kScriptWorld = "qinvara";

// A provider added to a widget is that widget's alone: each part of the bar,
// the buttons' labels included, takes it.
void StyleAll(GtkWidget* widget, GtkStyleProvider* style) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), style,
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) { StyleAll(child, GTK_STYLE_PROVIDER(data)); },
            style);
    }
}

void Name(GtkWidget* widget, std::string_view name) {
    atk_object_set_name(gtk_widget_get_accessible(widget), std::string(name).c_str());
}

GtkWidget* Button(std::string_view text, const char* styleClass) {
    GtkWidget* button = gtk_button_new_with_label(std::string(text).c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(button), styleClass);
    // The field keeps the focus: Enter goes on stepping after a click.
    gtk_widget_set_focus_on_click(button, FALSE);
    return button;
}

}  // namespace

PageFind::PageFind(GtkWidget* view, std::function<bool(int, int)> keyLeft)
    : view_(GObjectRef<GtkWidget>::Share(view)),
      box_(GObjectRef<GtkWidget>::Share(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0))),
      controller_(webkit_web_view_get_find_controller(WEBKIT_WEB_VIEW(view))),
      keyLeft_(std::move(keyLeft)) {
    gtk_box_pack_start(GTK_BOX(box_.get()), view, TRUE, TRUE, 0);
    gtk_widget_show(view);
    g_signal_connect(controller_, "found-text", G_CALLBACK(OnFound), this);
    // The find controller is this part's alone; the view's own signals are
    // the WebView's, which hands them on.
    g_signal_connect(controller_, "failed-to-find-text", G_CALLBACK(OnNotFound), this);
}

PageFind::~PageFind() {
    // The bar's own widgets go with the box.
    g_signal_handlers_disconnect_by_data(controller_, this);
}

// Made when first opened: most views never show a bar.
void PageFind::MakeBar() {
    bar_ = gtk_event_box_new();
    gtk_style_context_add_class(gtk_widget_get_style_context(bar_), "qinvara-find-bar");
    // A press on the bar's own surface ends there: it never moves the window.
    g_signal_connect(bar_, "button-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventButton*, gpointer) { return TRUE; }),
                     nullptr);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_margin_top(row, 4);  // below the lighter edge
    gtk_widget_set_margin_bottom(row, 3);
    gtk_widget_set_margin_start(row, 8);
    gtk_widget_set_margin_end(row, 8);
    gtk_container_add(GTK_CONTAINER(bar_), row);

    field_ = gtk_entry_new();
    gtk_entry_set_width_chars(GTK_ENTRY(field_), 8);
    gtk_entry_set_max_width_chars(GTK_ENTRY(field_), 24);
    Name(field_, kFindFieldName);
    g_signal_connect(field_, "changed", G_CALLBACK(OnTextChanged), this);
    g_signal_connect(field_, "activate", G_CALLBACK(OnActivated), this);
    // After the field's own handling: the input method has its keys first.
    g_signal_connect_after(field_, "key-press-event", G_CALLBACK(OnFieldKey), this);
    gtk_box_pack_start(GTK_BOX(row), field_, FALSE, FALSE, 0);

    GtkWidget* previous = Button(kPreviousMatchText, "step");
    g_signal_connect_swapped(previous, "clicked",
                             G_CALLBACK(+[](PageFind* find) { find->Step(true); }), this);
    gtk_box_pack_start(GTK_BOX(row), previous, FALSE, FALSE, 0);
    GtkWidget* next = Button(kNextMatchText, "step");
    g_signal_connect_swapped(next, "clicked",
                             G_CALLBACK(+[](PageFind* find) { find->Step(false); }), this);
    gtk_box_pack_start(GTK_BOX(row), next, FALSE, FALSE, 0);

    status_ = gtk_label_new("");
    gtk_label_set_ellipsize(GTK_LABEL(status_), PANGO_ELLIPSIZE_END);
    gtk_widget_set_margin_start(status_, 4);
    gtk_box_pack_start(GTK_BOX(row), status_, FALSE, FALSE, 0);

    GtkWidget* close = Button(kCloseBarText, "close");
    Name(close, kCloseBarName);
    g_signal_connect_swapped(close, "clicked", G_CALLBACK(+[](PageFind* find) { find->Close(); }),
                             this);
    gtk_box_pack_end(GTK_BOX(row), close, FALSE, FALSE, 0);

    AtkObject* bar = gtk_widget_get_accessible(bar_);
    atk_object_set_role(bar, ATK_ROLE_TOOL_BAR);
    atk_object_set_name(bar, std::string(kFindBarName).c_str());

    GObjectRef<GtkCssProvider> style = GObjectRef<GtkCssProvider>::Adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(style.get(), kBarStyle, -1, nullptr);
    StyleAll(bar_, GTK_STYLE_PROVIDER(style.get()));
    gtk_widget_show_all(row);
    // Shown only while open, also in a window shown with everything in it.
    gtk_widget_set_no_show_all(bar_, TRUE);
    gtk_box_pack_end(GTK_BOX(box_.get()), bar_, FALSE, FALSE, 0);
}

bool PageFind::HasFocus() const { return open_ && gtk_widget_is_focus(field_); }

void PageFind::Do(FindCommand command) {
    switch (command) {
        case FindCommand::Open:
            Open();
            break;
        case FindCommand::Next:
            Step(false);
            break;
        case FindCommand::Previous:
            Step(true);
            break;
        case FindCommand::Close:
            Close();
            break;
    }
}

void PageFind::Open() {
    if (bar_ == nullptr) MakeBar();
    if (!open_) {
        open_ = true;
        gtk_widget_show(bar_);
        // The text of the last time is looked for again.
        if (gtk_entry_get_text_length(GTK_ENTRY(field_)) > 0)
            Ask(finder_.TextChanged(gtk_entry_get_text(GTK_ENTRY(field_))));
    }
    gtk_widget_grab_focus(field_);
    gtk_editable_select_region(GTK_EDITABLE(field_), 0, -1);
}

void PageFind::Close() {
    if (!open_) return;
    // The focus goes back to the page before the field it was in goes.
    if (HasFocus()) gtk_widget_grab_focus(view_.get());
    open_ = false;
    gtk_widget_hide(bar_);
    webkit_find_controller_search_finish(controller_);
}

void PageFind::Step(bool backwards) {
    if (!open_) {
        Open();
        return;
    }
    Ask(finder_.Step(backwards));
}

void PageFind::Ask(PageFinder::Ask ask) {
    auto* view = WEBKIT_WEB_VIEW(view_.get());
    switch (ask) {
        case PageFinder::Ask::Nothing:
            break;
        case PageFinder::Ask::Clear:
            webkit_find_controller_search_finish(controller_);
            break;
        case PageFinder::Ask::FromTop:
        case PageFinder::Ask::FromBottom: {
            // Both go to the page's process in order: the selection goes first.
            webkit_web_view_evaluate_javascript(view, kDropSelection, -1, kScriptWorld, nullptr,
                                                nullptr, nullptr, nullptr);
            guint32 options = WEBKIT_FIND_OPTIONS_NONE;
            if (kFindIgnoresCase) options |= WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE;
            if (kFindWraps) options |= WEBKIT_FIND_OPTIONS_WRAP_AROUND;
            if (ask == PageFinder::Ask::FromBottom) options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
            webkit_find_controller_search(controller_, gtk_entry_get_text(GTK_ENTRY(field_)),
                                          options, kMostMatchesCounted);
            break;
        }
        case PageFinder::Ask::Next:
            webkit_find_controller_search_next(controller_);
            break;
        case PageFinder::Ask::Previous:
            webkit_find_controller_search_previous(controller_);
            break;
    }
    ShowStatus();
}

void PageFind::ShowStatus() {
    if (status_ != nullptr) gtk_label_set_text(GTK_LABEL(status_), finder_.Status().c_str());
}

// ---- the bar's events ----

void PageFind::OnTextChanged(GtkEditable*, gpointer self) {
    auto* find = static_cast<PageFind*>(self);
    find->Ask(find->finder_.TextChanged(gtk_entry_get_text(GTK_ENTRY(find->field_))));
}

// The field's own Enter, as its key bindings have it.
void PageFind::OnActivated(GtkEntry* field, gpointer self) {
    auto* find = static_cast<PageFind*>(self);
    int key = vk::Return, modifiers = 0;
    if (GdkEvent* event = gtk_get_current_event()) {
        if (event->type == GDK_KEY_PRESS) {
            key = VirtualKeyOf(GTK_WIDGET(field), &event->key);
            modifiers = ModifierBits(event->key.state);
        }
        gdk_event_free(event);
    }
    if (auto command = FieldCommandOfKey(key, modifiers)) find->Do(*command);
}

gboolean PageFind::OnFieldKey(GtkWidget* field, GdkEventKey* event, gpointer self) {
    auto* find = static_cast<PageFind*>(self);
    const int key = VirtualKeyOf(field, event);
    const int modifiers = ModifierBits(event->state);
    if (auto command = FieldCommandOfKey(key, modifiers)) {
        find->Do(*command);
        return TRUE;
    }
    return find->keyLeft_ && find->keyLeft_(key, modifiers) ? TRUE : FALSE;
}

void PageFind::OnFound(WebKitFindController*, guint count, gpointer self) {
    auto* find = static_cast<PageFind*>(self);
    find->finder_.Found(count);
    find->ShowStatus();
}

void PageFind::OnNotFound(WebKitFindController*, gpointer self) {
    auto* find = static_cast<PageFind*>(self);
    find->finder_.NotFound();
    find->ShowStatus();
}

// ---- the view's events ----

void PageFind::PageCommitted() {
    finder_.PageChanged();
    ShowStatus();
}

bool PageFind::WindowKey(GtkWidget* window, const GdkEventKey* event) {
    const int key = VirtualKeyOf(window, event);
    const int modifiers = ModifierBits(event->state);
    if (auto command = FindCommandOfKey(key, modifiers)) {
        Do(*command);
        return true;
    }
    if (open_ && ClosesOpenBar(key, modifiers)) {
        Close();
        return true;
    }
    return false;
}

}  // namespace qinvara::webview
