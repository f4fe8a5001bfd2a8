// The narrow interface between the form layer and the windowing system.
// The GTK implementation is what the program runs; the headless one lets
// the layer's rules run in unit tests without a display. A platform only
// translates and forwards: every rule about what an event means lives in
// the layer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "forms/Accessible.h"
#include "forms/FormTable.h"
#include "forms/Launch.h"
#include "toolkit/EventLoop.h"
#include "webview/PageFind.h"
#include "webview/PageZoom.h"

namespace qinvara::forms {

// Handles the platform gives out. Distinct types, so that one cannot be
// passed for another; `None` is no window or no control.
enum class NativeWindow : std::uint32_t { None = 0 };
enum class NativeControl : std::uint32_t { None = 0 };

// The primary monitor: its size, and where it stands on the whole screen
// (not at the origin when another monitor lies left of or above it).
struct ScreenSize {
    int width = 0, height = 0;
    int x = 0, y = 0;
};

enum class PointerAction { Enter, Leave, Press, DoublePress, Motion, Release };

// A left-button or crossing event on an image button, with whether the
// pointer is over the button at that moment. Presses also carry where they
// fell, in the button's client coordinates, and the modifier bits.
struct PointerInput {
    PointerAction action;
    bool over = false;
    int x = 0, y = 0;
    int modifiers = 0;
};

// A left press on a window's own surface or on a control other than an
// image button, in client coordinates of what was pressed.
struct PressInput {
    int x = 0, y = 0;
    int modifiers = 0;
    bool secondPress = false;  // the second press of a double-click
};

enum class PressRoute {
    ToControl,  // the control (or the window) goes on with the press
    Consumed    // the press ends here: no drag, no toolkit handling
};

// A key going down, as the platform saw it: the virtual-key code (Windows
// numbering), the modifier bits and the control that had the keyboard focus.
struct KeyInput {
    int virtualKey = 0;
    int modifiers = 0;
    NativeControl focused = NativeControl::None;
    // A focused browser view was offered the key first and left it.
    bool leftByBrowser = false;
};

enum class KeyRoute {
    ToControl,  // let the focused control process the key
    Consumed    // the layer handled it (or a handler swallowed it)
};

// What the layer hears from the platform. Every call comes on the GUI thread
// from the event loop.
class PlatformListener {
  public:
    virtual ~PlatformListener() = default;
    // The close box, the window manager, or the desktop ended the window.
    virtual void CloseRequested(NativeWindow window) = 0;
    // Called before the focused control sees the key.
    virtual KeyRoute KeyDown(NativeWindow window, const KeyInput& key) = 0;
    // A left press on the window's own surface (`control` None) or on a
    // control that is not an image button.
    virtual PressRoute LeftPressed(NativeWindow window, NativeControl control,
                                   const PressInput& press) = 0;
    // Every pointer event of an image button, its presses included.
    virtual void ImageButtonPointer(NativeControl button, const PointerInput& input) = 0;
    virtual void ButtonClicked(NativeControl pushButton) = 0;
    // A screen reader (or another assistive technology) clicked a control
    // through its accessible "click" action.
    virtual void ControlActivated(NativeControl control) = 0;
    virtual void TimerTicked(NativeControl timer) = 0;
    virtual void Activated(NativeWindow window) = 0;
    virtual void Deactivated(NativeWindow window, NativeControl focused) = 0;
    // The user chose to open `utf8Address` in the user's own browser (a
    // browser view's context menu).
    virtual void OpenInBrowser(const std::string& utf8Address) = 0;
};

enum class MessageKind { Plain, Error };

struct MessageBox {
    MessageKind kind = MessageKind::Plain;
    std::string text;     // UTF-8
    std::string caption;  // UTF-8
    // Shown on a line of its own below the text, selectable, so that the
    // user can copy it (an address, say); empty for none.
    std::string copyable;
};

// A timer ticks at most this often (ms), however short the period its
// form or handler asks for.
inline constexpr int kShortestTimerPeriod = 10;

class Platform {
  public:
    virtual ~Platform() = default;

    virtual void SetListener(PlatformListener* listener) = 0;

