// What a view's pages may do beyond showing themselves.
//
// A download is saved only where the user chooses, so only a view on the
// screen may start one: the hidden counter page, or a download with no view
// behind it, has nobody to ask. A silent view asks the user nothing: its
// pages get no permission (location, camera, notifications), no colour
// chooser and no notification. A window that a page opens is as silent as
// the view it was opened from. (Which dialogs a page opens is PageDialogs';
// how many windows, PageWindowLimit's.)
#pragma once

#include "webview/PageProcess.h"

namespace qinvara::webview {

enum class PagePower {
    Download,       // save a file, where the user chooses
    Permission,     // ask for the machine's location, camera, notifications and the like
    ColourChooser,  // the engine's colour chooser
    Notification    // a notification on the desktop
};

// Whether a page in a view of `view`'s state may use `power`; when not,
// the request is answered as if refused, and nothing is shown.
inline bool PageMay(PagePower power, ViewState view) {
    switch (power) {
        case PagePower::Download:
            return view.visible;
        case PagePower::Permission:
        case PagePower::ColourChooser:
        case PagePower::Notification:
            return !view.silent;
    }
    return false;
}

// Whether the view of a window that a page in `opener` opens is silent.
inline bool PageWindowSilent(ViewState opener) { return opener.silent; }

}  // namespace qinvara::webview
