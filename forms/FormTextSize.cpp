/*
 * Caps the desktop's font size at the size the forms were drawn for, keeping its unit.
 */
#include "forms/FormTextSize.h"

#include <algorithm>

namespace qinvara::forms {

FontSize FormTextSize(FontSize desktop) {
    if (desktop.size <= 0) return desktop;
    const int most = desktop.absolute ? kDrawnPixels : kDrawnPoints;
    return {std::min(desktop.size, most), desktop.absolute};
}

}  // namespace qinvara::forms
