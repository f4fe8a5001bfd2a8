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

#include <functional>

#include "toolkit/GObjectRef.h"

namespace qinvara::webview {

class PageKeys {
  public:
    // `left(virtualKey, modifiers)` hears of each key the page left;
    // `pressTaken` of each press the page has in hand.
    PageKeys(std::function<void(int, int)> left, std::function<void()> pressTaken);
    ~PageKeys();
    PageKeys(const PageKeys&) = delete;
    PageKeys& operator=(const PageKeys&) = delete;

    // For the view's "user-content-manager"; the views its pages open share it.
    WebKitUserContentManager* Manager() const { return manager_.get(); }

  private:
    static void OnMessage(WebKitUserContentManager* manager, WebKitJavascriptResult* result,
                          gpointer self);

    GObjectRef<WebKitUserContentManager> manager_;
    static void OnPressTaken(WebKitUserContentManager* manager, WebKitJavascriptResult* result,
                             gpointer self);

    std::function<void(int, int)> left_;
    std::function<void()> pressTaken_;
};

}  // namespace qinvara::webview
