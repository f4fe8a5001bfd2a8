// A view's find bar on the engine: the view and, under it, a bar of the
// program's own (a field, 上一个, 下一个, what was found, a close box) in
// the program's colours, driving the engine's find controller by the rule
// of webview/PageFind.h. A part of its WebView, which hands it the view's
// events.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "toolkit/GObjectRef.h"
#include "webview/PageFind.h"

namespace qinvara::webview {

class PageFind {
  public:
    // Puts `view` in a box (Widget()), over a bar once it is opened.
    // `keyLeft(virtualKey, modifiers)` hears of the keys that the bar's
    // field leaves and answers whether they were taken; without it they go
    // on to the window's own handlers.
    PageFind(GtkWidget* view, std::function<bool(int, int)> keyLeft);
    ~PageFind();
    PageFind(const PageFind&) = delete;
    PageFind& operator=(const PageFind&) = delete;

    // What stands in the window for the view: the view with the bar under it.
    GtkWidget* Widget() const { return box_.get(); }

    void Do(FindCommand command);
    bool IsOpen() const { return open_; }
    // Whether the bar's field holds its window's focus.
    bool HasFocus() const;

    // ---- the view's events, as its WebView hears them ----
    // A press into the page: the next step starts again from the first match.
    void ViewPressed() { finder_.PlaceLost(); }
    // Another page: likewise, and the count shown goes.
    void PageCommitted();
    // A key of the window holding a view no form holds (a window a page
    // opened) that the page and the field left: true when it was the bar's.
    bool WindowKey(GtkWidget* window, const GdkEventKey* event);

  private:
    void MakeBar();
    void Open();
    void Close();
    void Step(bool backwards);
    void Ask(PageFinder::Ask ask);
    void ShowStatus();

    static void OnTextChanged(GtkEditable* field, gpointer self);
    static void OnActivated(GtkEntry* field, gpointer self);
    static gboolean OnFieldKey(GtkWidget* field, GdkEventKey* event, gpointer self);
    static void OnFound(WebKitFindController* controller, guint count, gpointer self);
    static void OnNotFound(WebKitFindController* controller, gpointer self);

    GObjectRef<GtkWidget> view_;
    GObjectRef<GtkWidget> box_;
    WebKitFindController* controller_;  // the view's
    std::function<bool(int, int)> keyLeft_;
    // The bar's widgets, owned by the box; none until first opened.
    GtkWidget* bar_ = nullptr;
    GtkWidget* field_ = nullptr;
    GtkWidget* status_ = nullptr;
    bool open_ = false;
    PageFinder finder_;
};

}  // namespace qinvara::webview
