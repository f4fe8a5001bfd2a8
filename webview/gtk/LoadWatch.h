// Shows that a view's load is under way once it takes more than a moment
// (a thin line over the top of the view, as long as the engine's estimate
// of the load), and ends a load that gets no answer in the "no answer in
// time" page, as the rule says (webview/LoadWatch.h). The view's owner
// (WebView) tells it the engine's load events and has it paint.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "toolkit/OneShot.h"
#include "webview/LoadWatch.h"
#include "webview/PageProcess.h"

namespace qinvara::webview {

class LoadWatcher {
  public:
    // `state` tells who can see the view at the moment, `address` where it
    // is being sent (the engine reports nothing while a first load is on
    // its way).
    LoadWatcher(GtkWidget* view, std::function<ViewState()> state,
                std::function<std::string()> address);
    LoadWatcher(const LoadWatcher&) = delete;
    LoadWatcher& operator=(const LoadWatcher&) = delete;

    void LoadChanged(WebKitLoadEvent event);
    // The engine's estimate of the load moved.
    void ProgressChanged();
    // Paints the line over the page, while it shows.
    void Draw(cairo_t* cr);

  private:
    void GiveUp();

    GtkWidget* view_;
    std::function<ViewState()> state_;
    std::function<std::string()> address_;
    LoadWatch watch_;
    OneShot busy_;
    OneShot giveUp_;
};

}  // namespace qinvara::webview
