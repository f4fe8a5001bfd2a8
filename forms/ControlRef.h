// A control of a loaded window, reached through the loaded windows
// (WindowRegistry) and the platform.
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

// A control of a loaded window. Reading or writing a control of a window
// that is not loaded is a fatal error of the layer.
class ControlRef {
  public:
    // A window loaded again is a new instance with an id of its own, and an
    // instance's controls stay where its creation put them: the control at
    // `index` of the instance `window`.
    ControlRef(WindowRegistry& windows, Platform& platform, std::uint64_t window, std::size_t index)
        : windows_(&windows), platform_(&platform), window_(window), index_(index) {}

    Text GetText() const;
    void SetText(const Text& text);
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
    // Web-browser views.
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
    // Timers.
    int Period() const;
    void SetPeriod(int period);

  private:
    WindowInstance& Window() const;
    ControlInstance& Get() const { return Window().controls[index_]; }
    void SetBound(int Bounds::*edge, int value);

    WindowRegistry* windows_;
    Platform* platform_;
    std::uint64_t window_;
    std::size_t index_;
};

}  // namespace qinvara::forms
