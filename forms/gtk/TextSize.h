// The size of the text of the program's own widgets (forms/FormTextSize.h).
#pragma once

namespace qinvara::forms {

// Takes the desktop's font as it is now at the size the forms allow; the
// face stays the desktop's. Called once the display is open, before any
// window: from then on the program keeps that font whatever the desktop's
// settings become.
void FitDesktopFontToForms();

}  // namespace qinvara::forms
