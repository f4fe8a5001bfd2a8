#include "forms/ControlRef.h"

#include <algorithm>
#include <optional>
#include <string>

#include "forms/Accessible.h"
#include "forms/FormLayer.h"
#include "text/CodePage.h"

namespace qinvara::forms {

ControlRef FormLayer::Control(const Form& form, std::string_view control) {
    return Control(form.window.name, control);
}

ControlRef FormLayer::Control(WindowName window, std::string_view control) {
    WindowInstance& w = Require(window);
    std::optional<std::size_t> index = w.Named(control);
    if (!index) {
        FailFatally("The window \"" + std::string(window.text) + "\" has no control \"" +
                    std::string(control) + "\".");
    }
    return ControlRef(*this, w.id, *index);
}

ControlInstance& ControlRef::Get() const {
    WindowInstance* w = layer_->windows_.FindById(window_);
    if (w == nullptr) layer_->FailFatally("A control is used after its window was unloaded.");
    return w->controls[index_];
}

Text ControlRef::GetText() const { return FromUtf8(layer_->platform_.ControlText(Get().native)); }
void ControlRef::SetText(const Text& text) {
    auto& c = Get();
    layer_->platform_.SetControlText(c.native, ToUtf8(text));
    if (NamedByText(*c.design)) layer_->Describe(c, *layer_->windows_.FindById(window_)->form);
}

bool ControlRef::IsVisible() const { return Get().visible; }
void ControlRef::SetVisible(bool visible) {
    auto& c = Get();
    c.visible = visible;
    if (c.design->traits().shown) layer_->platform_.SetControlVisible(c.native, visible);
}

int ControlRef::Left() const { return Get().at.left; }
int ControlRef::Top() const { return Get().at.top; }
int ControlRef::Width() const { return Get().at.width; }
int ControlRef::Height() const { return Get().at.height; }

void ControlRef::SetBound(int Bounds::*edge, int value) {
    auto& c = Get();
    c.at.*edge = value;
    if (edge == &Bounds::left || edge == &Bounds::top) {
        layer_->platform_.MoveControl(c.native, c.at.left, c.at.top);
    } else {
        layer_->platform_.ResizeControl(c.native, c.at.width, c.at.height);
    }
}

void ControlRef::SetAddress(const Text& address) {
    layer_->platform_.LoadAddress(Get().native, ToUtf8(address));
}
Text ControlRef::Address() const {
    return FromUtf8(layer_->platform_.CurrentAddress(Get().native));
}
bool ControlRef::AddressIs(const Text& address) const {
    const NativeControl view = Get().native;
    // ASCII reads the same in the code page and in UTF-8.
    const std::string_view bytes = address.view();
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? layer_->platform_.IsAtAddress(view, bytes)
                 : layer_->platform_.IsAtAddress(view, ToUtf8(address));
}

void ControlRef::Prepare(const Text& address) {
    layer_->platform_.PrepareView(Get().native, ToUtf8(address));
}

void ControlRef::GoBack() { layer_->platform_.GoBack(Get().native); }
void ControlRef::GoForward() { layer_->platform_.GoForward(Get().native); }
void ControlRef::Zoom(webview::ZoomChange change) {
    layer_->platform_.ZoomView(Get().native, change);
}
void ControlRef::Find(webview::FindCommand command) {
    layer_->platform_.FindInView(Get().native, command);
}

int ControlRef::Period() const { return Get().period; }

void ControlRef::SetPeriod(int period) {
    auto& c = Get();
    if (period < 0) period = 0;
    // The same period again leaves a running timer on its rhythm.
    if (period == c.period) return;
    if (c.period > 0) layer_->platform_.StopTimer(c.native);
    c.period = period;
    if (period > 0) layer_->platform_.StartTimer(c.native, std::max(kShortestTimerPeriod, period));
}

}  // namespace qinvara::forms
