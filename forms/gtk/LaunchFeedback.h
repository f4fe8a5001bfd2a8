// Answers a launch a later start handed over (forms/Launch.h) on the display
// the program runs on: X11's startup notification, Wayland's activation.
#pragma once

#include <gtk/gtk.h>

#include "forms/Launch.h"

namespace qinvara::forms {

// Brings the shown `window` forward by the launch's right (its click's time
// on X11, its token on Wayland) and ends the launcher's feedback.
void ComeForwardForLaunch(GtkWindow* window, const Launch& launch);

// Ends the launcher's feedback of a launch no window came forward for.
void EndLaunchFeedback(const Launch& launch);

}  // namespace qinvara::forms
