/*
 * Sends a control's accessible description to its widget, reading the widget's text only when the
 * name follows it.
 */
#include "forms/ControlDescription.h"

#include <string>

#include "forms/Accessible.h"

namespace qinvara::forms {

void DescribeControl(Platform& platform, const Form& form, const ControlInstance& control) {
    const std::string text =
        NamedByText(*control.design) ? platform.ControlText(control.native) : std::string();
    platform.SetAccessible(control.native, AccessibleOf(form, *control.design, text));
}

}  // namespace qinvara::forms
