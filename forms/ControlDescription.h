// What a control's widget tells screen readers, from its form: said as the
// control is made, and again when the text it is read by changes.
#pragma once

#include "forms/Platform.h"
#include "forms/WindowRegistry.h"

namespace qinvara::forms {

void DescribeControl(Platform& platform, const Form& form, const ControlInstance& control);

}  // namespace qinvara::forms
