// The program's extension of the engine's web processes. The web processes
// started from the first key typed on load it at their start; it does
// nothing until the program asks.

#include <webkit2/webkit-web-extension.h>

#include "forms/gtk/webprocess/Messages.h"

namespace {

gboolean OnMessage(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message),
                  qinvara::forms::webprocess::kLoadTlsBackend) != 0) {
        return FALSE;
    }
    // The default backend lives as long as the process, and keeps the module in.
    g_tls_backend_get_default();
    return TRUE;
}

void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(OnMessage), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
}
