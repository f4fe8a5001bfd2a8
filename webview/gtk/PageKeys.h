// Keys a page leaves that the engine keeps for itself.
//
// WebKit hands a key the page did not take back to the window (see
// BrowserKeyEcho), except the arrows, Home, End, Page Up and Page Down: on
// those it scrolls, whatever the modifiers, and keeps them even when there
// is nothing to scroll. A script in a world of its own watches these keys in
// every frame and reports each one the page did not cancel, so that the
// window can apply its rules to it (Alt+Left goes back) after the page has
// had its say.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>

#include "toolkit/GObjectRef.h"

namespace qinvara::webview {

class PageKeys {
  public:
    // The names of the script's two reports, in the manager's
    // "script-message-received" signal.
    static constexpr const char* kKeyLeft = "keyLeft";
    static constexpr const char* kPressTaken = "pressTaken";

    PageKeys();
    ~PageKeys();
    PageKeys(const PageKeys&) = delete;
    PageKeys& operator=(const PageKeys&) = delete;

    // For the view's "user-content-manager"; the views its pages open share it.
    WebKitUserContentManager* Manager() const { return manager_.get(); }

    struct Key {
        int virtualKey = 0;
        int modifiers = 0;
    };
    // The key a report of kKeyLeft names; none for one that names none.
    static std::optional<Key> KeyLeft(WebKitJavascriptResult* report);

  private:
    GObjectRef<WebKitUserContentManager> manager_;
};

}  // namespace qinvara::webview
