// A browser view: an adapter onto the web view's owner (webview::WebView),
// which keeps the engine's view and its state; keys the page or its find bar
// leaves go back to the layer as the window's own.
#include <memory>

#include "forms/gtk/controls/ControlAdapters.h"
#include "toolkit/IdleWork.h"

namespace qinvara::forms {
namespace {

class WebViewWidget final : public BrowserWidget {
  public:
    WebViewWidget(const ControlPlace& place, const WebViewProps& props, Bounds at)
        : BrowserWidget(place),
          browser_(std::make_unique<webview::WebView>(
              props.silent,
              [context = &context_, window = frame_.Id(), id = id_](int key, int modifiers) {
                  if (context->listener == nullptr) return false;
                  return context->listener->KeyDown(window, {.virtualKey = key,
                                                             .modifiers = modifiers,
                                                             .focused = id,
                                                             .leftByBrowser = true}) ==
                         KeyRoute::Consumed;
              },
              [context = &context_](const std::string& address) {
                  // Once the menu has gone: a failure's box waits in a loop of its own.
                  PostIdle([context, address] {
                      if (context->listener != nullptr) context->listener->OpenInBrowser(address);
                  });
              })) {
        Adopt(browser_->Outer(), browser_->Widget(), at);
    }

    // A page that hangs would not notice its view going for seconds. The
    // view's own state goes after the view.
    ~WebViewWidget() override {
        browser_->EndWebProcess();
        DestroyWidget();
    }

    webview::WebView& Browser() const override { return *browser_; }

    // A window that comes back keeps the focus in the find bar's field, where
    // the user left it.
    void Focus() override {
        if (!browser_->FindHasFocus()) ControlWidget::Focus();
    }

  private:
    // The view's accessible stands for the page it shows: only its name is ours.
    AccessibleParts PartsOfAccessible() const override { return {.role = false}; }

    std::unique_ptr<webview::WebView> browser_;
};

}  // namespace

ControlAdapter MakeAdapter(const ControlPlace& place, const WebViewProps& props, Bounds at) {
    return std::make_unique<WebViewWidget>(place, props, at);
}

}  // namespace qinvara::forms
