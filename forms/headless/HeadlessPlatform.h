// The platform without a display: windows and controls are plain records,
// posted work waits in a queue that the caller steps by hand, and everything
// the layer asks for is written to a log. Unit tests and benchmarks drive
// the form layer through it.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/Platform.h"
#include "webview/PreparedPage.h"
#include "webview/ReportedAddress.h"

namespace qinvara::forms {

// Thrown by Exit: the headless "process" ends by unwinding to the test.
struct HeadlessExit {
    int code;
};

class HeadlessPlatform final : public Platform {
  public:
    struct WindowRecord {
        WindowSpec design;
        bool owned = false;
        bool shown = false;
        bool enabled = true;
        bool minimized = false;
        bool destroyed = false;
        int x = 0, y = 0;
    };
    struct ControlRecord {
        ControlSpec design;
        NativeWindow window = NativeWindow::None;
        bool visible = false;
        int left = 0, top = 0, width = 0, height = 0;
        std::string text;
        Artwork picture{};
        // Web views, as an engine keeps them: the back-forward list, where
        // the engine itself says it is (a load the program asked for commits
        // only when the test says so), and what the view reports.
        std::vector<std::string> history;
        std::size_t historyAt = 0;  // index of the current entry + 1; 0 is none
        std::string engineAddress;
        webview::ReportedAddress reported;
        // The view's own empty page, loaded as it got ready for a first load
        // (PrepareView): the engine's list then starts with it, ahead of
        // `history`, which holds only the pages the view was sent to.
        webview::PreparedPage preparing;
        bool preparedFirst = false;
        int zoom = webview::kNormalZoom;  // percent, for whatever the view loads
        bool finding = false;             // the find bar is open
        int timerPeriod = 0;              // 0 while stopped
        Accessible accessible;            // as the layer last described it
    };

    // ---- Platform ----
    void SetListener(PlatformListener* listener) override { listener_ = listener; }
    NativeWindow CreateWindow(const WindowSpec& design, bool owned) override;
    void MoveWindow(NativeWindow window, int x, int y) override;
    void ShowWindow(NativeWindow window) override;
    void HideWindow(NativeWindow window) override;
    void ActivateWindow(NativeWindow window) override;
    void ComeForward(NativeWindow window, const Launch& launch) override;
    void MinimizeWindow(NativeWindow window) override;
    void SetWindowEnabled(NativeWindow window, bool enabled) override;
    bool IsWindowEnabled(NativeWindow window) const override;
    void DestroyWindow(NativeWindow window) override;
    void BeginMoveByBody(NativeWindow window) override;
    ScreenSize PrimaryScreen() const override { return screen; }
    NativeControl CreateControl(NativeWindow window, const ControlSpec& design) override;
    void SetControlVisible(NativeControl control, bool visible) override;
    void MoveControl(NativeControl control, int left, int top) override;
    void ResizeControl(NativeControl control, int width, int height) override;
    void FocusControl(NativeControl control) override;
    std::string ControlText(NativeControl control) const override;
    void SetControlText(NativeControl control, const std::string& utf8) override;
    void ShowPicture(NativeControl imageButton, Artwork picture) override;
    void SetAccessible(NativeControl control, const Accessible& accessible) override {
        controls.at(control).accessible = accessible;
    }
    void LoadAddress(NativeControl view, const std::string& utf8) override;
    std::string CurrentAddress(NativeControl view) const override;
    bool IsAtAddress(NativeControl view, std::string_view utf8) const override;
    void PrepareView(NativeControl view, const std::string& utf8) override;
    void GoBack(NativeControl view) override;
    void GoForward(NativeControl view) override;
    void ZoomView(NativeControl view, webview::ZoomChange change) override;
    void FindInView(NativeControl view, webview::FindCommand command) override;
    bool IsFinding(NativeControl view) const override { return controls.at(view).finding; }
    void StartTimer(NativeControl timer, int periodMs) override;
    void StopTimer(NativeControl timer) override;
    void Post(std::function<void()> work) override { queue_.push_back(std::move(work)); }
    std::unique_ptr<EventLoop> NewLoop() override;
    void OpenMessageBox(const MessageBox& box, std::function<void()> closed) override;
    bool OpenUrl(const std::string& utf8Address) override {
        log.push_back("open " + utf8Address);
        return browserOpens;
    }
    void EndEngineProcesses() override { log.push_back("end engine processes"); }
    [[noreturn]] void Exit(int code) override { throw HeadlessExit{code}; }

