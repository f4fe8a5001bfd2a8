#include "webview/gtk/PageRequests.h"

#include <memory>
#include <string>

#include "webview/ScriptBoxPlace.h"
#include "webview/ScriptDialogRefusal.h"
#include "webview/gtk/PageGuard.h"

namespace qinvara::webview {
namespace {

PageDialogs& Dialogs() {
    static PageDialogs dialogs;
    return dialogs;
}

ScriptDialogKind KindOf(WebKitScriptDialog* dialog) {
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_ALERT:
            return ScriptDialogKind::Alert;
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            return ScriptDialogKind::Confirm;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            return ScriptDialogKind::Prompt;
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            return ScriptDialogKind::LeavePage;
    }
    return ScriptDialogKind::Alert;
}

// Answers a refused script dialog by ScriptDialogRefusal's rule; the engine
// takes a dialog left unanswered as cancelled.
void AnswerSilently(WebKitScriptDialog* dialog) {
    if (RefusalConfirms(KindOf(dialog))) webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
}

// ---- the hidden page's script dialogs, in a box of the program's own ----

struct OpenBox {
    WebKitScriptDialog* dialog;  // one reference, given back when the box closes
    GtkWidget* entry;            // the prompt's field, if any
};

void BoxAnswered(GtkDialog* box, int response, gpointer data) {
    auto* open = static_cast<OpenBox*>(data);
    const bool accepted = response == GTK_RESPONSE_OK;
    switch (webkit_script_dialog_get_dialog_type(open->dialog)) {
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(open->dialog, accepted);
            break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            if (accepted)
                webkit_script_dialog_prompt_set_text(open->dialog,
                                                     gtk_entry_get_text(GTK_ENTRY(open->entry)));
            break;
        case WEBKIT_SCRIPT_DIALOG_ALERT:
            break;
    }
    webkit_script_dialog_close(open->dialog);
    webkit_script_dialog_unref(open->dialog);
    delete open;
    Dialogs().Closed();
    gtk_widget_destroy(GTK_WIDGET(box));
}

// Beside the window and modal to nothing: the window goes on working.
void ShowOwnBox(GtkWidget* view, WebKitScriptDialog* dialog) {
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    GtkWidget* top = gtk_widget_get_toplevel(view);
    GtkWidget* box = gtk_message_dialog_new(
        GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr, GTK_DIALOG_DESTROY_WITH_PARENT,
        GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s", webkit_script_dialog_get_message(dialog));
    gtk_window_set_title(GTK_WINDOW(box), "网页消息");
    gtk_window_set_modal(GTK_WINDOW(box), FALSE);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(box), TRUE);
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT)
        gtk_dialog_add_button(GTK_DIALOG(box), "取消", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(box), "确定", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    auto* open = new OpenBox{webkit_script_dialog_ref(dialog), nullptr};
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
        open->entry = gtk_entry_new();
        gtk_entry_set_text(GTK_ENTRY(open->entry),
                           webkit_script_dialog_prompt_get_default_text(dialog));
        gtk_entry_set_activates_default(GTK_ENTRY(open->entry), TRUE);
        gtk_container_add(
            GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box))),
            open->entry);
    }
    g_signal_connect(box, "response", G_CALLBACK(BoxAnswered), open);
    // It comes unasked: typing in the window goes on where it was, and the
    // box stands clear of the search field, in the window's top right.
    gtk_window_set_focus_on_map(GTK_WINDOW(box), FALSE);
    // A window not on the screen has no corner to keep to: the toolkit places the box.
    if (GTK_IS_WINDOW(top) && gtk_widget_get_mapped(top)) {
        ScreenPoint window;
        int width = 0, boxWidth = 0;
        gtk_window_get_position(GTK_WINDOW(top), &window.x, &window.y);
        gtk_window_get_size(GTK_WINDOW(top), &width, nullptr);
        gtk_widget_show_all(box);
        gtk_window_get_size(GTK_WINDOW(box), &boxWidth, nullptr);
        const ScreenPoint origin = ScriptBoxOrigin(window, width, boxWidth);
        gtk_window_move(GTK_WINDOW(box), origin.x, origin.y);
    }
    gtk_widget_show_all(box);
}

// The printing a page asked for is over: the page answers again.
void PrintingDone(WebKitPrintOperation* operation, gpointer data) {
    std::unique_ptr<std::weak_ptr<PageGuard*>> guard(static_cast<std::weak_ptr<PageGuard*>*>(data));
    if (std::shared_ptr<PageGuard*> alive = guard->lock(); alive && *alive != nullptr)
        (*alive)->Release();
    g_object_unref(operation);
}

}  // namespace

PageRequests::PageRequests(GtkWidget* view, PageGuard& guard) : view_(view), guard_(guard) {}

void PageRequests::UserInput() { gesture_.Input(PageClock::now()); }

bool PageRequests::ScriptDialog(WebKitScriptDialog* dialog) {
    switch (Dialogs().Decide(PageRequest::ScriptDialog, guard_.State(), false)) {
        case PageAnswer::Engine:
            return false;
        case PageAnswer::OwnBox:
            ShowOwnBox(view_, dialog);
            return true;
        case PageAnswer::Refuse:
            AnswerSilently(dialog);
            return true;
    }
    return true;
}

bool PageRequests::Print(WebKitPrintOperation* operation) {
    if (Dialogs().Decide(PageRequest::Print, guard_.State(), gesture_.Follows(PageClock::now())) ==
        PageAnswer::Refuse) {
        return true;  // nothing is printed, nothing shown
    }
    // The page waits for the dialog, and then for the printing it chose.
    guard_.Hold();
    GtkWidget* top = gtk_widget_get_toplevel(view_);
    if (webkit_print_operation_run_dialog(operation,
                                          GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr) ==
        WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
        g_object_ref(operation);
        g_signal_connect(operation, "finished", G_CALLBACK(PrintingDone),
                         new std::weak_ptr<PageGuard*>(guard_.Weak()));
    } else {
        guard_.Release();
    }
    Dialogs().Closed();
    return true;
}

bool PageRequests::FileChooser(WebKitFileChooserRequest* request) {
    if (Dialogs().Decide(PageRequest::FileChooser, guard_.State(), false) == PageAnswer::Refuse) {
        webkit_file_chooser_request_cancel(request);
        return true;
    }
    return false;
}

bool PageRequests::Authenticate(WebKitAuthenticationRequest* request) {
    if (Dialogs().Decide(PageRequest::Authentication, guard_.State(), false) ==
        PageAnswer::Refuse) {
        webkit_authentication_request_cancel(request);
        return true;
    }
    return false;
}

}  // namespace qinvara::webview
