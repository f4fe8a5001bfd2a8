// What every window and control of the GTK platform shares: where events
// go, the decoded pictures, and the state that spans controls.
#pragma once

#include <gtk/gtk.h>

#include "forms/BrowserKeyEcho.h"
#include "forms/DoubleClick.h"
#include "forms/Platform.h"
#include "forms/gtk/Pictures.h"

namespace qinvara::forms {

struct GtkContext {
    PlatformListener* listener = nullptr;
    Pictures pictures;
    DoubleClickDetector clicks{400, 5};  // GTK's defaults, until its settings are read
    BrowserKeyEcho keyEcho;
    GtkWidget* owner = nullptr;  // the invisible owner of owned windows
};

}  // namespace qinvara::forms
