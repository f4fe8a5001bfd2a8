/*
 * Sets up the content manager that a view and the pages it opens share. A script is injected at
 * document start into every frame, in a world of its own, and posts two kinds of report through
 * message handlers registered in that same world. KeyLeft turns one keyLeft report, text such as
 * "33 2", into a Key. The caller listens for the manager's reports and acts on them.
 */
#include "webview/gtk/PageKeys.h"

#include <cstdio>

#include "keys/KeyCodes.h"

namespace qinvara::webview {
namespace {

// The script and both handlers must name this same world, or the script's messageHandlers would
// not find them.
constexpr const char* kWorld = "qinvara";

// The page's own listeners have run once the event is dispatched; whether one
// cancelled it is known by then. Keys a page makes up itself are not reported.
constexpr const char* kScript = R"(
addEventListener("keydown", (event) => {
  if (!event.isTrusted || ![33, 34, 35, 36, 37, 38, 39, 40].includes(event.keyCode)) return;
  setTimeout(() => {
    if (event.defaultPrevented) return;
    const modifiers = (event.ctrlKey ? 1 : 0) | (event.shiftKey ? 2 : 0) | (event.altKey ? 4 : 0);
    window.webkit.messageHandlers.keyLeft.postMessage(event.keyCode + " " + modifiers);
  });
}, true);
// Once the page has dealt with a press, its default action (the focus moved
// into a field, say) included, any key sent from then on reaches it after the
// press (PageKeyHold).
addEventListener("mousedown", (event) => {
  if (event.isTrusted) setTimeout(() => window.webkit.messageHandlers.pressTaken.postMessage(0));
}, true);
)";

}  // namespace

PageKeys::PageKeys()
    : manager_(GObjectRef<WebKitUserContentManager>::Adopt(webkit_user_content_manager_new())) {
    WebKitUserScript* script = webkit_user_script_new_for_world(
        kScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        kWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager_.get(), script);
    // The manager keeps its own reference to the script, so the reference from creation is dropped
    // here.
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_in_world(manager_.get(), kKeyLeft,
                                                                         kWorld);
    webkit_user_content_manager_register_script_message_handler_in_world(manager_.get(),
                                                                         kPressTaken, kWorld);
}

PageKeys::~PageKeys() {
    // Pages this view opened may keep the manager alive.
    webkit_user_content_manager_unregister_script_message_handler_in_world(manager_.get(), kKeyLeft,
                                                                           kWorld);
    webkit_user_content_manager_unregister_script_message_handler_in_world(manager_.get(),
                                                                           kPressTaken, kWorld);
}

std::optional<PageKeys::Key> PageKeys::KeyLeft(WebKitJavascriptResult* report) {
    JSCValue* value = webkit_javascript_result_get_js_value(report);
    if (!jsc_value_is_string(value)) return std::nullopt;
    gchar* text = jsc_value_to_string(value);
    int key = 0, modifiers = 0;
    // Both numbers must be read: "33" alone, or text that is not a number, gives none. The text is
    // freed before the check, so every path releases it.
    const bool read = std::sscanf(text, "%d %d", &key, &modifiers) == 2;
    g_free(text);
    if (!read) return std::nullopt;
    // Modifier bits other than Ctrl, Shift and Alt are dropped, whatever the report carries.
    return Key{key, modifiers & (modifier::Ctrl | modifier::Shift | modifier::Alt)};
}

}  // namespace qinvara::webview
