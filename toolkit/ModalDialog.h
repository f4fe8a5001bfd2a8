// A toolkit dialog waited for in the one modal wait (ModalWait), as
// gtk_dialog_run would: shown modal over its parent, its answer returned.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "toolkit/GObjectRef.h"
#include "toolkit/GtkLoop.h"
#include "toolkit/ModalWait.h"

namespace qinvara {

// Accepted for GTK_RESPONSE_ACCEPT; Closed for every other answer, the
// dialog's close box and Esc among them. The dialog is still there after.
inline ModalResult ExecDialog(GtkDialog* dialog) {
    const GObjectRef<GtkDialog> held = GObjectRef<GtkDialog>::Share(dialog);
    const gboolean wasModal = gtk_window_get_modal(GTK_WINDOW(dialog));
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    ModalWait wait(std::make_unique<GtkLoop>());
    const auto answered = +[](GtkDialog*, gint response, gpointer data) {
        static_cast<ModalWait*>(data)->End(response == GTK_RESPONSE_ACCEPT ? ModalResult::Accepted
                                                                           : ModalResult::Closed);
    };
    // Hidden or destroyed by someone else: the wait ends all the same.
    const auto gone =
        +[](GtkWidget*, gpointer data) { static_cast<ModalWait*>(data)->End(ModalResult::Closed); };
    // The close box answers GTK_RESPONSE_DELETE_EVENT first (the dialog's own
    // handler); the dialog itself stays, for the caller to read and destroy.
    const auto kept = +[](GtkWidget*, GdkEvent*, gpointer) -> gboolean { return TRUE; };
    const gulong handlers[] = {
        g_signal_connect(dialog, "response", G_CALLBACK(answered), &wait),
        g_signal_connect(dialog, "unmap", G_CALLBACK(gone), &wait),
        g_signal_connect(dialog, "destroy", G_CALLBACK(gone), &wait),
        g_signal_connect(dialog, "delete-event", G_CALLBACK(kept), nullptr),
    };
    gtk_widget_show(GTK_WIDGET(dialog));
    const ModalResult result = wait.Exec();
    for (const gulong handler : handlers) {
        if (g_signal_handler_is_connected(dialog, handler))
            g_signal_handler_disconnect(dialog, handler);
    }
    if (!wasModal) gtk_window_set_modal(GTK_WINDOW(dialog), FALSE);
    return result;
}

}  // namespace qinvara