    // Windows. `owned` windows belong to the invisible owner window: no
    // taskbar button. New windows and controls start hidden.
    virtual NativeWindow CreateWindow(const WindowSpec& design, bool owned) = 0;
    virtual void MoveWindow(NativeWindow window, int x, int y) = 0;
    virtual void ShowWindow(NativeWindow window) = 0;  // shows and activates
    virtual void HideWindow(NativeWindow window) = 0;
    virtual void ActivateWindow(NativeWindow window) = 0;  // restores when minimised
    // Activates `window` as ActivateWindow does, for a later start that handed
    // `launch` over: the window comes forward by the launch's right and the
    // launcher's feedback ends. With `window` None (nothing shown yet) only
    // the feedback ends.
    virtual void ComeForward(NativeWindow window, const Launch& launch) = 0;
    virtual void MinimizeWindow(NativeWindow window) = 0;
    virtual void SetWindowEnabled(NativeWindow window, bool enabled) = 0;
    virtual bool IsWindowEnabled(NativeWindow window) const = 0;
    virtual void DestroyWindow(NativeWindow window) = 0;
    // Starts moving the window as a press on a title bar would.
    virtual void BeginMoveByBody(NativeWindow window) = 0;
    virtual ScreenSize PrimaryScreen() const = 0;

    // Controls, created in form order. Each control is stacked below every
    // control created before it in the same window.
    virtual NativeControl CreateControl(NativeWindow window, const ControlSpec& design) = 0;
    virtual void SetControlVisible(NativeControl control, bool visible) = 0;
    virtual void MoveControl(NativeControl control, int left, int top) = 0;
    virtual void ResizeControl(NativeControl control, int width, int height) = 0;
    virtual void FocusControl(NativeControl control) = 0;
    virtual std::string ControlText(NativeControl control) const = 0;  // UTF-8
    virtual void SetControlText(NativeControl control, const std::string& utf8) = 0;
    virtual void ShowPicture(NativeControl imageButton, Artwork picture) = 0;
    // What assistive technologies are told of the control.
    virtual void SetAccessible(NativeControl control, const Accessible& accessible) = 0;

    // Web-browser views.
    virtual void LoadAddress(NativeControl view, const std::string& utf8) = 0;
    virtual std::string CurrentAddress(NativeControl view) const = 0;
    // A fresh read of the view's address compared with `utf8`, without
    // copying an address that may be megabytes long.
    virtual bool IsAtAddress(NativeControl view, std::string_view utf8) const = 0;
    // The view may soon be sent to `utf8`: start what a first load needs
    // (the engine's process, the name look-up) without showing anything or
    // leaving a page that Back could reach.
    virtual void PrepareView(NativeControl view, const std::string& utf8) = 0;
    virtual void GoBack(NativeControl view) = 0;
    virtual void GoForward(NativeControl view) = 0;
    // Zooms the view's whole page (PageZoom) and shows the new level for a
    // moment; the level holds for the view whatever it loads.
    virtual void ZoomView(NativeControl view, webview::ZoomChange change) = 0;
    // The view's find bar (webview/PageFind.h): opened, stepped or closed.
    virtual void FindInView(NativeControl view, webview::FindCommand command) = 0;
    // Whether the view's find bar is open.
    virtual bool IsFinding(NativeControl view) const = 0;

    // Timers: `periodMs` is already at least kShortestTimerPeriod.
    virtual void StartTimer(NativeControl timer, int periodMs) = 0;
    virtual void StopTimer(NativeControl timer) = 0;

    // The event queue and its loops.
    virtual void Post(std::function<void()> work) = 0;
    virtual std::unique_ptr<EventLoop> NewLoop() = 0;

    // Opens a task-modal box with one OK button and returns at once;
    // `closed` runs when the user has closed it. The layer waits for it in
    // a ModalWait, as for a modal window.
    virtual void OpenMessageBox(const MessageBox& box, std::function<void()> closed) = 0;
    // Hands the address to the desktop's default browser. False when the
    // desktop has no browser for it or could not start the one it has.
    virtual bool OpenUrl(const std::string& utf8Address) = 0;
    // Ends the web engine's processes and waits until they are gone, so that
    // none of them writes into the program's folders after the program's
    // last work has removed them.
    virtual void EndEngineProcesses() = 0;
    // Ends the process at once.
    [[noreturn]] virtual void Exit(int code) = 0;
};

}  // namespace qinvara::forms
