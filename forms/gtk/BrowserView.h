// One web-browser view of a form on WebKitGTK: the view widget and the
// address it reports while the engine loads.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "forms/ReportedAddress.h"

namespace qinvara::forms {

class BrowserView {
  public:
    // A new view in the program's one web context. A silent view answers
    // every dialog and permission request of its pages without showing
    // anything. Pages may open windows of their own; each opens as a plain
    // top-level window outside the program's windows.
    explicit BrowserView(bool silent);
    BrowserView(const BrowserView&) = delete;
    BrowserView& operator=(const BrowserView&) = delete;

    GtkWidget* Widget() const { return view_; }

    void Load(const std::string& address);
    // Where the view is, as the program should see it (ReportedAddress).
    std::string Address() const;
    void GoBack();
    void GoForward();

  private:
    std::string EngineAddress() const;

    static void OnLoadChanged(GtkWidget* view, int event, gpointer self);
    static void OnAddressChanged(GObject* view, GParamSpec* property, gpointer self);
    static gboolean OnLoadFailed(GtkWidget* view, int event, gchar* uri, GError* error,
                                 gpointer self);
    static gboolean OnCertificateRefused(GtkWidget* view, gchar* uri, GTlsCertificate* certificate,
                                         GTlsCertificateFlags errors, gpointer self);

    GtkWidget* view_;  // owned by the control that holds this view
    ReportedAddress reported_;
};

}  // namespace qinvara::forms
