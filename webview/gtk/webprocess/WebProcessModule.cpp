// The program's extension of the engine's web processes. The web processes
// started from the first key typed on load it at their start; it tells each
// view its process's id, and loads GIO's TLS backend when the program asks.

#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include "webview/gtk/webprocess/Messages.h"

namespace {

gboolean OnMessage(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message),
                  qinvara::webview::webprocess::kLoadTlsBackend) != 0) {
        return FALSE;
    }
    // The default backend lives as long as the process, and keeps the module in.
    g_tls_backend_get_default();
    return TRUE;
}

void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(OnMessage), nullptr);
    const auto pid = static_cast<gint32>(getpid());
    // A floating message: sending it takes it.
    webkit_web_page_send_message_to_view(
        page,
        webkit_user_message_new(qinvara::webview::webprocess::kWebProcessId,
                                g_variant_new_int32(pid)),
        nullptr, nullptr, nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
}
