#include "forms/ControlRef.h"

#include <algorithm>
#include <string>

#include "forms/Accessible.h"
#include "forms/ControlDescription.h"
#include "forms/MessageBoxes.h"
#include "text/CodePage.h"

namespace qinvara::forms {

WindowInstance& ControlRef::Window() const {
    WindowInstance* w = windows_->FindById(window_);
    if (w == nullptr) FailFatally(*platform_, "A control is used after its window was unloaded.");
    return *w;
}

Text ControlRef::GetText() const { return FromUtf8(platform_->ControlText(Get().native)); }
void ControlRef::SetText(const Text& text) {
    WindowInstance& w = Window();
    const ControlInstance& c = w.controls[index_];
    platform_->SetControlText(c.native, ToUtf8(text));
    if (NamedByText(*c.design)) DescribeControl(*platform_, *w.form, c);
}

bool ControlRef::IsVisible() const { return Get().visible; }
void ControlRef::SetVisible(bool visible) {
    auto& c = Get();
    c.visible = visible;
    if (c.design->traits().shown) platform_->SetControlVisible(c.native, visible);
}

int ControlRef::Left() const { return Get().at.left; }
int ControlRef::Top() const { return Get().at.top; }
int ControlRef::Width() const { return Get().at.width; }
int ControlRef::Height() const { return Get().at.height; }

void ControlRef::SetBound(int Bounds::*edge, int value) {
    auto& c = Get();
    c.at.*edge = value;
    if (edge == &Bounds::left || edge == &Bounds::top) {
        platform_->MoveControl(c.native, c.at.left, c.at.top);
    } else {
        platform_->ResizeControl(c.native, c.at.width, c.at.height);
    }
}

void ControlRef::SetAddress(const Text& address) {
    platform_->LoadAddress(Get().native, ToUtf8(address));
}
Text ControlRef::Address() const { return FromUtf8(platform_->CurrentAddress(Get().native)); }
bool ControlRef::AddressIs(const Text& address) const {
    const NativeControl view = Get().native;
    // ASCII reads the same in the code page and in UTF-8.
    const std::string_view bytes = address.view();
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? platform_->IsAtAddress(view, bytes)
                 : platform_->IsAtAddress(view, ToUtf8(address));
}

void ControlRef::Prepare(const Text& address) {
    platform_->PrepareView(Get().native, ToUtf8(address));
}

void ControlRef::GoBack() { platform_->GoBack(Get().native); }
void ControlRef::GoForward() { platform_->GoForward(Get().native); }
void ControlRef::Zoom(webview::ZoomChange change) { platform_->ZoomView(Get().native, change); }
void ControlRef::Find(webview::FindCommand command) {
    platform_->FindInView(Get().native, command);
}

int ControlRef::Period() const { return Get().period; }

void ControlRef::SetPeriod(int period) {
    auto& c = Get();
    if (period < 0) period = 0;
    // The same period again leaves a running timer on its rhythm.
    if (period == c.period) return;
    if (c.period > 0) platform_->StopTimer(c.native);
    c.period = period;
    if (period > 0) platform_->StartTimer(c.native, std::max(kShortestTimerPeriod, period));
}

}  // namespace qinvara::forms
