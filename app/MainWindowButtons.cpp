#include "app/MainWindowButtons.h"

#include "forms/ProgramWindows.h"

namespace qinvara {

forms::Reply CloseButtonClicked(forms::FormLayer& layer, const forms::EventArgs&) {
    layer.UnloadWindow(forms::kMainWindow);
    return forms::Reply::Nothing;
}

forms::Reply MinimizeButtonClicked(forms::FormLayer& layer, const forms::EventArgs&) {
    layer.Minimize(forms::kMainWindow);
    return forms::Reply::Nothing;
}

}  // namespace qinvara
