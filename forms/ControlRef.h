// A control of a loaded window, as handlers reach it: one type for each
// kind, reached through the loaded windows (WindowRegistry) and the
// platform. A handler gets one from the layer by the control's key
// (FormLayer::Control), so that a call the control's kind does not answer
// does not compile.
#pragma once

#include <cstddef>
#include <cstdint>

#include "forms/FormTable.h"
#include "forms/Platform.h"
#include "forms/WindowRegistry.h"
#include "text/Text.h"
#include "webview/PageFind.h"
#include "webview/PageZoom.h"

namespace qinvara::forms {

// What every kind answers. Reading or writing a control of a window that is
// not loaded is a fatal error of the layer.
class ControlRef {
  public:
    // A window loaded again is a new instance with an id of its own, and an
    // instance's controls stay where its creation put them: the control at
    // `index` of the instance `window`.
    ControlRef(WindowRegistry& windows, Platform& platform, std::uint64_t window, std::size_t index)
        : windows_(&windows), platform_(&platform), window_(window), index_(index) {}

    bool IsVisible() const;
    void SetVisible(bool visible);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left) { SetBound(&Bounds::left, left); }
    void SetTop(int top) { SetBound(&Bounds::top, top); }
    void SetWidth(int width) { SetBound(&Bounds::width, width); }
    void SetHeight(int height) { SetBound(&Bounds::height, height); }

  protected:
    WindowInstance& Window() const;
    ControlInstance& Get() const { return Window().controls[index_]; }
    Platform& platform() const { return *platform_; }
    std::size_t index() const { return index_; }

  private:
    void SetBound(int Bounds::*edge, int value);

    WindowRegistry* windows_;
    Platform* platform_;
    std::uint64_t window_;
    std::size_t index_;
};

// Labels, fields, push buttons and rich text: what they show.
class TextRef : public ControlRef {
  public:
    explicit TextRef(const ControlRef& control) : ControlRef(control) {}
    Text GetText() const;
    void SetText(const Text& text);
};

class WebViewRef : public ControlRef {
  public:
    explicit WebViewRef(const ControlRef& control) : ControlRef(control) {}
    void SetAddress(const Text& address);
    Text Address() const;
    // Whether the view is at `address`: the same as Address() == address,
    // without converting the view's address, however long it is.
    bool AddressIs(const Text& address) const;
    void GoBack();
    void GoForward();
    void Zoom(webview::ZoomChange change);
    void Find(webview::FindCommand command);
    // The view is likely to be sent to `address` soon (Platform::PrepareView).
    void Prepare(const Text& address);
};

class TimerRef : public ControlRef {
  public:
    explicit TimerRef(const ControlRef& control) : ControlRef(control) {}
    // Ticks every `period` ms, but at most every kShortestTimerPeriod; 0 (or
    // less) stops the timer.
    int Period() const;
    void SetPeriod(int period);
};

using ImageButtonRef = ControlRef;
using LabelRef = TextRef;
using EditRef = TextRef;
using PushButtonRef = TextRef;
using RichTextRef = TextRef;
using PictureRef = ControlRef;

// The reference to a control of each kind.
template <typename Props>
struct RefForKind;
template <>
struct RefForKind<ImageButtonProps> {
    using Type = ImageButtonRef;
};
template <>
struct RefForKind<LabelProps> {
    using Type = LabelRef;
};
template <>
struct RefForKind<EditProps> {
    using Type = EditRef;
};
template <>
struct RefForKind<PushButtonProps> {
    using Type = PushButtonRef;
};
template <>
struct RefForKind<RichTextProps> {
    using Type = RichTextRef;
};
template <>
struct RefForKind<PictureProps> {
    using Type = PictureRef;
};
template <>
struct RefForKind<WebViewProps> {
    using Type = WebViewRef;
};
template <>
struct RefForKind<TimerProps> {
    using Type = TimerRef;
};
template <typename Props>
using RefFor = typename RefForKind<Props>::Type;

}  // namespace qinvara::forms
