/*
 * Handles the painted title strip's close and minimize buttons, acting on MainWindow by name,
 * since the borderless window has no frame of its own.
 */
#include "app/MainWindowButtons.h"

#include "app/ProgramWindows.h"

namespace qinvara {

forms::Reply CloseButtonClicked(forms::FormLayer& layer, const forms::EventArgs&) {
    layer.UnloadWindow(kMainWindow);
    return forms::Reply::Nothing;
}

forms::Reply MinimizeButtonClicked(forms::FormLayer& layer, const forms::EventArgs&) {
    layer.Minimize(kMainWindow);
    return forms::Reply::Nothing;
}

}  // namespace qinvara