    // ---- driving it ----
    // Runs one piece of posted work; false when the queue is empty.
    bool Step();
    void RunPending() {
        while (Step()) {
        }
    }

    // Called when a running loop has nothing left to do: the test's script
    // for what the user does meanwhile. A loop that stays idle without being
    // told to quit would block for ever, so it throws instead.
    std::function<void()> whenIdle;
    // Called while a message box is up (in its loop), before the user closes it.
    std::function<void()> whileMessageShown;

    // `leftByBrowser`: a focused browser view had the key first and left it.
    void PressKey(NativeWindow window, int virtualKey, int modifiers = 0,
                  bool leftByBrowser = false);
    void Close(NativeWindow window) { listener_->CloseRequested(window); }
    void ActivateFromTaskbar(NativeWindow window);
    // A full left click on an image button: enter, press, release over it.
    void ClickImageButton(NativeControl button);
    void ClickPushButton(NativeControl button) { listener_->ButtonClicked(button); }
    void Pointer(NativeControl button, PointerAction action, bool over, int x = 1, int y = 1,
                 int modifiers = 0) {
        listener_->ImageButtonPointer(button, {action, over, x, y, modifiers});
    }
    PressRoute PressOn(NativeWindow window, NativeControl control, int x, int y, int modifiers = 0,
                       bool secondPress = false) {
        return listener_->LeftPressed(window, control, {x, y, modifiers, secondPress});
    }
    void Tick(NativeControl timer) { listener_->TimerTicked(timer); }
    // The user chose an address in a browser view's context menu.
    void OpenInBrowserFromMenu(const std::string& utf8) { listener_->OpenInBrowser(utf8); }
    // A screen reader's "click" on the control.
    void Activate(NativeControl control) { listener_->ControlActivated(control); }

    // The engine's side of a web view. The load the program asked for last
    // commits: the engine now reports it itself.
    void CommitLoad(NativeControl view);
    // The page goes to an address of its own accord (a link, a redirect):
    // the load starts and commits at once.
    void PageGoesTo(NativeControl view, const std::string& utf8);

    NativeWindow WindowNamed(WindowName name) const;  // the live one
    NativeControl ControlNamed(NativeWindow window, const std::string& name) const;
    const WindowRecord& WindowOf(NativeWindow w) const { return windows.at(w); }
    const ControlRecord& ControlOf(NativeControl c) const { return controls.at(c); }

    ScreenSize screen{1366, 768};
    bool refuseWindows = false;  // CreateWindow fails, as without a display
    bool browserOpens = true;    // OpenUrl finds a browser and starts it
    std::map<NativeWindow, WindowRecord> windows;
    std::map<NativeControl, ControlRecord> controls;
    NativeWindow active = NativeWindow::None;
    NativeControl focus = NativeControl::None;
    std::vector<Launch> answeredLaunches;  // every launch ComeForward answered
    std::vector<std::string> log;          // what the layer asked for, in order
    mutable std::size_t addressReads = 0;  // CurrentAddress calls: the home-page watch reads
    std::vector<std::pair<std::string, std::string>> messages;  // plain ones: text, caption
    std::vector<MessageBox> boxes;                              // every box, whole
    std::vector<std::string> fatalErrors;
    std::vector<std::pair<NativeControl, std::string>> prepared;  // PrepareView calls

  private:
    class Loop;
    std::string NameOf(NativeControl c) const { return controls.at(c).design.name; }
    std::string NameOf(NativeWindow w) const { return std::string(windows.at(w).design.name.text); }
    NativeControl FocusIn(NativeWindow window) const;
    void RunUntilQuit(const bool& quit);
    PlatformListener* listener_ = nullptr;
    std::deque<std::function<void()>> queue_;
    int loopsRun_ = 0;
    std::uint32_t nextId_ = 1;
};

}  // namespace qinvara::forms
