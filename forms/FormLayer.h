// The form layer: loads windows from their forms, delivers events to the
// bound handlers in a fixed order, and ends the program. Its parts: the
// loaded windows (WindowRegistry), the modal wait (ModalWait, with the
// windows it disables, DisabledWindows), where input goes (InputRoute), the
// boxes it shows (MessageBoxes) and controls by name (ControlRef).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/ControlRef.h"
#include "forms/FormTable.h"
#include "forms/Launch.h"
#include "forms/MessageBoxes.h"
#include "forms/Platform.h"
#include "forms/WindowRegistry.h"
#include "text/Text.h"
#include "toolkit/ModalWait.h"

namespace qinvara::forms {

class FormLayer final : private PlatformListener {
  public:
    explicit FormLayer(Platform& platform);
    ~FormLayer() override;
    FormLayer(const FormLayer&) = delete;
    FormLayer& operator=(const FormLayer&) = delete;

    void SetExitRoutine(std::function<void()> routine) { exitRoutine_ = std::move(routine); }

    // Loads the window and shows it, without waiting for it. False when it
    // could not be created. A window that is loaded already is brought
    // forward instead.
    bool LoadWindow(const Form& form);
    // Loads the window modally (every other window disabled, each given its
    // state back when it goes) and returns once it is gone, saying how it
    // ended. A window that is loaded already is brought forward instead.
    ModalResult Exec(const Form& form);
    // Destroys the window once the current event has returned.
    void UnloadWindow(WindowName window);
    // Runs the exit routine and ends the process with `code`.
    [[noreturn]] void EndProgram(int code);
    // Runs the main loop while a window exists, then the exit routine; 0.
    int Run();
    // Another start of the program handed over to this one: the window the
    // user works in (a modal window over the others, else the main window)
    // comes forward, restored if minimised, as loading a window that is
    // already there brings it forward; nothing comes before a window is
    // shown. The launch the later start handed over is answered either way.
    void BringForward(const Launch& launch = {});
    // A start-up failure: the message, then kFatalExitStatus, no exit routine.
    [[noreturn]] void FailFatally(const std::string& utf8Message) {
        forms::FailFatally(platform_, utf8Message);
    }

    // Windows are reached by their names (WindowName), so that
    // handlers need not know where another window's form is kept.
    bool IsLoaded(WindowName window) const;
    bool IsVisible(WindowName window) const;
    void SetVisible(WindowName window, bool visible);
    bool IsEnabled(WindowName window) const;
    void Minimize(WindowName window);
    // A control of a loaded window, by its key, as the reference of its kind.
    template <typename Props>
    RefFor<Props> Control(ControlKey<Props> key) {
        return RefFor<Props>(Locate(key.window, key.name));
    }
    // The same, by the window's form.
    bool IsLoaded(const Form& form) const { return IsLoaded(form.window.name); }
    bool IsVisible(const Form& form) const { return IsVisible(form.window.name); }
    void SetVisible(const Form& form, bool visible) { SetVisible(form.window.name, visible); }
    bool IsEnabled(const Form& form) const { return IsEnabled(form.window.name); }
    void UnloadWindow(const Form& form) { UnloadWindow(form.window.name); }

    // Task-modal: every window of the program is disabled while it is up.
    void ShowMessage(const Text& text, const Text& caption);
    // Hands the address to the desktop's browser. When that fails, a
    // task-modal message says so and gives the address to copy; this
    // returns once the user has closed it.
    void OpenUrl(const Text& address);

  private:
    // PlatformListener: the user's input, delivered to the handlers
    // (FormLayerInput.cpp).
    void CloseRequested(NativeWindow window) override;
    KeyRoute KeyDown(NativeWindow window, const KeyInput& key) override;
    PressRoute LeftPressed(NativeWindow window, NativeControl control,
                           const PressInput& press) override;
    void ImageButtonPointer(NativeControl button, const PointerInput& input) override;
    void ButtonClicked(NativeControl pushButton) override;
    void ControlActivated(NativeControl control) override;
    void TimerTicked(NativeControl timer) override;
    void Activated(NativeWindow window) override;
    void Deactivated(NativeWindow window, NativeControl focused) override;
    void OpenInBrowser(const std::string& utf8Address) override;
    void PlaceFocus(WindowInstance& window);
    void MoveFocus(WindowInstance& window, NativeControl from, bool backward);
    Reply Raise(std::uint64_t window, std::string_view control, Event event,
                const EventArgs& args = {});
    Reply RaisePress(std::uint64_t window, const ControlInstance& control, int x, int y,
                     int modifiers);

    // A window's life (FormLayer.cpp).
    WindowInstance& Require(WindowName name) const;
    ControlRef Locate(WindowName window, std::string_view control);
    // The window loaded and shown: its id; 0 when it could not be created
    // or, with `broughtForward` set, was loaded already.
    std::uint64_t Load(const Form& form, bool owned, bool& broughtForward);
    std::uint64_t Create(const Form& form, bool owned);
    void Show(WindowInstance& window);
    void TakeUnload(std::uint64_t id);
    void Destroy(std::uint64_t id);

    Platform& platform_;
    std::function<void()> exitRoutine_;
    WindowRegistry windows_;
    std::unique_ptr<EventLoop> mainLoop_;
};

}  // namespace qinvara::forms
