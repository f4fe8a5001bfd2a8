/*
 * Implements the control references. Each call finds the window by id in the registry, then the
 * control by its index, and forwards the call to the platform. The instance's own copy of
 * visibility, bounds and period is kept in step. Text goes to and from the platform as UTF-8,
 * converted from and to the program's Text.
 */
#include "forms/ControlRef.h"

#include <algorithm>
#include <string>

#include "forms/Accessible.h"
#include "forms/ControlDescription.h"
#include "forms/MessageBoxes.h"
#include "text/CodePage.h"

namespace qinvara::forms {

// The window is looked up by id on every call. A reloaded window gets a new id, so an old
// reference fails fatally instead of reaching the new instance.
WindowInstance& ControlRef::Window() const {
    WindowInstance* w = windows_->FindById(window_);
    if (w == nullptr) FailFatally(platform(), "A control is used after its window was unloaded.");
    return *w;
}

Text TextRef::GetText() const { return FromUtf8(platform().ControlText(Get().native)); }
void TextRef::SetText(const Text& text) {
    WindowInstance& w = Window();
    const ControlInstance& c = w.controls[index()];
    platform().SetControlText(c.native, ToUtf8(text));
    // The control is described again so that screen readers read the new text; a control with its
    // own accessible name keeps that name.
    if (NamedByText(*c.design)) DescribeControl(platform(), *w.form, c);
}

bool ControlRef::IsVisible() const { return Get().visible; }
void ControlRef::SetVisible(bool visible) {
    auto& c = Get();
    c.visible = visible;
    // The flag is stored for every control, but only a shown control's widget is told.
    if (c.design->traits().shown) platform().SetControlVisible(c.native, visible);
}

int ControlRef::Left() const { return Get().at.left; }
int ControlRef::Top() const { return Get().at.top; }
int ControlRef::Width() const { return Get().at.width; }
int ControlRef::Height() const { return Get().at.height; }

// A changed left or top sends both stored origin values; any other edge sends both stored extents.
void ControlRef::SetBound(int Bounds::*edge, int value) {
    auto& c = Get();
    c.at.*edge = value;
    if (edge == &Bounds::left || edge == &Bounds::top) {
        platform().MoveControl(c.native, c.at.left, c.at.top);
    } else {
        platform().ResizeControl(c.native, c.at.width, c.at.height);
    }
}

void WebViewRef::SetAddress(const Text& address) {
    platform().LoadAddress(Get().native, ToUtf8(address));
}
Text WebViewRef::Address() const { return FromUtf8(platform().CurrentAddress(Get().native)); }
bool WebViewRef::AddressIs(const Text& address) const {
    const NativeControl view = Get().native;
    // ASCII reads the same in the code page and in UTF-8.
    const std::string_view bytes = address.view();
    // Pure ASCII goes to the platform unconverted; one byte at 0x80 or above sends the UTF-8 form
    // instead.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? platform().IsAtAddress(view, bytes)
                 : platform().IsAtAddress(view, ToUtf8(address));
}

void WebViewRef::Prepare(const Text& address) {
    platform().PrepareView(Get().native, ToUtf8(address));
}

void WebViewRef::GoBack() { platform().GoBack(Get().native); }
void WebViewRef::GoForward() { platform().GoForward(Get().native); }
void WebViewRef::Zoom(webview::ZoomChange change) { platform().ZoomView(Get().native, change); }
void WebViewRef::Find(webview::FindCommand command) {
    platform().FindInView(Get().native, command);
}

int TimerRef::Period() const { return Get().period; }

void TimerRef::SetPeriod(int period) {
    auto& c = Get();
    // Example: SetPeriod(-5) stores 0 and stops a running timer. SetPeriod(10) on a stopped timer
    // stores 10 and starts it at max(kShortestTimerPeriod, 10).
    if (period < 0) period = 0;
    // The same period again leaves a running timer on its rhythm.
    if (period == c.period) return;
    if (c.period > 0) platform().StopTimer(c.native);
    c.period = period;
    if (period > 0) platform().StartTimer(c.native, std::max(kShortestTimerPeriod, period));
}

}  // namespace qinvara::forms
