// The form layer's platform on GTK 3 (X11) and WebKitGTK. Windows and
// controls are types of their own (WindowFrame, ControlWidget), and a
// browser view's control adapts onto the web view's owner (webview::WebView);
// this one keeps them by handle, runs the event loops, shows the boxes and
// ends the process. No toolkit header is needed to use it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "forms/Platform.h"

namespace qinvara::forms {

struct GtkContext;
class WindowFrame;
class ControlWidget;

class GtkPlatform final : public Platform {
  public:
    // Connects to the display; null with `error` saying why when it cannot.
    // `applicationId` is the menu entry's id, which Wayland groups windows by.
    static std::unique_ptr<GtkPlatform> Open(const std::string& applicationId, std::string& error);
    // Decodes the artwork; false with `error` saying which picture and why.
    bool LoadPictures(std::string& error);
    // Programs the desktop starts for the program (the browser) get
    // `variable` as the user had it, `value` or unset, rather than as the
    // program set it for itself.
    void GiveLaunchedPrograms(std::string variable, std::optional<std::string> value);
    ~GtkPlatform() override;

    void SetListener(PlatformListener* listener) override;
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
    ScreenSize PrimaryScreen() const override;
    NativeControl CreateControl(NativeWindow window, const ControlSpec& design) override;
    void SetControlVisible(NativeControl control, bool visible) override;
    void MoveControl(NativeControl control, int left, int top) override;
    void ResizeControl(NativeControl control, int width, int height) override;
    void FocusControl(NativeControl control) override;
    std::string ControlText(NativeControl control) const override;
    void SetControlText(NativeControl control, const std::string& utf8) override;
    void ShowPicture(NativeControl imageButton, Artwork picture) override;
    void SetAccessible(NativeControl control, const Accessible& accessible) override;
    void LoadAddress(NativeControl view, const std::string& utf8) override;
    std::string CurrentAddress(NativeControl view) const override;
    bool IsAtAddress(NativeControl view, std::string_view utf8) const override;
    void PrepareView(NativeControl view, const std::string& utf8) override;
    void GoBack(NativeControl view) override;
    void GoForward(NativeControl view) override;
    void ZoomView(NativeControl view, webview::ZoomChange change) override;
    void FindInView(NativeControl view, webview::FindCommand command) override;
    bool IsFinding(NativeControl view) const override;
    void StartTimer(NativeControl timer, int periodMs) override;
    void StopTimer(NativeControl timer) override;
    void Post(std::function<void()> work) override;
    std::unique_ptr<EventLoop> NewLoop() override;
    void OpenMessageBox(const MessageBox& box, std::function<void()> closed) override;
    bool OpenUrl(const std::string& utf8Address) override;
    void EndEngineProcesses() override;
    [[noreturn]] void Exit(int code) override;

  private:
    explicit GtkPlatform(std::unique_ptr<GtkContext> context);
    WindowFrame& Frame(NativeWindow window) const;
    ControlWidget* Control(NativeControl control) const;
    // The control's adapter as the kind a call needs.
    template <typename Kind>
    Kind& ControlOfKind(NativeControl control) const;

    std::unique_ptr<GtkContext> context_;
    std::map<NativeWindow, std::unique_ptr<WindowFrame>> windows_;
    // Looked up at every tick of a running timer.
    std::unordered_map<NativeControl, std::unique_ptr<ControlWidget>> controls_;
    std::uint32_t nextId_ = 1;
    std::vector<std::pair<std::string, std::optional<std::string>>> launchEnvironment_;
};

}  // namespace qinvara::forms
