#include "forms/Accessible.h"

#include <algorithm>

namespace qinvara::forms {
namespace {

bool PressIsBound(const Form& form, const ControlSpec& control) {
    return std::any_of(form.bindings.begin(), form.bindings.end(), [&](const Binding& b) {
        return b.control == control.name && b.event == Event::LeftMousePressed;
    });
}

}  // namespace

bool NamedByText(const ControlSpec& control) {
    const ControlKind kind = control.kind();
    return control.accessibleName.empty() &&
           (kind == ControlKind::TransparentLabel || kind == ControlKind::PushButton);
}

Accessible AccessibleOf(const Form& form, const ControlSpec& control, const std::string& text) {
    Accessible a;
    a.name = NamedByText(control) ? text : control.accessibleName;
    switch (control.kind()) {
        case ControlKind::ImageButton:
            a.role = AccessibleRole::PushButton;
            a.clickable = true;
            break;
        case ControlKind::TransparentLabel:
            // A label that does something when pressed is a button (or a link)
            // to someone who cannot see how it is used.
            a.clickable = PressIsBound(form, control);
            a.role = std::get<LabelProps>(control.props).link ? AccessibleRole::Link
                     : a.clickable                            ? AccessibleRole::PushButton
                                                              : AccessibleRole::Label;
            break;
        case ControlKind::PictureBox:
            a.role = AccessibleRole::Image;
            a.clickable = PressIsBound(form, control);
            break;
        case ControlKind::EditBox:
        case ControlKind::RichTextBox:
            a.role = AccessibleRole::Text;
            break;
        case ControlKind::PushButton:
            a.role = AccessibleRole::PushButton;
            break;
        case ControlKind::WebView:
            a.role = AccessibleRole::Document;
            break;
        case ControlKind::Timer:
            a.name.clear();
            break;
    }
    return a;
}

}  // namespace qinvara::forms
