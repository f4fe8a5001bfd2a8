// The title strip's own buttons.
#pragma once

#include "forms/FormLayer.h"

namespace qinvara {

forms::Reply CloseButtonClicked(forms::FormLayer& layer, const forms::EventArgs& args);
forms::Reply MinimizeButtonClicked(forms::FormLayer& layer, const forms::EventArgs& args);

}  // namespace qinvara
