// Shows that a view's load is under way once it takes more than a moment
// (a thin line over the top of the view, as long as the engine's estimate
// of the load), and ends a load that gets no answer in the "no answer in
// time" page (LoadWatch).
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
    ~LoadWatcher();
    LoadWatcher(const LoadWatcher&) = delete;
    LoadWatcher& operator=(const LoadWatcher&) = delete;

  private:
    void GiveUp();
    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void OnProgress(GObject* view, GParamSpec*, gpointer self);
    static gboolean OnDraw(GtkWidget* view, cairo_t* cr, gpointer self);

    GtkWidget* view_;
    std::function<ViewState()> state_;
    std::function<std::string()> address_;
    LoadWatch watch_;
    OneShot busy_;
    OneShot giveUp_;
};

}  // namespace qinvara::webview
