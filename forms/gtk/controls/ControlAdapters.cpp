/*
 * Builds a control's adapter: std::visit calls the MakeAdapter overload for the props variant's
 * held alternative, passing the spec's bounds.
 */
#include "forms/gtk/controls/ControlAdapters.h"

#include <variant>

namespace qinvara::forms {

ControlAdapter MakeControlWidget(const ControlPlace& place, const ControlSpec& design) {
    return std::visit([&](const auto& props) { return MakeAdapter(place, props, design.at); },
                      design.props);
}

}  // namespace qinvara::forms
