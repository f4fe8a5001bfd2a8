/*
 * Builds a control's accessible description from its form. The traits give the role and
 * clickability, and a bound left press can make a label clickable. The name is the control's own,
 * or the caller's current text when NamedByText holds.
 */
#include "forms/Accessible.h"

#include <algorithm>

namespace qinvara::forms {
namespace {

bool PressIsBound(const Form& form, const ControlSpec& control) {
    return std::any_of(form.bindings.begin(), form.bindings.end(), [&](const Binding& b) {
        return b.control.text() == control.name && b.event == Event::LeftMousePressed;
    });
}

}  // namespace

bool NamedByText(const ControlSpec& control) {
    return control.accessibleName.empty() && control.traits().namedByText;
}

Accessible AccessibleOf(const Form& form, const ControlSpec& control, const std::string& text) {
    const ControlTraits& traits = control.traits();
    Accessible a;
    // A control that is not shown gets the defaults: role None, no name and not clickable.
    if (!traits.shown) return a;
    a.name = NamedByText(control) ? text : control.accessibleName;
    a.role = traits.role;
    a.clickable = traits.clickable == ControlTraits::Clickable::Always ||
                  (traits.clickable == ControlTraits::Clickable::WhenPressBound &&
                   PressIsBound(form, control));
    // A label that does something when pressed reads as a button, or as the
    // link it is.
    if (const auto* label = std::get_if<LabelProps>(&control.props)) {
        // A link label stays a link even when it is clickable.
        a.role = label->link   ? AccessibleRole::Link
                 : a.clickable ? AccessibleRole::PushButton
                               : AccessibleRole::Label;
    }
    return a;
}

}  // namespace qinvara::forms
