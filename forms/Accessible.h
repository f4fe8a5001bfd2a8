// How a control looks to assistive technologies (screen readers): a role, a
// name and whether it can be clicked, all from the form.
#pragma once

#include <string>

#include "forms/FormTable.h"

namespace qinvara::forms {

struct Accessible {
    AccessibleRole role = AccessibleRole::None;
    std::string name;  // UTF-8; empty: none
    // A "click" action that does what a left click does. Push buttons have
    // the toolkit's own.
    bool clickable = false;
    friend bool operator==(const Accessible&, const Accessible&) = default;
};

// `text` is what the control shows now: labels and push buttons without a
// name of their own go by it, so a label whose text the program changes is
// read as it is shown.
Accessible AccessibleOf(const Form& form, const ControlSpec& control, const std::string& text);

// Whether the control's name follows its text.
bool NamedByText(const ControlSpec& control);

}  // namespace qinvara::forms
